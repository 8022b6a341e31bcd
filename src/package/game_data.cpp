// The game's own data, compiled in from src/package/game/*.toml, and the
// look-ups over it.
#include "package/game_data.h"

#include <algorithm>
#include <map>
#include <string>

#include "host/text.h"

namespace unitpack::package {

#include "game_tables.inc"

namespace {

// Every name and alias in lower case (the generator holds them unique so).
const std::map<std::string, const LogicFunction*, std::less<>>& functionsByName() {
  // Built once, on the first call, and then shared; C++ makes the initialisation of a function's
  // static run once even when threads race for it. The values point into kFunctions, so nothing is
  // copied.
  static const auto index = [] {
    std::map<std::string, const LogicFunction*, std::less<>> out;
    for (const LogicFunction& f : game_data::kFunctions) {
      // emplace keeps the entry already there, so if two names differed only in letter case, the
      // earlier row would win without any error.
      out.emplace(host::asciiLower(f.name), &f);
      for (std::string_view alias : f.aliases) out.emplace(host::asciiLower(alias), &f);
    }
    return out;
  }();
  return index;
}

}  // namespace

std::span<const LogicFunction> logicFunctions() { return game_data::kFunctions; }

const LogicFunction* findLogicFunction(std::string_view name) {
  const auto& index = functionsByName();
  // The keys are in lower case, so the name must be lowered too: "isFlying" becomes "isflying",
  // which leads to the function that lists it as an alias.
  const auto it = index.find(host::asciiLower(name));
  return it == index.end() ? nullptr : it->second;
}

const LogicArgument& resourceArgument() { return game_data::kResourceArgument; }

const LogicArgument* findArgument(const LogicFunction& function, std::string_view name) {
  const auto it = std::find_if(function.arguments.begin(), function.arguments.end(), [&](const LogicArgument& a) {
    return host::asciiLower(a.name) == host::asciiLower(name);
  });
  // The pointer goes into the array that the span views, not into the function object passed in.
  // An empty argument list gives nullptr.
  return it == function.arguments.end() ? nullptr : &*it;
}

std::span<const std::string_view> gameUnitNames() { return game_data::kUnits; }
std::span<const std::string_view> gameBuildEntries() { return game_data::kBuildEntries; }
std::span<const std::string_view> gameSoundNames() { return game_data::kSounds; }
std::span<const std::string_view> gameResourceNames() { return game_data::kResources; }

}  // namespace unitpack::package
