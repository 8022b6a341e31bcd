/*
 * Turns the lines of an open document into what an editor shows of its structure: coloured tokens,
 * an outline, folds and the styles of the highlight groups. Tokens are made by painting the bytes
 * of a line with a packed type and modifiers, then cutting the line into runs of equal paint. A
 * full token answer leaves its numbers and result id in the OpenDocument, and a later delta
 * request is compared with that stored state. The outline and the folds walk the same headers and
 * share one rule for where a section ends.
 */
#include <algorithm>

#include "engine/engine.h"
#include "lsp/features/features.h"

namespace unitpack::lsp::features {

// Headers, keys, values, comments, and the words of the highlight groups; the
// modifiers carry a highlight group's style.
const std::vector<std::string> kTokenTypes = {"namespace", "property", "string", "comment", "enumMember"};
// A name's place is its bit in a token's modifiers: bold 1, italic 2, strikethrough 4, underline
// 8. semanticTokens sets these bits by number, so the order here must not change alone.
const std::vector<std::string> kTokenModifiers = {"bold", "italic", "strikethrough", "underline"};

namespace {

// The values are positions in kTokenTypes and must keep its order. Shifted left by four bits, they
// leave room for the four modifier bits.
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

// Both bounds are inclusive and are clamped to the document, so a range wholly past its end yields
// no tokens.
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
  // The first token is measured from the document's start, even for a range that begins later, as
  // the protocol requires.
  int lastLine = 0, lastStart = 0;
  std::vector<int> paint;
  for (int i = first; i <= last; ++i) {
    if ((i & 1023) == 0) ctx.checkCancelled();
    const auto& l = doc.line(i);
    const std::string& t = l.text;
    // -1 marks a byte that belongs to no token, such as leading blanks.
    paint.assign(t.size(), -1);
    auto fill = [&](size_t b, size_t e, int value) {
      for (size_t k = b; k < e && k < t.size(); ++k) paint[k] = value;
    };
    size_t begin = t.find_first_not_of(" \t");
    if (begin == std::string::npos) begin = t.size();
    // For two blanks, "[a]" and one more blank, begin is 2, the trimmed size 3 and end 5, so the
    // outer blanks stay unpainted.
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
    // next only moves forward, so the spans have to come in line order. They are painted after the
    // line's own kind and replace it on the bytes they cover.
    for (; next < spans.size() && spans[next].line <= i + 1; ++next) {
      const auto& s = spans[next];
      if (s.line != i + 1) continue;
      auto b = engine::byteOffsetOfColumn(t, s.column - 1);
      auto e = engine::byteOffsetOfColumn(t, s.column - 1 + s.length);
      if (!b || !e) continue;
      int mods = (s.bold ? 1 : 0) | (s.italic ? 2 : 0) | (s.strikethrough ? 4 : 0) | (s.underline ? 8 : 0);
      // A bold, underlined word is painted 4 << 4 | 9 = 73, which is split again into type 4 and
      // modifiers 9 when the token is written.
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
  // The offset is in bytes while the limit is in characters, so a multibyte character is not
  // split.
  auto cut = engine::byteOffsetOfColumn(value, 60);
  if (!cut || *cut >= value.size()) return std::string(value);
  return std::string(value.substr(0, *cut)) + "…";
}

std::vector<DocumentSymbol> keySymbols(const OpenDocument& d, int start, int end) {
  const auto& doc = d.doc;
  std::vector<DocumentSymbol> out;
  for (int i = start + 1; i <= end; ++i) {
    if (doc.line(i).kind != engine::Document::LineKind::Key) continue;
    const std::string& t = doc.line(i).text;
    auto k = engine::splitKeyLine(t);
    // A line that cannot be split into key and value is left out of the outline.
    if (!k) continue;
    std::string_view value = std::string_view(t).substr(k->valueBegin, k->valueEnd - k->valueBegin);
    DocumentSymbol key{t.substr(k->keyBegin, k->keyEnd - k->keyBegin),
                       SymbolKind::Property,
                       d.lineRange(i),
                       Range{d.position(i, k->keyBegin), d.position(i, k->keyEnd)},
                       value.empty() ? std::nullopt : std::optional(valueDetail(value)),
                       {}};
    out.push_back(std::move(key));
  }
  return out;
}

}  // namespace

SemanticTokens semanticTokensFull(const Context& ctx, OpenDocument& d) {
  // The tokens are kept for the next delta. The counter gives a new id even when the numbers are
  // unchanged.
  d.tokens = semanticTokens(ctx, d, 0, d.doc.lineCount() - 1);
  d.tokensResultId = std::to_string(++d.tokensVersion);
  return {d.tokensResultId, d.tokens};
}

std::variant<SemanticTokens, SemanticTokensDelta> semanticTokensDelta(const Context& ctx, OpenDocument& d,
                                                                      const std::string& previousResultId) {
  std::vector<int> before = std::move(d.tokens);
  // This has to be decided before semanticTokensFull replaces the stored id. An unknown id gets
  // the full answer.
  bool known = !d.tokensResultId.empty() && previousResultId == d.tokensResultId;
  SemanticTokens full = semanticTokensFull(ctx, d);
  if (!known) return full;
  // One edit: what lies between the common beginning and the common end.
  const std::vector<int>& after = d.tokens;
  size_t head = 0;
  while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
  size_t tail = 0;
  // Subtracting head keeps the two ends from overlapping. From {1, 1, 1} to {1, 1}, head is 2 and
  // tail stays 0, so one number is deleted at 2; unbounded, the tail would count numbers already
  // in head.
  while (tail < before.size() - head && tail < after.size() - head &&
         before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
    ++tail;
  }
  SemanticTokensDelta delta{d.tokensResultId, {}};
  // Equal token lists leave the edits empty, but the answer still carries the new id.
  if (head != before.size() || head != after.size()) {
    delta.edits.push_back({head, before.size() - head - tail,
                           std::vector<int>(after.begin() + static_cast<std::ptrdiff_t>(head),
                                            after.end() - static_cast<std::ptrdiff_t>(tail))});
  }
  return delta;
}

DocumentSymbols documentSymbols(const Context& ctx, const OpenDocument& d) {
  const auto& doc = d.doc;
  const auto& engine = ctx.package.engine();
  const auto& headers = doc.headers();
  DocumentSymbols out{ctx.caps.hierarchicalSymbols, d.uri, {}};
  out.sections.reserve(headers.size());
  for (size_t h = 0; h < headers.size(); ++h) {
    if ((h & 255) == 0) ctx.checkCancelled();
    int start = headers[h].line, end = sectionEnd(doc, h);
    DocumentSymbol section{headers[h].text,
                           SymbolKind::Namespace,
                           Range{d.position(start, 0), d.position(end, doc.line(end).text.size())},
                           d.lineRange(start),
                           std::nullopt,
                           {}};
    // Only the hierarchical answer has children and detail, so the flat form skips the cost of
    // splitting key lines.
    if (out.hierarchical) {
      section.children = keySymbols(d, start, end);
      section.detail = engine.nodeOfHeader(headers[h].text);
    }
    out.sections.push_back(std::move(section));
  }
  return out;
}

std::vector<FoldingRange> foldingRanges(const Context&, const OpenDocument& d) {
  std::vector<FoldingRange> out;
  for (size_t h = 0; h < d.doc.headers().size(); ++h) {
    int start = d.doc.headers()[h].line, end = sectionEnd(d.doc, h);
    // A section without content below its header has nothing to fold.
    if (end > start) out.push_back({start, end});
  }
  return out;
}

std::vector<HighlightStyle> highlightStyle(const Context& ctx) {
  std::vector<HighlightStyle> out;
  for (const auto& g : ctx.package.host().registry().highlightGroups()) {
    // Tokens carry a group's modifiers but not its colour, so the colour reaches the client
    // through this list.
    out.push_back({kTokenTypes[kWord], engine::themeColour(g, ctx.settings.theme), g.bold, g.italic, g.strikethrough,
                   g.underline});
  }
  return out;
}

}  // namespace unitpack::lsp::features
