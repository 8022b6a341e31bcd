/*
 * Keeps each open document twice, as the engine's lines and as one string, with a table of line
 * starts that turns a line and byte into an offset in that string. A content change enters through
 * DocumentStore::apply, which clamps its range to the document and hands it to replace, or to
 * setText when it has no range. Both update lines, string and table together, since the next edit
 * takes its offsets from all three. They also record how far the text has moved from what the
 * model last read.
 */
#include "lsp/state/documents.h"

#include <algorithm>

#include "host/line_ends.h"

namespace unitpack::lsp {

namespace {

int bomShift(const OpenDocument& d, int line) { return line == 0 && d.doc.hasBom() ? 1 : 0; }

// Appends where the lines from `from` (a line's start) on start, before `to`
// (a later line's start, or npos: to the end of the text).
void appendLineStarts(std::string_view text, size_t from, size_t to, std::vector<uint32_t>& starts) {
  // A line without an ending is the last one. A start equal to `to` is left out, because the
  // caller already holds it.
  for (size_t start = from;;) {
    starts.push_back(static_cast<uint32_t>(start));
    host::LineEnd e = host::findLineEnd(text, start);
    if (e.length == 0 || e.next() >= to) return;
    start = e.next();
  }
}

}  // namespace

void OpenDocument::setText(std::string text) {
  doc = engine::Document(text);
  text_ = std::move(text);
  lineStarts_.clear();
  appendLineStarts(text_, doc.hasBom() ? 3 : 0, std::string::npos, lineStarts_);
  sinceRead_ = SinceRead::Unknown;
}

void OpenDocument::replace(std::pair<int, size_t> from, std::pair<int, size_t> to, std::string_view text) {
  auto offset = [&](std::pair<int, size_t> at) {
    return lineStarts_[static_cast<size_t>(at.first)] + std::min(at.second, doc.line(at.first).text.size());
  };
  // Taken before either copy changes, since offset() reads the old lines and the old table.
  const size_t begin = offset(from), end = offset(to), oldSize = text_.size();
  doc.replace(from.first, from.second, to.first, to.second, text);
  text_.replace(begin, end - begin, text);
  if (sinceRead_ == SinceRead::Same) {
    unchanged_ = {begin, oldSize - end};
    sinceRead_ = SinceRead::Edited;
  } else if (sinceRead_ == SinceRead::Edited) {
    // Successive edits keep only the ends that none of them touched. In a text of 100 bytes,
    // replacing 10 to 20 with equal length gives {10, 80}; then replacing 50 to 60 gives {10, 40}.
    // Unknown stays Unknown.
    unchanged_ = {std::min(unchanged_.prefix, begin), std::min(unchanged_.suffix, oldSize - end)};
  }
  // The lines from the one before the edit (a CR there may end its line with
  // an LF put in) to the last one edited are found again; those after it moved.
  const auto first = static_cast<size_t>(std::max(from.first - 1, 0)), after = static_cast<size_t>(to.first) + 1;
  const long shift = static_cast<long>(text.size()) - static_cast<long>(end - begin);
  std::vector<uint32_t> tail(lineStarts_.begin() + static_cast<long>(std::min(after, lineStarts_.size())),
                             lineStarts_.end());
  for (auto& start : tail) start = static_cast<uint32_t>(static_cast<long>(start) + shift);
  const size_t scanFrom = lineStarts_[first];
  lineStarts_.resize(first);
  appendLineStarts(text_, scanFrom, tail.empty() ? std::string::npos : tail.front(), lineStarts_);
  lineStarts_.insert(lineStarts_.end(), tail.begin(), tail.end());
  if (lineStarts_.size() != static_cast<size_t>(doc.lineCount())) {  // never expected: count them all again
    lineStarts_.clear();
    appendLineStarts(text_, doc.hasBom() ? 3 : 0, std::string::npos, lineStarts_);
  }
}

std::optional<std::pair<int, size_t>> OpenDocument::locate(Position p) const {
  if (p.line < 0 || p.line >= doc.lineCount()) return std::nullopt;
  int units = std::max(0, p.character - bomShift(*this, p.line));
  return std::pair<int, size_t>{p.line, byteOfUtf16(doc.line(p.line).text, static_cast<size_t>(units))};
}

std::pair<int, size_t> OpenDocument::clamp(Position p) const {
  if (auto at = locate(p)) return *at;
  int last = doc.lineCount() - 1;
  return {last, doc.line(last).text.size()};
}

Position OpenDocument::position(int line, size_t byte) const {
  return {line, static_cast<int>(utf16OfByte(doc.line(line).text, byte)) + bomShift(*this, line)};
}

Range OpenDocument::lineRange(int line) const {
  return {position(line, 0), position(line, doc.line(line).text.size())};
}

OpenDocument& DocumentStore::open(const std::string& uri, int version, std::string text) {
  auto d = std::make_unique<OpenDocument>();
  d->uri = uri;
  d->version = version;
  d->setText(std::move(text));
  // Opening a uri again destroys its earlier document, so pointers from find() to that one end
  // here.
  auto& slot = docs_[uri];
  slot = std::move(d);
  return *slot;
}

OpenDocument* DocumentStore::find(const std::string& uri) {
  auto it = docs_.find(uri);
  return it == docs_.end() ? nullptr : it->second.get();
}

void DocumentStore::apply(OpenDocument& d, const json& change) {
  if (!change.is_object() || !change.contains("text") || !change["text"].is_string()) {
    throw ResponseError(kInvalidParams, "a content change holds a text");
  }
  const std::string& text = change["text"].get_ref<const std::string&>();
  if (!change.contains("range")) {
    d.setText(text);
    return;
  }
  Range r = change["range"].get<Range>();
  auto a = d.clamp(r.start), b = d.clamp(r.end);
  // A range given backwards is put in order, as replace() subtracts begin from end.
  if (b < a) std::swap(a, b);
  d.replace(a, b, text);
}

}  // namespace unitpack::lsp
