// The unit-file parsers: the host's INI reader and the mod model's source
// parser. Neither may crash; the INI reader's sections and keys lie on lines
// of the text, and the model's parse after an edit equals a fresh one.
#include <algorithm>

#include "fuzz_support.h"
#include "host/ini.h"
#include "host/line_ends.h"
#include "model/source.h"

namespace {

using namespace unitpack;

bool sameKeys(const model::KeyList& a, const model::KeyList& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

void sameParse(const model::SourceFile& carried, const model::SourceFile& fresh) {
  if (carried.lineCount() != fresh.lineCount() || carried.sections.size() != fresh.sections.size()) {
    fuzz::fail("a carried parse differs from a fresh one");
  }
  if (!sameKeys(carried.preamble, fresh.preamble)) fuzz::fail("a carried preamble differs from a fresh one");
  for (size_t i = 0; i < fresh.sections.size(); ++i) {
    const auto &c = carried.sections[i], &f = fresh.sections[i];
    if (c.name != f.name || c.nameSpan() != f.nameSpan() || c.headerLine != f.headerLine || c.lastLine != f.lastLine ||
        c.directives != f.directives) {
      fuzz::fail("a carried section differs from a fresh one");
    }
    if (!sameKeys(c.keys, f.keys)) fuzz::fail("a carried key differs from a fresh one");
  }
}

}  // namespace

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
  // The same text read again after an edit, carrying over what the edit
  // left: the carried parse holds the lines of a fresh one. Two edits: the
  // first half dropped (only an end is shared), and a line put in a third of
  // the way (both ends are, the end moved by its bytes).
  std::string half(text.substr(text.size() / 2));
  std::string inserted =
      std::string(text.substr(0, text.size() / 3)) + "\nk: v\n" + std::string(text.substr(text.size() / 3));
  for (const std::string* after : {&half, &inserted}) {
    model::SourceFile whole = model::parseSource(std::string(text));
    model::SourceFile carried = model::parseSource(*after, &whole);
    sameParse(carried, model::parseSource(*after));
  }
  return 0;
}
