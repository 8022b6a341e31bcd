// The checks of one logic expression against the game's logic functions:
// functions the game does not know, argument names a function does not take,
// required arguments left out, argument values of the wrong kind, and
// resource names (self.resource.NAME, hasResources(NAME=…)) nobody defines.
//
// The expression is read the way the game reads it, leniently: a chain of
// names (self.parent.hp(lessThan=5)), calls with named arguments (unit
// functions) or arguments in order (free functions), and anything else
// (operators, numbers, quoted texts, ${…}) passed over. Only what is certain
// is reported: a bare word that is no function is left alone, letter case is
// not judged, and a value computed by ${…} is never judged.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/codes.h"

namespace unitpack::model {

struct LogicProblem {
  Code code;               // UnknownFunction, UnknownArgument, MissingArgument, ArgumentType, UnknownResource
  int begin = 0, end = 0;  // bytes of the expression
  std::string zh, en;
  std::optional<std::string> fix;  // the certain replacement of [begin, end)
};

// Whether the mod or the game has a resource of that name; empty when the
// mod is not known well enough to say (resource names are then not judged).
using ResourceLookup = std::function<bool(std::string_view name)>;

// Where the expression of a unit-naming value starts: after "unitRef " (any
// letter case; descriptionAddFromUnit: unitRef self.parent), else nullopt,
// as the value is a unit's name.
std::optional<size_t> unitReferenceStart(std::string_view value);

// The finding for a resource nobody defines, at [begin, end).
LogicProblem unknownResource(std::string_view name, int begin, int end);

std::vector<LogicProblem> checkLogicExpression(std::string_view expression, const ResourceLookup& resourceKnown = {});

}  // namespace unitpack::model
