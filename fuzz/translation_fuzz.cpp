// Line translation with the round-trip property: a line of English keys comes
// back byte for byte from Chinese, whatever its keys' case; any line that one
// direction changes comes back from the other; the streamed whole-file
// translation equals the line-by-line one.
#include <algorithm>

#include "engine/document.h"
#include "engine/translator.h"
#include "fuzz_support.h"
#include "host/line_ends.h"

namespace {

using unitpack::engine::Direction;
using unitpack::engine::Translator;

const Translator& translator() {
  static const Translator t(unitpack::fuzz::loadedPackage().registry());
  return t;
}

bool ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void checkLine(std::string_view line) {
  const Translator& t = translator();
  std::string zh = t.line(line, Direction::ToChinese), en = t.line(line, Direction::ToEnglish);
  if (ascii(line) && t.line(zh, Direction::ToEnglish) != line) {
    unitpack::fuzz::fail("an English line does not come back from Chinese: " + std::string(line));
  }
  if (zh != line && t.line(zh, Direction::ToEnglish) != line) unitpack::fuzz::fail("into Chinese and back: " + std::string(line));
  if (en != line && t.line(en, Direction::ToChinese) != line) unitpack::fuzz::fail("into English and back: " + std::string(line));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = unitpack::fuzz::asText(data, size);
  if (!unitpack::fuzz::isUtf8(text)) return 0;  // the readers refuse anything else
  unitpack::engine::Document doc(text);
  std::string byLines = doc.hasBom() ? "\xEF\xBB\xBF" : "";
  for (int i = 0; i < doc.lineCount(); ++i) {
    const auto& l = doc.line(i);
    checkLine(l.text);
    bool translated = l.kind == unitpack::engine::Document::LineKind::Header ||
                      l.kind == unitpack::engine::Document::LineKind::Key;
    byLines += (translated ? translator().line(l.text, Direction::ToChinese) : l.text) + l.end;
  }
  std::string streamed = translator().text(text, Direction::ToChinese);
  if (streamed != byLines) unitpack::fuzz::fail("the streamed translation differs from the line-by-line one");
  return 0;
}
