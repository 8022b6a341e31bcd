// The unit-file parsers: the host's INI reader and the mod model's source
// parser. Neither may crash; the INI reader's sections and keys lie on lines
// of the text.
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
  (void)model::parseSource(text);
  return 0;
}
