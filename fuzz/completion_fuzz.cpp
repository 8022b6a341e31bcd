// Completion at random positions of random text: a position inside the file
// gives entries (or none), one outside it is refused, nothing crashes.
#include <stdexcept>

#include "engine/document.h"
#include "engine/engine.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace unitpack;
  if (size < 3 || !fuzz::isUtf8(fuzz::asText(data + 3, size - 3))) return 0;  // the readers refuse anything else
  static const engine::Engine engine(fuzz::loadedPackage().registry());
  engine::Document doc(fuzz::asText(data + 3, size - 3));
  int line = data[0] % (doc.lineCount() + 1);
  size_t column = data[1];
  bool invoked = data[2] & 1;
  bool inside = line < doc.lineCount() && column <= engine::codePointCount(doc.line(line).text);
  try {
    auto result = engine.complete(doc, line, column, invoked);
    for (const auto* item : result.items) {
      if (!item) fuzz::fail("a null completion entry");
    }
    if (!inside) fuzz::fail("a position outside the file was completed");
  } catch (const std::out_of_range&) {
    if (inside) fuzz::fail("a position inside the file was refused");
  }
  return 0;
}
