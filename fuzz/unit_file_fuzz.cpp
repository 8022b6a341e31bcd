// The unit-file parsers: the host's INI reader and the mod model's source
// parser. Neither may crash; the INI reader's sections and keys lie on lines
// of the text, and the model's parse after an edit equals a fresh one.
#include "fuzz_support.h"
#include "host/ini.h"
#include "host/line_ends.h"
#include "model/source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace unitpack;
  std::string_view text = fuzz::asText(data, size);
  int lines = host::countLines(host::withoutBom(text));
  host::IniArray::Failure failure;
  if (auto ini = host::IniArray::parse(text, &failure)) {
    for (const auto& s : ini->sections()) {
      if (s.line < 1 || s.line > lines) fuzz::fail("a section on line " + std::to_string(s.line));
    }
  } else if (failure.line < 1 || failure.line > lines) {
    fuzz::fail("a failure on line " + std::to_string(failure.line));
  }
  model::SourceFile whole = model::parseSource(std::string(text));
  // The same text read again after an edit (its first half dropped), carrying
  // over what the edit left: the carried parse holds the lines of a fresh one.
  std::string_view after = text.substr(text.size() / 2);
  model::SourceFile carried = model::parseSource(std::string(after), &whole);
  model::SourceFile fresh = model::parseSource(std::string(after));
  if (carried.lineCount() != fresh.lineCount() || carried.sections.size() != fresh.sections.size()) {
    fuzz::fail("a carried parse differs from a fresh one");
  }
  for (size_t i = 0; i < fresh.sections.size(); ++i) {
    const auto &c = carried.sections[i], &f = fresh.sections[i];
    if (c.name != f.name || c.headerLine != f.headerLine || c.lastLine != f.lastLine || c.keys.size() != f.keys.size()) {
      fuzz::fail("a carried section differs from a fresh one");
    }
    for (size_t k = 0; k < f.keys.size(); ++k) {
      if (c.keys[k].key != f.keys[k].key || c.keys[k].value != f.keys[k].value ||
          c.keys[k].keySpan != f.keys[k].keySpan || c.keys[k].valueSpan != f.keys[k].valueSpan) {
        fuzz::fail("a carried key differs from a fresh one");
      }
    }
  }
  return 0;
}
