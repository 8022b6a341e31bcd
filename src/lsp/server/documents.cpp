/*
 * Keeps the open documents by URI and applies the editor's changes to them. Every position passes
 * through locate(), clamp() or position(), which convert columns and account for a byte-order mark
 * that the protocol counts but the line text does not hold.
 */
#include "lsp/server/documents.h"

namespace unitpack::lsp {

namespace {
int bomShift(const OpenDocument& d, int line) { return line == 0 && d.doc.hasBom() ? 1 : 0; }
}  // namespace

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

OpenDocument& DocumentStore::open(const std::string& uri, int version, const std::string& text) {
  auto d = std::make_unique<OpenDocument>();
  d->uri = uri;
  d->version = version;
  d->doc = engine::Document(text);
  // Opening a URI again replaces its document, which ends earlier pointers to it.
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
    d.doc = engine::Document(text);
    return;
  }
  Range r = change["range"].get<Range>();
  auto a = d.clamp(r.start), b = d.clamp(r.end);
  // A range given backwards is put in order before the replacement.
  if (b < a) std::swap(a, b);
  d.doc.replace(a.first, a.second, b.first, b.second, text);
}

}  // namespace unitpack::lsp
