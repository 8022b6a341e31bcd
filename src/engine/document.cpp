#include "engine/document.h"

#include <algorithm>

#include "host/line_ends.h"

namespace unitpack::engine {

namespace {
// Plain loops: find_first_not_of searches its set once per character, which
// shows in whole-file translation.
bool isBlank(char c) { return c == ' ' || c == '\t'; }
size_t skipBlanks(std::string_view s, size_t from) {
  while (from < s.size() && isBlank(s[from])) ++from;
  return from;
}
size_t backOverBlanks(std::string_view s, size_t end) {
  while (end > 0 && isBlank(s[end - 1])) --end;
  return end;
}
}  // namespace

std::string_view trimBlanks(std::string_view s) {
  size_t b = skipBlanks(s, 0);
  return s.substr(b, backOverBlanks(s, s.size()) - b);
}

std::optional<KeyLine> splitKeyLine(std::string_view line) {
  size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  KeyLine k{};
  k.keyBegin = skipBlanks(line, 0);
  if (k.keyBegin >= colon) return std::nullopt;  // no key before the colon
  k.keyEnd = backOverBlanks(line, colon);
  k.colon = colon;
  k.valueBegin = skipBlanks(line, colon + 1);
  k.valueEnd = std::max(backOverBlanks(line, line.size()), k.valueBegin);
  return k;
}

std::optional<size_t> byteOffsetOfColumn(std::string_view line, size_t column) {
  size_t i = 0;
  for (size_t c = 0; c < column; ++c) {
    if (i >= line.size()) return std::nullopt;
    ++i;
    while (i < line.size() && (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

size_t codePointCount(std::string_view s) {
  return static_cast<size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

Document::Document(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    bom_ = true;
    text.remove_prefix(3);
  }
  for (size_t start = 0;;) {
    host::LineEnd e = host::findLineEnd(text, start);
    Line l;
    l.text = std::string(text.substr(start, e.at - start));
    l.end = std::string(text.substr(e.at, e.length));
    lines_.push_back(std::move(l));
    if (e.length == 0) break;
    start = e.next();
  }
  index();
}

Document::LineKind classifyLine(std::string_view line, bool& inQuotes, KeyLine* parts) {
  std::string_view t = trimBlanks(line);
  if (inQuotes) {
    if (t.find("\"\"\"") != std::string_view::npos) inQuotes = false;
    return Document::LineKind::Continuation;
  }
  if (t.empty()) return Document::LineKind::Blank;
  if (t.front() == '#') return Document::LineKind::Comment;
  if (t.front() == '[' && t.back() == ']') return Document::LineKind::Header;
  auto k = splitKeyLine(line);
  if (!k) return Document::LineKind::Other;
  std::string_view value = line.substr(k->valueBegin, k->valueEnd - k->valueBegin);
  if (value.substr(0, 3) == "\"\"\"" && value.find("\"\"\"", 3) == std::string_view::npos) inQuotes = true;
  if (parts) *parts = *k;
  return Document::LineKind::Key;
}

void Document::index() {
  headers_.clear();
  bool inQuotes = false;
  for (size_t i = 0; i < lines_.size(); ++i) {
    Line& l = lines_[i];
    l.kind = classifyLine(l.text, inQuotes);
    l.quotedAfter = inQuotes;
    if (l.kind == LineKind::Header) headers_.push_back({static_cast<int>(i), std::string(trimBlanks(l.text))});
  }
}

void Document::reindex(int first, int count, int shift, bool quotedAfterOld) {
  bool inQuotes = first > 0 && lines_[static_cast<size_t>(first - 1)].quotedAfter;
  int end = first;
  bool oldStart = quotedAfterOld;  // past the replaced lines: the quote state line `end` started in before
  for (; end < lineCount(); ++end) {
    Line& l = lines_[static_cast<size_t>(end)];
    if (end >= first + count) {
      // A line that starts as it did before stays as it was, and so does the rest.
      if (inQuotes == oldStart) break;
      oldStart = l.quotedAfter;
    }
    l.kind = classifyLine(l.text, inQuotes);
    l.quotedAfter = inQuotes;
  }
  // The headers of lines [first, end) replace those of the same lines before the edit.
  auto byLine = [](const Header& h, int line) { return h.line < line; };
  auto from = std::lower_bound(headers_.begin(), headers_.end(), first, byLine);
  auto to = std::lower_bound(from, headers_.end(), end - shift, byLine);
  for (auto it = to; it != headers_.end(); ++it) it->line += shift;
  std::vector<Header> fresh;
  for (int i = first; i < end; ++i) {
    const Line& l = lines_[static_cast<size_t>(i)];
    if (l.kind == LineKind::Header) fresh.push_back({i, std::string(trimBlanks(l.text))});
  }
  from = headers_.erase(from, to);
  headers_.insert(from, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
}

const Document::Header* Document::sectionOf(int i) const {
  auto it =
      std::upper_bound(headers_.begin(), headers_.end(), i, [](int line, const Header& h) { return line < h.line; });
  if (it == headers_.begin()) return nullptr;
  return &*(it - 1);
}

std::string Document::text() const {
  size_t size = bom_ ? 3 : 0;
  for (const auto& l : lines_) size += l.text.size() + l.end.size();
  std::string out;
  out.reserve(size);
  if (bom_) out = "\xEF\xBB\xBF";
  for (const auto& l : lines_) out.append(l.text).append(l.end);
  return out;
}

void Document::replace(int firstLine, size_t firstByte, int lastLine, size_t lastByte, std::string_view text) {
  const Line& first = lines_[static_cast<size_t>(firstLine)];
  const Line& last = lines_[static_cast<size_t>(lastLine)];
  // The new bytes with the last line's end, split as a fresh text would be:
  // a CR the edit leaves before an LF is one line end with it.
  std::string joined = first.text.substr(0, std::min(firstByte, first.text.size()));
  joined += text;
  joined += std::string_view(last.text).substr(std::min(lastByte, last.text.size()));
  joined += last.end;
  const bool lastOfText = last.end.empty();
  bool quotedAfterOld = last.quotedAfter;
  size_t start = 0;
  if (firstLine > 0 && lines_[static_cast<size_t>(firstLine - 1)].end == "\r" && !joined.empty() && joined[0] == '\n') {
    lines_[static_cast<size_t>(firstLine - 1)].end = "\r\n";  // the line before ends at that CR
    start = 1;
  }
  std::vector<Line> fresh;
  for (;;) {
    host::LineEnd e = host::findLineEnd(joined, start);
    if (e.length == 0 && e.at == start && !lastOfText) break;  // nothing after the last line's own end
    Line l;
    l.text = joined.substr(start, e.at - start);
    l.end = joined.substr(e.at, e.length);
    fresh.push_back(std::move(l));
    if (e.length == 0) break;
    start = e.next();
  }
  // A BOM that an edit puts at the very start is the document's BOM, as a fresh reading has it.
  if (firstLine == 0 && !bom_ && !fresh.empty() && fresh[0].text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    bom_ = true;
    fresh[0].text.erase(0, 3);
  }
  int replaced = lastLine - firstLine + 1;
  int count = static_cast<int>(fresh.size());
  auto at = lines_.begin() + firstLine;
  if (count == replaced) {
    std::move(fresh.begin(), fresh.end(), at);  // the usual keystroke: no line moves
  } else {
    at = lines_.erase(at, at + replaced);
    lines_.insert(at, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
  }
  reindex(firstLine, count, count - replaced, quotedAfterOld);
}

void Document::setLine(int i, std::string text) {
  Line& l = lines_[static_cast<size_t>(i)];
  bool joinsCr = text.empty() && i > 0 && lines_[static_cast<size_t>(i - 1)].end == "\r" && l.end[0] == '\n';
  if (joinsCr || text.find_first_of("\r\n") != std::string::npos) {
    replace(i, 0, i, l.text.size(), text);  // the line ends change: split as a fresh text would be
    return;
  }
  l.text = std::move(text);
  reindex(i, 1, 0, l.quotedAfter);
}

}  // namespace unitpack::engine
