// The resources a unit may name and the check of resource lists; see the header.
#include "model/resource_check.h"

#include <algorithm>

#include "host/text.h"
#include "model/references.h"
#include "package/game_data.h"

namespace unitpack::model {

bool isGameResourceName(std::string_view name) {
  const std::string wanted = host::asciiLower(name);
  const auto names = package::gameResourceNames();
  return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return host::asciiLower(n) == wanted; });
}

std::optional<std::string_view> resourceDefinedBy(std::string_view section) {
  // The prefixes match in this letter case only. "resource_gold" gives "gold", while "resource_"
  // with nothing after it defines nothing. The result is a view into `section` and lives no longer
  // than its text.
  for (std::string_view prefix : {"resource_", "global_resource_"}) {
    if (section.size() > prefix.size() && section.substr(0, prefix.size()) == prefix) {
      return section.substr(prefix.size());
    }
  }
  return std::nullopt;
}

// The span covers the name alone, as byte offsets in `value`: in "credits=100, gold=5" with gold
// unknown, the item begins at 13 and the problem runs from 13 to 17.
std::vector<LogicProblem> checkResourceList(std::string_view value, const ResourceLookup& known) {
  std::vector<LogicProblem> out;
  // Without a lookup nothing can be judged, so the list passes.
  if (!known) return out;
  for (const Item& item : splitItems(value)) {
    const size_t eq = item.text.find('=');
    if (eq == std::string_view::npos || item.text.find("${") != std::string_view::npos) continue;
    const std::string_view name = trim(item.text.substr(0, eq));
    if (name.empty() || known(name)) continue;
    out.push_back(unknownResource(name, item.begin, item.begin + static_cast<int>(name.size())));
  }
  return out;
}

std::vector<LogicProblem> checkResourceName(std::string_view value, const ResourceLookup& known) {
  const std::string_view name = trim(value);
  if (!known || name.empty() || name == "IGNORE" || name.find("${") != std::string_view::npos || known(name)) return {};
  // trim gave a part of `value`, so this finds it just after the leading blanks: "  gold" gives 2
  // to 6.
  const int begin = static_cast<int>(value.find(name));
  return {unknownResource(name, begin, begin + static_cast<int>(name.size()))};
}

}  // namespace unitpack::model
