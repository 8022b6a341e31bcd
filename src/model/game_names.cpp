/*
 * Answers questions about node and key names from fixed tables, and about the game's units and
 * sounds from the package's game data. The table lookups scan row by row and compare node and key
 * exactly, placeholders such as # included, so a caller has to pass the key's pattern and not a
 * key with its number filled in. A name that is not found gives false, a null pointer, nullopt or
 * an empty span. The tables are static, so pointers and spans into them stay valid for the whole
 * run.
 */
#include "model/game_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "package/game_data.h"

namespace unitpack::model {

namespace {

// A named array because ClosedChoices holds only a span: the displayType row points here, so this
// storage has to last as long as the row.
constexpr std::string_view kDisplayTypeExtra[] = {"infoOnlyStockpile"};

struct ClosedRow {
  std::string_view node, key;
  ClosedChoices choices;
};

// The bool marks a comma-separated list, which among these rows only onActions is. The span adds
// values beyond the package's list, which only displayType needs; {} adds none.
const ClosedRow kClosed[] = {
    {"action", "displayType", {false, kDisplayTypeExtra}},
    {"action", "fireTurretXAtGround_onlyOverPassableTileOf", {false, {}}},
    {"action", "addWaypoint_type", {false, {}}},
    {"action", "addWaypoint_target_nearestUnit_team", {false, {}}},
    {"action", "takeResources_includeUnitsWithinRange_team", {false, {}}},
    {"animation", "onActions", {true, {}}},
    {"attack", "attackMovement", {false, {}}},
    {"core", "onNewMapSpawn", {false, {}}},
    {"core", "explodeTypeOnDeath", {false, {}}},
    {"core", "autoTriggerCheckRate", {false, {}}},
    {"decal", "layer", {false, {}}},
    {"decal", "onlyTeam", {false, {}}},
    {"effect", "priority", {false, {}}},
    {"graphics", "teamColoringMode", {false, {}}},
    {"graphics", "drawLayer", {false, {}}},
    {"movement", "movementType", {false, {}}},
    {"placementRule", "searchTeam", {false, {}}},
};

struct UnitKey {
  std::string_view node, key;
};

// Compared as written: "builtFrom_#_name" is found here, "builtFrom_1_name" is not.
constexpr UnitKey kUnitKeys[] = {
    {"canBuild", "name"},
    {"action", "convertTo"},
    {"action", "whenBuilding_temporarilyConvertTo"},
    {"action", "produceUnits"},
    {"core", "builtFrom_#_name"},
    {"attachment", "onCreateSpawnUnitOf"},
    {"core", "unitsSpawnedOnDeath"},
    {"projectile", "spawnUnit"},
};

}  // namespace

// The set is built on the first call and then kept; the language runs that initialisation once
// even when threads race for it. The argument is not lowered here: a unit listed as "Tank" is
// stored as "tank" and has to be asked for that way. std::less<> lets count() take the string_view
// without building a string.
bool isGameUnitName(std::string_view lowerName) {
  static const auto lowered = [] {
    std::set<std::string, std::less<>> out;
    for (auto n : package::gameUnitNames()) {
      std::string l(n);
      // The cast matters: std::tolower is undefined for a negative char, which a byte above 127
      // can be.
      for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      out.insert(l);
    }
    // These go in as the package spells them, without the lowering done above.
    for (auto n : package::gameBuildEntries()) out.emplace(n);
    return out;
  }();
  return lowered.count(lowerName) > 0;
}
// An exact match, letter case included, unlike the one for units.
bool isGameSoundName(std::string_view name) {
  const auto names = package::gameSoundNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}
std::span<const std::string_view> gameUnitNames() { return package::gameUnitNames(); }
std::span<const std::string_view> gameSoundNames() { return package::gameSoundNames(); }

// Null means the key's value list is not known to be closed, not that the key is unknown. The
// pointer leads into kClosed, so the caller does not own it.
const ClosedChoices* closedChoices(std::string_view node, std::string_view key) {
  for (const auto& row : kClosed) {
    if (row.node == node && row.key == key) return &row.choices;
  }
  return nullptr;
}

bool isUnitReferenceKey(std::string_view node, std::string_view key) {
  for (const auto& row : kUnitKeys) {
    if (row.node == node && row.key == key) return true;
  }
  return false;
}

// nullopt means there is no correction and the type from elsewhere stands. The animation scale
// keys are listed with both {type} and TYPE because the comparison is literal and knows nothing of
// placeholders.
std::optional<ValueType> correctedType(std::string_view node, std::string_view key) {
  struct Row {
    std::string_view node, key;
    ValueType type;
  };
  static constexpr Row kRows[] = {
      {"attack", "aimOffsetSpread", ValueType::Float},
      {"turret", "aimOffsetSpread", ValueType::Float},
      {"core", "energyNeedsToRechargeToFull", ValueType::Bool},
      {"effect", "animateFramePingPong", ValueType::Bool},
      {"turret", "shoot_sound", ValueType::Sounds},
      {"effect", "frameIndexRandom", ValueType::Int},  // a count of frames in real files
      {"graphics", "animation_{type}_scale_start", ValueType::Float},
      {"graphics", "animation_{type}_scale_end", ValueType::Float},
      {"graphics", "animation_TYPE_scale_start", ValueType::Float},
      {"graphics", "animation_TYPE_scale_end", ValueType::Float},
      {"action", "debugMessage", ValueType::Text},
      {"movement", "landOnGround", ValueType::Text},  // true, false or onlyIdle
      {"action", "resourceAmount_setValue", ValueType::Text},
      {"projectile", "mutatorX_ifUnitWithTags", ValueType::Text},
      {"projectile", "mutatorX_ifUnitWithoutTags", ValueType::Text},
  };
  for (const auto& r : kRows) {
    if (r.node == node && r.key == key) return r.type;
  }
  return std::nullopt;
}

namespace {

// Keys the game reads that neither the package offers nor its data lists as
// also read: the game's own unit files use them, and mods copy them from there.
constexpr GameOnlyKey kCoreOnly[] = {
    {"action_#_displayType", ValueType::Text, true, true, "[action_NAME] displayType"},
    {"action_#_buildSpeed", ValueType::Time, true, true, "[action_NAME] buildSpeed"},
};
// Only key and type are given here and in the tables below, so GameOnlyKey's defaults hold: not an
// old form, still read, no replacement.
constexpr GameOnlyKey kProjectileOnly[] = {{"shadowFrame", ValueType::Int}};
constexpr GameOnlyKey kMovementOnly[] = {{"slowDeathFallSmoke", ValueType::Bool}};
constexpr GameOnlyKey kEffectOnly[] = {{"animateFrameStartRandomAdd", ValueType::Int}};
constexpr GameOnlyKey kActionOnly[] = {{"aiUse", ValueType::Text}};

}  // namespace

std::span<const GameOnlyKey> gameOnlyKeys(std::string_view node) {
  if (node == "core") return kCoreOnly;
  if (node == "projectile") return kProjectileOnly;
  if (node == "movement") return kMovementOnly;
  if (node == "effect") return kEffectOnly;
  if (node == "action") return kActionOnly;
  return {};
}

}  // namespace unitpack::model
