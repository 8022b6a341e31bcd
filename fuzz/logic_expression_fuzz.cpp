// The checks of a logic expression and of a resource list: neither may crash,
// and every finding lies inside the text it was given, with a fix only where
// a near name was certain.
#include "fuzz_support.h"
#include "model/logic_check.h"
#include "model/resource_check.h"

namespace {

void holdInside(const std::vector<unitpack::model::LogicProblem>& found, std::string_view text) {
  for (const auto& p : found) {
    if (p.begin < 0 || p.begin > p.end || static_cast<size_t>(p.end) > text.size()) {
      unitpack::fuzz::fail(std::string(unitpack::model::codeId(p.code)) + " outside the text: " + std::to_string(p.begin) + "-" + std::to_string(p.end));
    }
    if (p.fix && p.fix->empty()) unitpack::fuzz::fail(std::string(unitpack::model::codeId(p.code)) + " with an empty fix");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace unitpack;
  const std::string_view text = fuzz::asText(data, size);
  const model::ResourceLookup none = [](std::string_view name) { return name == "credits"; };
  holdInside(model::checkLogicExpression(text, none), text);
  holdInside(model::checkLogicExpression(text), text);
  holdInside(model::checkResourceList(text, none), text);
  holdInside(model::checkResourceName(text, none), text);
  if (auto start = model::unitReferenceStart(text); start && *start > text.size()) fuzz::fail("a start past the end");
  return 0;
}
