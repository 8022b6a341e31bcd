// The JSON bridge of the script host: any text given to JSONObject is taken
// or refused without a crash, and an object comes back from toString() as
// the same JSON.
#include <nlohmann/json.hpp>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace unitpack;
  static auto opened = [] {
    package::OpenOptions o;
    o.load = false;  // the script host alone
    return package::open(std::move(o));
  }();
  host::Host& host = *opened.host;
  std::string text(fuzz::asText(data, size));
  if (text.find('\0') != std::string::npos) return 0;
  // The text as a Lua long string, with a level of '=' that the text does not close.
  std::string level;
  while (text.find("]" + level + "]") != std::string::npos) level += '=';
  std::string script = "local ok, o = pcall(JSONObject, [" + level + "[\n" + text + "]" + level + "])\n" +
                       "if ok and o then Log('json ' .. o:toString()) end\n";
  size_t logged = host.packageLog().size();
  host.runCode(script, "fuzz");
  auto expected = nlohmann::json::parse(text, nullptr, false);
  for (size_t i = logged; i < host.packageLog().size(); ++i) {
    const std::string& line = host.packageLog()[i];
    if (line.rfind("json ", 0) != 0) continue;
    auto back = nlohmann::json::parse(line.substr(5), nullptr, false);
    if (back.is_discarded()) fuzz::fail("toString() gave text that is not JSON");
    if (!expected.is_discarded() && back != expected) fuzz::fail("toString() gave other JSON than the text");
  }
  return 0;
}
