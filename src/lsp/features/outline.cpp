#include <algorithm>

#include "engine/engine.h"
#include "lsp/features/features.h"
#include "lsp/protocol/json_text.h"

namespace unitpack::lsp::features {

// Headers, keys, values, comments, and the words of the highlight groups; the
// modifiers carry a highlight group's style.
const std::vector<std::string> kTokenTypes = {"namespace", "property", "string", "comment", "enumMember"};
const std::vector<std::string> kTokenModifiers = {"bold", "italic", "strikethrough", "underline"};

namespace {

enum Token : int { kHeader = 0, kKey = 1, kValue = 2, kComment = 3, kWord = 4 };

// The last line of the section whose header stands at `header`, blank lines at its end left out.
int sectionEnd(const engine::Document& doc, size_t headerIndex) {
  const auto& headers = doc.headers();
  int start = headers[headerIndex].line;
  int end = headerIndex + 1 < headers.size() ? headers[headerIndex + 1].line - 1 : doc.lineCount() - 1;
  while (end > start && engine::trimBlanks(doc.line(end).text).empty()) --end;
  return end;
}

}  // namespace

std::vector<int> semanticTokens(const Context& ctx, const OpenDocument& d, int first, int last) {
  const auto& doc = d.doc;
  first = std::max(first, 0);
  last = std::min(last, doc.lineCount() - 1);
  // The highlighter reads the bytes of these lines as the whole text holds them.
  std::string text = first == 0 && doc.hasBom() ? "\xEF\xBB\xBF" : "";
  for (int i = first; i <= last; ++i) {
    text += doc.line(i).text;
    text += doc.line(i).end;
  }
  auto spans = ctx.package.highlighter().spans(text, ctx.settings.theme);
  for (auto& span : spans) span.line += first;
  size_t next = 0;
  std::vector<int> data;
  int lastLine = 0, lastStart = 0;
  std::vector<int> paint;
  for (int i = first; i <= last; ++i) {
    if ((i & 1023) == 0) ctx.checkCancelled();
    const auto& l = doc.line(i);
    const std::string& t = l.text;
    paint.assign(t.size(), -1);
    auto fill = [&](size_t b, size_t e, int value) {
      for (size_t k = b; k < e && k < t.size(); ++k) paint[k] = value;
    };
    size_t begin = t.find_first_not_of(" \t");
    if (begin == std::string::npos) begin = t.size();
    size_t end = begin + engine::trimBlanks(t).size();
    switch (l.kind) {
      case engine::Document::LineKind::Header: fill(begin, end, kHeader << 4); break;
      case engine::Document::LineKind::Comment: fill(begin, end, kComment << 4); break;
      case engine::Document::LineKind::Continuation: fill(begin, end, kValue << 4); break;
      case engine::Document::LineKind::Key:
        if (auto k = engine::splitKeyLine(t)) {
          fill(k->keyBegin, k->keyEnd, kKey << 4);
          fill(k->valueBegin, k->valueEnd, kValue << 4);
        }
        break;
      default: break;
    }
    for (; next < spans.size() && spans[next].line <= i + 1; ++next) {
      const auto& s = spans[next];
      if (s.line != i + 1) continue;
      auto b = engine::byteOffsetOfColumn(t, s.column - 1);
      auto e = engine::byteOffsetOfColumn(t, s.column - 1 + s.length);
      if (!b || !e) continue;
      int mods = (s.bold ? 1 : 0) | (s.italic ? 2 : 0) | (s.strikethrough ? 4 : 0) | (s.underline ? 8 : 0);
      fill(*b, *e, kWord << 4 | mods);
    }
    for (size_t k = 0; k < t.size();) {
      if (paint[k] < 0) {
        ++k;
        continue;
      }
      size_t e = k;
      while (e < t.size() && paint[e] == paint[k]) ++e;
      int start = d.position(i, k).character;
      int length = d.position(i, e).character - start;
      data.insert(data.end(),
                  {i - lastLine, i == lastLine ? start - lastStart : start, length, paint[k] >> 4, paint[k] & 15});
      lastLine = i;
      lastStart = start;
      k = e;
    }
  }
  return data;
}

namespace {

// The detail of a key symbol: its value, cut after 60 characters when long
// (at a character's boundary: a message is UTF-8 whatever the value holds).
std::string valueDetail(std::string_view value) {
  auto cut = engine::byteOffsetOfColumn(value, 60);
  if (!cut || *cut >= value.size()) return std::string(value);
  return std::string(value.substr(0, *cut)) + "…";
}

void keySymbols(const OpenDocument& d, int start, int end, JsonText& j) {
  const auto& doc = d.doc;
  bool first = true;
  for (int i = start + 1; i <= end; ++i) {
    if (doc.line(i).kind != engine::Document::LineKind::Key) continue;
    const std::string& t = doc.line(i).text;
    auto k = engine::splitKeyLine(t);
    if (!k) continue;
    j.raw(first ? "{\"name\":" : ",{\"name\":");
    first = false;
    j.string(std::string_view(t).substr(k->keyBegin, k->keyEnd - k->keyBegin));
    j.raw(",\"kind\":");
    j.number(static_cast<int>(SymbolKind::Property));
    j.raw(",\"range\":");
    j.range(d.lineRange(i));
    j.raw(",\"selectionRange\":");
    j.range({d.position(i, k->keyBegin), d.position(i, k->keyEnd)});
    std::string_view value = std::string_view(t).substr(k->valueBegin, k->valueEnd - k->valueBegin);
    if (!value.empty()) {
      j.raw(",\"detail\":");
      j.string(valueDetail(value));
    }
    j.raw("}");
  }
}

}  // namespace

json semanticTokensFull(const Context& ctx, OpenDocument& d) {
  d.tokens = semanticTokens(ctx, d, 0, d.doc.lineCount() - 1);
  d.tokensResultId = std::to_string(++d.tokensVersion);
  return {{"resultId", d.tokensResultId}, {"data", d.tokens}};
}

json semanticTokensDelta(const Context& ctx, OpenDocument& d, const std::string& previousResultId) {
  std::vector<int> before = std::move(d.tokens);
  bool known = !d.tokensResultId.empty() && previousResultId == d.tokensResultId;
  json full = semanticTokensFull(ctx, d);
  if (!known) return full;
  // One edit: what lies between the common beginning and the common end.
  const std::vector<int>& after = d.tokens;
  size_t head = 0;
  while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
  size_t tail = 0;
  while (tail < before.size() - head && tail < after.size() - head &&
         before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
    ++tail;
  }
  json edits = json::array();
  if (head != before.size() || head != after.size()) {
    edits.push_back({{"start", head},
                     {"deleteCount", before.size() - head - tail},
                     {"data", std::vector<int>(after.begin() + static_cast<std::ptrdiff_t>(head),
                                               after.end() - static_cast<std::ptrdiff_t>(tail))}});
  }
  return {{"resultId", d.tokensResultId}, {"edits", edits}};
}

std::string documentSymbols(const Context& ctx, const OpenDocument& d) {
  const auto& doc = d.doc;
  const auto& engine = ctx.package.engine();
  const auto& headers = doc.headers();
  JsonText j;
  j.raw("[");
  for (size_t h = 0; h < headers.size(); ++h) {
    if ((h & 255) == 0) ctx.checkCancelled();
    int start = headers[h].line, end = sectionEnd(doc, h);
    Range whole{d.position(start, 0), d.position(end, doc.line(end).text.size())};
    j.raw(h == 0 ? "{\"name\":" : ",{\"name\":");
    j.string(headers[h].text);
    j.raw(",\"kind\":");
    j.number(static_cast<int>(SymbolKind::Namespace));
    if (!ctx.caps.hierarchicalSymbols) {
      j.raw(",\"location\":{\"uri\":");
      j.string(d.uri);
      j.raw(",\"range\":");
      j.range(whole);
      j.raw("}}");
      continue;
    }
    j.raw(",\"range\":");
    j.range(whole);
    j.raw(",\"selectionRange\":");
    j.range(d.lineRange(start));
    j.raw(",\"children\":[");
    keySymbols(d, start, end, j);
    j.raw("]");
    if (auto node = engine.nodeOfHeader(headers[h].text)) {
      j.raw(",\"detail\":");
      j.string(*node);
    }
    j.raw("}");
  }
  j.raw("]");
  return std::move(j.out);
}

json foldingRanges(const Context&, const OpenDocument& d) {
  json out = json::array();
  for (size_t h = 0; h < d.doc.headers().size(); ++h) {
    int start = d.doc.headers()[h].line, end = sectionEnd(d.doc, h);
    if (end > start) out.push_back({{"startLine", start}, {"endLine", end}, {"kind", "region"}});
  }
  return out;
}

json highlightStyle(const Context& ctx) {
  json out = json::array();
  for (const auto& g : ctx.package.host().registry().highlightGroups()) {
    out.push_back({{"tokenType", kTokenTypes[kWord]},
                   {"colour", engine::themeColour(g, ctx.settings.theme)},
                   {"bold", g.bold},
                   {"italic", g.italic},
                   {"strikethrough", g.strikethrough},
                   {"underline", g.underline}});
  }
  return out;
}

}  // namespace unitpack::lsp::features
