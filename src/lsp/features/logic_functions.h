// The game's logic functions and their arguments, for signature help.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace unitpack::lsp::features {

struct LogicArgument {
  std::string_view name;
  std::string_view meaning;  // Chinese
};

struct LogicFunction {
  std::string_view name;
  bool onUnit;  // called on a unit (self.hp(…)) with named arguments; else arguments in order
  std::vector<LogicArgument> arguments;
  std::string_view meaning;  // Chinese
};

// The function of that name (without the unit before its dot), or nullptr.
const LogicFunction* findLogicFunction(std::string_view name);
std::span<const LogicFunction> logicFunctions();

}  // namespace unitpack::lsp::features
