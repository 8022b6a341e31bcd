// Highlighting: every span lies inside its line (in code points), a BOM
// changes nothing, nothing crashes.
#include "engine/document.h"
#include "engine/highlighter.h"
#include "fuzz_support.h"

// Each input is highlighted twice when it has no BOM, once as given and once with one put in
// front, and both runs must give the same spans.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace unitpack;
  // Built on the first input and kept for the later ones, so the archive is loaded once per
  // process.
  static const engine::Highlighter highlighter(fuzz::loadedPackage().registry());
  std::string_view text = fuzz::asText(data, size);
  if (!fuzz::isUtf8(text)) return 0;  // the readers refuse anything else
  engine::Document doc(text);
  auto spans = highlighter.spans(text, engine::Theme::Dark);
  for (const auto& s : spans) {
    if (s.line < 1 || s.line > doc.lineCount()) fuzz::fail("a span on line " + std::to_string(s.line));
    size_t width = engine::codePointCount(doc.line(s.line - 1).text);
    // Columns count from 1: on a line of width 2, column 2 with length 1 ends at 2 and passes,
    // while length 2 ends at 3 and fails.
    if (s.column < 1 || s.length == 0 || s.column - 1 + s.length > width) {
      fuzz::fail("a span past its line: line " + std::to_string(s.line) + " column " + std::to_string(s.column));
    }
    if (!engine::byteOffsetOfColumn(doc.line(s.line - 1).text, s.column - 1 + s.length)) fuzz::fail("no byte offset");
  }
  if (!doc.hasBom()) {
    auto withBom = highlighter.spans("\xEF\xBB\xBF" + std::string(text), engine::Theme::Dark);
    // Comparing sizes first keeps withBom[i] in range below, as fail() does not return.
    if (withBom.size() != spans.size()) fuzz::fail("a BOM changes the spans");
    for (size_t i = 0; i < spans.size(); ++i) {
      if (withBom[i].line != spans[i].line || withBom[i].column != spans[i].column ||
          withBom[i].length != spans[i].length) {
        fuzz::fail("a BOM moves a span");
      }
    }
  }
  return 0;
}
