// The resources a unit may name — the game's own (credits, energy, hp…) and
// every [resource_NAME] and [global_resource_NAME] of the mod — and the check
// of a price or resource list (price: credits=100, gold=5) against them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/logic_check.h"
#include "model/mod.h"

namespace unitpack::model {

// One of the resources every unit has (letter case aside).
bool isGameResourceName(std::string_view name);

// The resource a section defines: NAME of [resource_NAME] or [global_resource_NAME].
std::optional<std::string_view> resourceDefinedBy(std::string_view section);

// The resource names of a price or resource list (NAME=amount items; a bare
// number is credits) that `known` does not know; ${…} items are not judged.
std::vector<LogicProblem> checkResourceList(std::string_view value, const ResourceLookup& known);

// The one resource a value names (convertResource_to: credits), when `known`
// does not know it; IGNORE (the game's "not set") and ${…} are not judged.
std::vector<LogicProblem> checkResourceName(std::string_view value, const ResourceLookup& known);

}  // namespace unitpack::model
