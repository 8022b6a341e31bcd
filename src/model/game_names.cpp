#include "model/game_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace unitpack::model {

namespace {

// The game's own units, by [core] name.
// clang-format off
constexpr std::string_view kGameUnits[] = {
    "builder", "extractor", "landFactory", "airFactory", "seaFactory", "turret", "antiAirTurret", "tank",
    "hoverTank", "artillery", "helicopter", "gunShip", "airShip", "missileShip", "gunBoat", "laserTank",
    "megaTank", "hovercraft", "ladybug", "battleShip", "tankDestroyer", "heavyTank", "heavyHoverTank",
    "laserDefence", "dropship", "repairbay", "NukeLaucher", "AntiNukeLaucher", "mammothTank",
    "experimentalTank", "experimentalLandFactory", "crystalResource", "wall_v", "fabricator",
    "attackSubmarine", "builderShip", "amphibiousJet", "supplyDepot", "experimentalHoverTank",
    "turret_artillery", "turret_flamethrower", "antiAirTurretT2", "turretT2", "turretT3", "aaBeamGunship",
    "c_amphibiousJet", "bomber", "bugGeneratorN", "bugGeneratorNT2", "bugMeleeT31", "bugBee", "bugExtractor",
    "bugFly", "bugGenerator", "bugMelee", "bugMeleeLarge", "bugMeleeSmall", "bugNest", "bugRanged",
    "bugSpore", "bugTurret", "bugPickup", "bugWasp", "bugRangedT2", "combatEngineer", "experiementalCarrier",
    "experimentalDropship", "experimentalGunship", "experimentalSpider", "c_experimentalTank", "extractorT1",
    "extractorT2", "extractorT3", "extractorT3_overclocked", "extractorT3_reinforced", "fabricatorT1",
    "fabricatorT2", "fabricatorT3", "fireBee", "heavyBattleship", "heavyInterceptor", "heavyMissileShip",
    "heavySub", "c_helicopter", "c_interceptor", "laboratory", "c_laserTank", "lightGunship", "lightSub",
    "c_mammothTank", "mechEngineer", "mechFactory", "mechFactoryT2", "mechArtillery", "mechBunker",
    "mechFlame", "mechFlyingLanded", "mechHeavyMissile", "mechLaser", "mechLightning", "mechMinigun",
    "mechGun", "mechMissile", "missileAirship", "missileTank", "modularSpider", "nautilusSubmarine",
    "antiNukeLauncherC", "nukeLauncherC", "outpostT1", "outpostT2", "plasmaTank", "creditsCrates",
    "crystal_mid", "scout", "c_artillery", "heavyArtillery", "c_tank", "c_antiAirTurret",
    "antiAirTurretFlak", "c_antiAirTurretT2", "c_antiAirTurretT3", "c_turret_t1", "c_turret_t2_gun",
    "c_turret_t1_artillery", "c_turret_t2_flame", "c_turret_t1_lightning", "c_turret_t2_artillery",
    "c_turret_t3_gun", "c_turret_t2_lightning", "heavyAAShip",
};
// clang-format on

// The game's own sounds, usable by name wherever a sound is.
// clang-format off
constexpr std::string_view kGameSounds[] = {
    "bug_attack", "bug_die", "building_explode", "cannon_firing", "click", "click_add", "click_remove",
    "firing3", "firing4", "gun_fire", "interface_error", "large_gun_fire1", "large_gun_fire2",
    "laser_deflect", "laser_deflect2", "lighting_burst", "message", "missile_fire", "missile_hit", "move",
    "nuke_explode", "nuke_launch", "plasma_fire", "plasma_fire2", "tank_firing", "unit_explode",
    "unit_explode_old", "warning",
    // clang-format on
    // The game's own spelling, which the game's files use (its list of sounds writes building_explode).
    "buiding_explode",
};

constexpr std::string_view kGameResources[] = {"credits", "energy",    "hp",      "shield",         "ammo",
                                               "setFlag", "unsetFlag", "hasFlag", "hasMissingFlag", "buildSpeed"};

constexpr std::string_view kDisplayTypeExtra[] = {"infoOnlyStockpile"};

struct ClosedRow {
  std::string_view node, key;
  ClosedChoices choices;
};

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

template <size_t N>
bool listed(const std::string_view (&table)[N], std::string_view name) {
  return std::find(std::begin(table), std::end(table), name) != std::end(table);
}

}  // namespace

// Build entries that are no unit: the rally point, reclaiming and repairing.
constexpr std::string_view kBuildEntries[] = {"setrally", "reclaim", "repair", "upgrade"};

bool isGameUnitName(std::string_view lowerName) {
  static const auto lowered = [] {
    std::vector<std::string> out;
    for (auto n : kGameUnits) {
      std::string l(n);
      for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      out.push_back(l);
    }
    return out;
  }();
  return std::find(lowered.begin(), lowered.end(), lowerName) != lowered.end() || listed(kBuildEntries, lowerName);
}
bool isGameSoundName(std::string_view name) { return listed(kGameSounds, name); }
std::span<const std::string_view> gameUnitNames() { return kGameUnits; }
std::span<const std::string_view> gameSoundNames() { return kGameSounds; }
bool isGameResourceName(std::string_view name) { return listed(kGameResources, name); }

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
