// The document model under random edits: after every edit its text equals the
// same edit applied to a plain string, and it equals a document made afresh
// from that text (lines, line ends, kinds, headers).
#include <algorithm>
#include <vector>

#include "engine/document.h"
#include "fuzz_support.h"

namespace {

using unitpack::engine::Document;

// Where each line of the plain text starts and how long its text is, by a
// rule written apart from the document's: LF, CR and CRLF end a line.
struct PlainLine {
  size_t start, length;
};
std::vector<PlainLine> plainLines(const std::string& text, size_t from) {
  std::vector<PlainLine> out;
  size_t start = from;
  for (size_t i = from; i <= text.size(); ++i) {
    if (i == text.size()) {
      out.push_back({start, i - start});
      break;
    }
    if (text[i] == '\n' || text[i] == '\r') {
      out.push_back({start, i - start});
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  return out;
}

void expectSameAsFresh(const Document& doc) {
  Document fresh(doc.text());
  if (doc.lineCount() != fresh.lineCount()) unitpack::fuzz::fail("the line count differs from a fresh document");
  for (int i = 0; i < doc.lineCount(); ++i) {
    const auto &a = doc.line(i), &b = fresh.line(i);
    if (a.text != b.text || a.end != b.end || a.kind != b.kind || a.quotedAfter != b.quotedAfter) {
      unitpack::fuzz::fail("line " + std::to_string(i) + " differs from a fresh document");
    }
  }
  if (doc.headers().size() != fresh.headers().size()) unitpack::fuzz::fail("the header index differs");
  for (size_t h = 0; h < doc.headers().size(); ++h) {
    if (doc.headers()[h].line != fresh.headers()[h].line || doc.headers()[h].text != fresh.headers()[h].text) {
      unitpack::fuzz::fail("header " + std::to_string(h) + " differs");
    }
  }
}

}  // namespace

// The input: a first text up to a NUL byte, then edits of four control bytes
// (first line, first byte, last line, last byte) and a text up to the next NUL.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in = unitpack::fuzz::asText(data, size);
  size_t cut = std::min(in.find('\0'), in.size());
  std::string plain(in.substr(0, cut));
  Document doc(plain);
  size_t at = cut + 1;
  for (int edit = 0; edit < 64 && at + 4 <= in.size(); ++edit) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(in[at + k]); };
    int a = byte(0) % doc.lineCount(), b = byte(2) % doc.lineCount();
    size_t ab = byte(1), bb = byte(3);
    if (b < a || (a == b && bb < ab)) {
      std::swap(a, b);
      std::swap(ab, bb);
    }
    at += 4;
    size_t end = std::min(in.find('\0', at), in.size());
    std::string text(in.substr(at, end - at));
    at = end + 1;
    size_t bom = plain.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;  // an edit may have made one
    auto lines = plainLines(plain, bom);
    if (static_cast<int>(lines.size()) != doc.lineCount()) unitpack::fuzz::fail("the plain text has other lines");
    size_t from = lines[a].start + std::min(ab, lines[a].length);
    size_t to = lines[b].start + std::min(bb, lines[b].length);
    if (to < from) to = from;  // one line, offsets clamped past its end
    doc.replace(a, ab, b, bb, text);
    plain.replace(from, to - from, text);
    if (doc.text() != plain) unitpack::fuzz::fail("the text differs from the edited string");
    expectSameAsFresh(doc);
  }
  return 0;
}
