// The game's own data that a unit file uses without defining it: the logic
// functions an expression may call, with their arguments, and the names of
// the game's units, build entries, sounds and resources.
//
// The data lives in src/package/game/*.toml (game/README.md describes the
// fields), compiled into game_tables.inc by game/gen.py at build time. The
// checker, the language server's signature help and completion read it here.
#pragma once

#include <span>
#include <string_view>

namespace unitpack::package {

// How a logic function is called.
enum class LogicKind : unsigned char {
  Unit,  // on a unit (self.hp(…), parent.teamId(); bare, on self), with named arguments
  Free,  // bare (distance(…), int(…)), with its arguments in order
  Game,  // on game. (game.mapWidth())
};

// What an argument takes.
enum class ArgumentType : unsigned char {
  Any,       // anything, an expression included
  Number,    // a number
  Bool,      // true or false
  Text,      // a text in quotes (a tag, a name); `values` when only some are taken
  Unit,      // a unit or marker
  Resource,  // the name of a resource (credits, or the mod's [resource_NAME])
};

struct LogicArgument {
  std::string_view name;
  ArgumentType type = ArgumentType::Any;
  bool optional = true;
  std::string_view zh, en;                        // what it means
  std::span<const std::string_view> values = {};  // Text: every value taken (letter case aside)
};

struct LogicFunction {
  std::string_view name;
  LogicKind kind = LogicKind::Unit;
  bool returnsUnit = false;        // a unit or marker: a dot after it reads that unit (self.parent.hp())
  bool resourceArguments = false;  // the argument names are resources, as in a price (hasResources(credits=5))
  std::span<const LogicArgument> arguments = {};
  std::span<const std::string_view> aliases = {};  // other names the game takes for it (flying: isFlying)
  std::string_view zh, en;

  bool namedArguments() const { return kind != LogicKind::Free; }
};

// Every logic function, in the order of the data file.
std::span<const LogicFunction> logicFunctions();
// The function called so (by its name or an alias, letter case aside, as
// the game finds them), or nullptr.
const LogicFunction* findLogicFunction(std::string_view name);
// What stands for the arguments of a function with resourceArguments.
const LogicArgument& resourceArgument();
// The function's argument called so (letter case aside), or nullptr.
const LogicArgument* findArgument(const LogicFunction& function, std::string_view name);

// The game's own units by [core] name, spelt as the game spells them.
std::span<const std::string_view> gameUnitNames();
// Build-list entries that are no unit (setrally, reclaim…), in lower case.
std::span<const std::string_view> gameBuildEntries();
// The game's own sounds, by name.
std::span<const std::string_view> gameSoundNames();
// The resources every unit has (credits, energy, hp…).
std::span<const std::string_view> gameResourceNames();

}  // namespace unitpack::package
