// What the checks need to know about the game that the package's vocabulary
// does not say (yet): the game's own units and sounds, which of the
// vocabulary's value lists are closed sets, which keys name unit types, and
// the keys the game reads that the package does not offer.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "model/key_info.h"

namespace unitpack::model {

// `lowerName` in lower case: the game finds units whatever their letter case.
bool isGameUnitName(std::string_view lowerName);
// The game's own units and sounds as the game names them, for completion.
std::span<const std::string_view> gameUnitNames();
std::span<const std::string_view> gameSoundNames();
bool isGameSoundName(std::string_view name);

struct ClosedChoices {
  bool list = false;                        // comma-separated values
  std::span<const std::string_view> extra;  // values the game takes beyond the package's list
};
// The key's value list is a closed set: the game takes nothing else.
const ClosedChoices* closedChoices(std::string_view node, std::string_view key);

// The key's value names unit types (comma-separated, each optionally *count).
bool isUnitReferenceKey(std::string_view node, std::string_view key);

// The value type of a key whose edit label says otherwise than the game reads.
std::optional<ValueType> correctedType(std::string_view node, std::string_view key);

struct GameOnlyKey {
  std::string_view key;  // with # for a number
  ValueType type = ValueType::Text;
  bool oldForm = false;
  bool stillRead = true;
  std::string_view replacement = {};
};
// Keys of a node that the game reads and the package does not offer.
std::span<const GameOnlyKey> gameOnlyKeys(std::string_view node);

}  // namespace unitpack::model
