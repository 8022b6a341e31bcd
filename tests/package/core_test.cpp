// The core node: its 155 offered keys, its 157 details records and the 156
// value completions of the core block, as the loaded package registers them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include <re2/re2.h>

#include "support/node_checks.h"

namespace unitpack::package {
namespace {

using namespace unitpack::testing;

// The offered keys in registration order.
// clang-format off
const std::vector<std::string> kKeys = {
    "name", "altNames", "class", "strictLevel", "price", "mass", "techLevel", "buildSpeed", "radius", "isBio",
    "isBug", "isBuilder", "streamingCost", "switchPriceWithStreamingCost", "maxHp", "selfRegenRate", "maxShield",
    "startShieldAtZero", "shieldRegen", "energyMax", "energyRegen", "energyRegenWhenRecharging",
    "energyStartingPercentage", "energyNeedsToRechargeToFull", "energyDisplayName", "armour",
    "armourMinDamageToKeep", "borrowResourcesWhileAlive", "generation_resources", "generation_active",
    "generation_credits", "generation_delay", "showInEditor", "displayText", "displayDescription",
    "displayLocaleKey", "displayRadius", "uiTargetRadius", "shieldRenderRadius", "shieldDisplayOnlyDeflection",
    "shieldDeflectionDisplayRate", "showOnMinimap", "showOnMinimapToEnemies",
    "showActionsWithMixedSelectionIfOtherUnitsHaveTag", "isBuilding", "footprint", "constructionFootprint",
    "displayFootprint", "buildingSelectionOffset", "buildingToFootprintOffsetX", "buildingToFootprintOffsetY",
    "placeOnlyOnResPool", "selfBuildRate", "ignoreInUnitCapCalculation", "copyFrom", "dont_load",
    "overrideAndReplace", "onNewMapSpawn", "globalScale", "isLocked", "isLockedIfGameModeNoNuke", "experimental",
    "stayNeutral", "createNeutral", "createOnAggressiveTeam", "tags", "defineUnitMemory", "fogOfWarSightRange",
    "fogOfWarSightRangeWhileNotBuilt", "softCollisionOnAll", "disableAllUnitCollisions", "isUnrepairableUnit",
    "isUnselectable", "isUnselectableAsTarget", "isPickableStartingUnit", "startFallingWhenStartingUnit",
    "soundOnAttackOrder", "soundOnMoveOrder", "soundOnNewSelection", "canNotBeDirectlyAttacked", "canNotBeDamaged",
    "canNotBeGivenOrdersByPlayer", "canOnlyBeAttackedByUnitsWithTags", "transportSlotsNeeded",
    "maxTransportingUnits", "transportUnitsRequireTag", "transportUnitsRequireMovementType",
    "transportUnitsBlockAirAndWaterUnits", "transportUnitsKeepBuiltUnits", "transportUnitsCanUnloadUnits",
    "transportUnitsAddUnloadOption", "transportUnitsUnloadDelayBetweenEachUnit", "transportUnitsKillOnDeath",
    "transportUnitsHealBy", "transportUnitsBlockOtherTransports", "whileNeutralTransportAnyTeam",
    "whileNeutralConvertToTransportedTeam", "convertToNeutralIfNotTransporting",
    "transportUnitsOnTeamChangeKeepCurrentTeam", "transportUnitsEachUnitAlwaysUsesSingleSlot",
    "transportUnitsKeepWaypoints", "resourceRate", "similarResourcesHaveTag", "resourceMaxConcurrentReclaimingThis",
    "reclaimPrice", "canReclaimResources", "canReclaimResourcesNextSearchRange", "canReclaimResourcesOnlyWithTags",
    "canRepairBuildings", "canRepairUnits", "autoRepair", "canReclaimUnitsOnlyWithTags",
    "canRepairUnitsOnlyWithTags", "nanoRange", "nanoRepairSpeed", "nanoBuildSpeed", "nanoRangeForRepairIsMelee",
    "nanoRangeForReclaimIsMelee", "nanoRangeForRepair", "nanoRangeForReclaim", "nanoFactorySpeed",
    "extraBuildRangeWhenBuildingThis", "builtFrom_#_name", "builtFrom_#_pos", "builtFrom_#_forceNano",
    "builtFrom_#_isLocked", "builtFrom_#_isLockedMessage", "exit_x", "exit_y", "exit_dirOffset",
    "exit_heightOffset", "exit_moveAwayAmount", "exitHeightIgnoreParent", "dieOnConstruct", "dieOnZeroEnergy",
    "numBitsOnDeath", "nukeOnDeath", "nukeOnDeathRange", "nukeOnDeathDamage", "nukeOnDeathDisableWhenNoNuke",
    "fireTurretXAtSelfOnDeath", "explodeOnDeath", "explodeOnDeathGroundCollision", "effectOnDeath",
    "effectOnDeathGroundCollision", "unitsSpawnedOnDeath", "unitsSpawnedOnDeath_setToTeamOfLastAttacker",
    "hideScorchMark", "soundOnDeath", "explodeTypeOnDeath", "effectOnDeathIfUnbuilt", "disableDeathOnZeroHp",
    "autoTriggerCooldownTime", "autoTriggerCooldownTime_allowDangerousHighCPU", "autoTriggerCheckRate"};
// clang-format on

// The regular-expression details records and the English line each shows.
const std::map<std::string, std::string> kExpressionRecords = {
    {"displayText_.*", "displayText_{LANG}"},
    {"displayDescription_.*", "displayDescription_{LANG}"},
    {"builtFrom_.*_name", "builtFrom_#_name"},
    {"builtFrom_.*_pos", "builtFrom_#_pos"},
    {"builtFrom_.*_forceNano", "builtFrom_#_forceNano"},
    {"builtFrom_.*_isLocked", "builtFrom_#_isLocked"},
    {"builtFrom_.*_isLockedMessage", "builtFrom_#_isLockedMessage"},
};

// The details keys in order: the offered keys, a language record after each of
// displayText and displayDescription, the builtFrom_#_ keys by their expressions.
std::vector<std::string> detailsKeys() {
  // Turns the 155 offered keys into the 157 expected records: the five `builtFrom_#_` keys are
  // replaced one for one, and the two display keys each gain a language record. Deriving the list
  // from `kKeys` keeps both orders in step, so a new key is entered once.
  std::vector<std::string> out;
  for (const auto& key : kKeys) {
    // rfind with position 0 can only match at the start, which makes this a prefix test.
    if (key.rfind("builtFrom_#_", 0) == 0) {
      // The prefix `builtFrom_#_` is 12 characters long, so `builtFrom_#_pos` leaves `pos` and
      // becomes `builtFrom_.*_pos`. A change to the prefix needs a new number here.
      out.push_back("builtFrom_.*_" + key.substr(12));
      // Skips the push below, so the form with the hash does not enter the list beside its
      // expression.
      continue;
    }
    out.push_back(key);
    // The language record has to follow its plain key directly: `displayText` is followed by
    // `displayText_.*`.
    if (key == "displayText" || key == "displayDescription") out.push_back(key + "_.*");
  }
  return out;
}

// Edit type of every details record, grouped by label.
const EditGroups kEditTypes = {
    {"string",
     {"name", "class", "energyDisplayName", "displayText_.*", "displayDescription_.*", "displayLocaleKey",
      "onNewMapSpawn"}},
    {"string(s)",
     {"altNames", "overrideAndReplace", "tags", "transportUnitsRequireTag", "similarResourcesHaveTag",
      "canReclaimResourcesOnlyWithTags", "builtFrom_.*_name", "unitsSpawnedOnDeath", "soundOnDeath"}},
    {"float",
     {"strictLevel", "selfRegenRate", "shieldRegen", "energyMax", "energyRegen", "energyRegenWhenRecharging",
      // clang-format off
      "energyStartingPercentage", "energyNeedsToRechargeToFull", "shieldDeflectionDisplayRate",
      "buildingToFootprintOffsetX", "buildingToFootprintOffsetY", "selfBuildRate", "globalScale",
      "transportUnitsUnloadDelayBetweenEachUnit", "transportUnitsHealBy", "resourceRate", "nanoRepairSpeed",
      "nanoBuildSpeed", "nanoFactorySpeed", "builtFrom_.*_pos", "exit_x", "exit_y", "exit_dirOffset",
      "exit_heightOffset", "exit_moveAwayAmount", "nukeOnDeathRange", "nukeOnDeathDamage"}},
    // clang-format on
    {"int(price)", {"price", "streamingCost"}},
    {"int",
     {"mass", "techLevel", "radius", "maxHp", "maxShield", "armour", "armourMinDamageToKeep", "generation_credits",
      // clang-format off
      "generation_delay", "displayRadius", "uiTargetRadius", "shieldRenderRadius", "buildingSelectionOffset",
      "fogOfWarSightRange", "fogOfWarSightRangeWhileNotBuilt", "softCollisionOnAll", "transportSlotsNeeded",
      "maxTransportingUnits", "resourceMaxConcurrentReclaimingThis", "reclaimPrice",
      "canReclaimResourcesNextSearchRange", "nanoRange", "nanoRangeForRepair", "nanoRangeForReclaim",
      "extraBuildRangeWhenBuildingThis", "numBitsOnDeath"}},
    // clang-format on
    {"float / s", {"buildSpeed"}},
    {"bool",
     {"isBio",
      "isBug",
      "isBuilder",
      "switchPriceWithStreamingCost",
      "startShieldAtZero",
      "showInEditor",
      "shieldDisplayOnlyDeflection",
      "showOnMinimap",
      "showOnMinimapToEnemies",
      "isBuilding",
      "placeOnlyOnResPool",
      "ignoreInUnitCapCalculation",
      "dont_load",
      "isLocked",
      "isLockedIfGameModeNoNuke",
      "experimental",
      "stayNeutral",
      "createNeutral",
      "createOnAggressiveTeam",
      "disableAllUnitCollisions",
      "isUnrepairableUnit",
      "isUnselectable",
      "isUnselectableAsTarget",
      "isPickableStartingUnit",
      "startFallingWhenStartingUnit",
      "canNotBeDirectlyAttacked",
      "canNotBeDamaged",
      "canNotBeGivenOrdersByPlayer",
      "transportUnitsBlockAirAndWaterUnits",
      "transportUnitsBlockOtherTransports",
      "whileNeutralTransportAnyTeam",
      "whileNeutralConvertToTransportedTeam",
      "convertToNeutralIfNotTransporting",
      "transportUnitsOnTeamChangeKeepCurrentTeam",
      "transportUnitsEachUnitAlwaysUsesSingleSlot",
      "transportUnitsKeepWaypoints",
      "canReclaimResources",
      "canRepairBuildings",
      "canRepairUnits",
      "autoRepair",
      "nanoRangeForRepairIsMelee",
      "nanoRangeForReclaimIsMelee",
      "builtFrom_.*_forceNano",
      "exitHeightIgnoreParent",
      "dieOnConstruct",
      "dieOnZeroEnergy",
      "nukeOnDeath",
      "nukeOnDeathDisableWhenNoNuke",
      "explodeOnDeath",
      "unitsSpawnedOnDeath_setToTeamOfLastAttacker",
      "hideScorchMark",
      "disableDeathOnZeroHp",
      "autoTriggerCooldownTime_allowDangerousHighCPU"}},
    {"price", {"borrowResourcesWhileAlive", "generation_resources"}},
    {"logicBoolean", {"generation_active"}},
    {"LocaleString", {"displayText", "displayDescription", "builtFrom_.*_isLockedMessage"}},
    {"tags",
     {"showActionsWithMixedSelectionIfOtherUnitsHaveTag", "canReclaimUnitsOnlyWithTags", "canRepairUnitsOnlyWithTags"}},
    {"ints", {"footprint", "constructionFootprint", "displayFootprint"}},
    {"file(s) (ini)", {"copyFrom"}},
    {"", {"defineUnitMemory"}},
    {"sound(s)", {"soundOnAttackOrder", "soundOnMoveOrder", "soundOnNewSelection"}},
    {"strings(s)", {"canOnlyBeAttackedByUnitsWithTags"}},
    {"movementTypes", {"transportUnitsRequireMovementType"}},
    {"LogicBoolean",
     {"transportUnitsKeepBuiltUnits", "transportUnitsCanUnloadUnits", "transportUnitsAddUnloadOption",
      "transportUnitsKillOnDeath", "builtFrom_.*_isLocked"}},
    {"turret ref", {"fireTurretXAtSelfOnDeath"}},
    {"boolean", {"explodeOnDeathGroundCollision"}},
    {"effect(s) ref", {"effectOnDeath", "effectOnDeathGroundCollision", "effectOnDeathIfUnbuilt"}},
    {"preset effects", {"explodeTypeOnDeath"}},
    {"time (seconds)", {"autoTriggerCooldownTime"}},
    {"enum", {"autoTriggerCheckRate"}},
};

// The value completions that the core block itself registered, key by key.
// The block's calls are one contiguous run of global keyword sets whose
// prefixes follow its key-line rules; other blocks registering the same
// prefix elsewhere are not taken in.
std::map<std::string, const host::GlobalKeywordSet*> completionsOfBlock() {
  // The map holds pointers to the registered sets and not copies. It sorts by key, so registration
  // order is lost; callers that need block order walk blockKeys("core") and look up each key here.
  std::map<std::string, const host::GlobalKeywordSet*> out;
  const auto keys = blockKeys("core");
  const auto& sets = registry().globalKeywordSets();
  // Without keys a run would match trivially at the first position, and with fewer sets than keys
  // no run can fit. Both cases return an empty map without reporting a failure, so the test that
  // expects 156 completions has to notice them.
  if (keys.empty() || sets.size() < keys.size()) return out;
  // Tries each position where a whole run still fits. With 200 sets and 156 keys, for example,
  // `start` goes from 0 to 44.
  for (size_t start = 0; start + keys.size() <= sets.size(); ++start) {
    bool run = true;
    // A set matches when its prefix is the key plus a colon, as in `mass:` for `mass`. The `run`
    // condition ends the comparison at the first mismatch.
    for (size_t i = 0; i < keys.size() && run; ++i) run = sets[start + i].prefix == keys[i] + ":";
    if (!run) continue;
    // Filled only once the whole run has matched, so the map never holds part of a block. The
    // first matching run wins.
    for (size_t i = 0; i < keys.size(); ++i) out[keys[i]] = &sets[start + i];
    return out;
  }
  ADD_FAILURE() << "no contiguous run of the core block's completions";
  return out;
}

TEST(CoreNode, OffersItsKeysInOrderUnderTheLiteralNodeName) {
  const auto offered = offeredKeys("core");
  // The number guards the table as well: the comparison with `kKeys` below would still pass if a
  // key were removed from both the package and the table.
  EXPECT_EQ(offered.size(), 155u);
  EXPECT_EQ(offered.front(), "name");
  EXPECT_EQ(offered.back(), "autoTriggerCheckRate");
  EXPECT_EQ(offered, kKeys);
  // The game's spelling, not the action node's armor; no language records offered.
  EXPECT_EQ(std::count(offered.begin(), offered.end(), "armour"), 1);
  // `offered` is compared in full above; this line and the next name two specific mistakes, so
  // that a failure says which one was made.
  EXPECT_EQ(std::count(offered.begin(), offered.end(), "armor"), 0);
  EXPECT_EQ(std::count(offered.begin(), offered.end(), "displayText_.*"), 0);

  // Both patterns are plain words, so they carry no name suffix such as the `attachment_.*`
  // sections allow.
  EXPECT_EQ(headerPatterns("core"), (Headers{{"core", "核心"}}));
}

TEST(CoreNode, BuiltFromKeysInsertTheirHashForTheUserToReplace) {
  std::vector<std::string> texts;
  // Selects the records whose title contains a hash and collects what they insert. Title and text
  // are optional; a missing title counts as empty and is passed over, and a missing text enters as
  // an empty string and fails the comparison.
  for (const auto& f : keywordRecords("core")) {
    if (f.title.value_or("").find('#') != std::string::npos) texts.push_back(f.text.value_or(""));
  }
  // The inserted text keeps the hash and ends in a colon. The expression form `builtFrom_.*_`
  // belongs to the details records and must not be inserted.
  EXPECT_EQ(texts, (std::vector<std::string>{"builtFrom_#_name:", "builtFrom_#_pos:", "builtFrom_#_forceNano:",
                                             "builtFrom_#_isLocked:", "builtFrom_#_isLockedMessage:"}));
}

TEST(CoreNode, DetailsFollowTheKeysWithSevenExpressionRecords) {
  auto records = detailsOf(registry(), "core");
  const auto expected = detailsKeys();
  // Both lengths are asserted before the loop, since it uses one index for the records and the
  // expected keys.
  ASSERT_EQ(records.size(), 157u);
  ASSERT_EQ(expected.size(), 157u);
  size_t expressions = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    const auto& d = *records[i];
    SCOPED_TRACE(d.key);
    EXPECT_EQ(d.key, expected[i]);
    auto expression = kExpressionRecords.find(d.key);
    // The flag must agree with the table in both directions: set for the seven listed expressions
    // and clear for the other records.
    EXPECT_EQ(d.regex, expression != kExpressionRecords.end());
    // The first four lines are read by position below, so a shorter record ends the test here.
    ASSERT_GE(d.lines.size(), 4u);
    auto labels = labelsOf(d);
    // Cuts the labels to the four common ones, because the `name` record has two more lines that
    // would spoil the comparison.
    labels.resize(4);
    EXPECT_EQ(labels, kDetailsLabels);
    // splitLine separates the label from the text; `second` is the text, which for the first line
    // is the English form of the key.
    const std::string english = splitLine(d.lines[0]).second;
    if (d.regex) {
      ++expressions;
      // For an expression the English line shows a readable form: the record `builtFrom_.*_pos`
      // shows `builtFrom_#_pos`.
      EXPECT_EQ(english, expression->second);
      // The expression stands for every numbered or language form of the key.
      std::string example = english;
      // Builds a key as a user would write it: `builtFrom_#_pos` becomes `builtFrom_3_pos`, and
      // `displayText_{LANG}` becomes `displayText_ru` through the next line. The braces are
      // escaped there because they have a meaning of their own in an expression.
      RE2::GlobalReplace(&example, RE2("#"), "3");
      RE2::GlobalReplace(&example, RE2("\\{LANG\\}"), "ru");
      EXPECT_TRUE(RE2::FullMatch(example, RE2(d.key))) << example;
    } else {
      EXPECT_EQ(english, d.key);
    }
    EXPECT_EQ(d.lines.size(), d.key == "name" ? 6u : 4u);
  }
  // Five `builtFrom_` expressions and two language expressions make seven.
  EXPECT_EQ(expressions, 7u);
  // builtFrom_2_pos is documented by builtFrom_.*_pos and no other record.
  size_t matching = 0;
  for (const auto* d : records) {
    // Tests the flag first, so plain keys are not read as expressions. FullMatch also keeps an
    // expression from matching on just part of the key.
    if (d->regex && RE2::FullMatch("builtFrom_2_pos", RE2(d->key))) ++matching;
  }
  EXPECT_EQ(matching, 1u);
}

TEST(CoreNode, NameRecordCarriesTwoFurtherLines) {
  auto records = detailsOf(registry(), "core");
  ASSERT_FALSE(records.empty());
  // `name` is the first key of `kKeys`, and records follow that order, so its record is the front
  // one.
  const auto& name = *records.front();
  ASSERT_EQ(name.key, "name");
  ASSERT_EQ(name.lines.size(), 6u);
  // The fifth and sixth lines follow the four labelled ones, which makes their indexes 4 and 5.
  EXPECT_EQ(name.lines[4], "int:0");
  auto [label, anchor] = splitLine(name.lines[5]);
  EXPECT_EQ(label, "超链接测试");
  // An anchor with an unquoted target and a link text; records are joined
  // without escaping, so no quote may appear.
  EXPECT_TRUE(RE2::FullMatch(anchor, RE2("<a href=[^ '\"<>]+>[^<]+</a>"))) << anchor;
}

TEST(CoreNode, TitlesThatAreFixedAndOtherwiseOneKeyEach) {
  // `tips` maps an offered key to its title, while `values` maps a details key to the texts of its
  // lines. In `values`, index 1 is the title and index 3 the edit type.
  auto tips = titlesOf("core");
  auto values = detailsValues("core");
  // Titles fixed word for word. `buildSpeed` and `nanoBuildSpeed` share one on purpose, and that
  // pair is passed as the permitted exception to the reversibility check at the end of this test.
  const std::map<std::string, std::string> fixed = {
      {"buildSpeed", "建造速度"},
      {"nanoBuildSpeed", "建造速度"},
      {"builtFrom_#_name", "从此单位建造"},
      {"builtFrom_#_isLocked", "从此单位建造条件"},
  };
  expectTitles("core", fixed);
  EXPECT_EQ(values["displayText_.*"][1], "界面显示文本多语言");
  EXPECT_EQ(values["displayDescription_.*"][1], "界面显示描述_其它语言");

  // The keyword tip and the details title are one text; builtFrom_#_ keys
  // share theirs with the expression record that documents them.
  for (const auto& key : kKeys) {
    // Offered keys and details keys differ only for the `builtFrom_#_` group, so those are
    // rewritten as in detailsKeys(): `builtFrom_#_name` looks up `builtFrom_.*_name`.
    std::string details = key.rfind("builtFrom_#_", 0) == 0 ? "builtFrom_.*_" + key.substr(12) : key;
    // Stops before the next line, where operator[] would add an empty entry for a missing key and
    // index 1 would lie outside it.
    ASSERT_EQ(values.count(details), 1u) << key;
    EXPECT_EQ(values[details][1], tips[key]) << key;
  }

  // The key translations come from these titles, so apart from the pair above
  // each title names one key, and none is a text the translations give to
  // another key.
  expectTitlesStayReversible("core", {tips.begin(), tips.end()},
                             {"纳米建造速度", "界面显示文本语言_.*", "界面显示描述语言_.*", "从_.*_单位建造", "图像",
                              "修正需要标签", "显示名称", "目标加速度", "移动加速度", "@储存_.*", "@复制数据自"},
                             {{"建造速度", {"buildSpeed", "nanoBuildSpeed"}}});
}

// 157 is the number of details records, so the groups are keyed by the expression forms, such as
// `builtFrom_.*_pos`, and not by the offered ones. A new record needs an entry in its group and a
// higher number here.
TEST(CoreNode, EditTypesAsGrouped) { expectEditTypesAsGrouped("core", kEditTypes, 157); }

TEST(CoreNode, HintsAreChineseProseNeverEmpty) {
  // Only `minHan` is set; the other options keep their defaults.
  expectHints("core", {.minHan = 4});
  // A few hints that must carry the facts a modder looks them up for.
  expectHintsMention("core", {
                                 {"copyFrom", {"dont_load", "ROOT:"}},
                                 {"footprint", {"左", "上", "右", "下", "0,0,0,0"}},
                                 {"fogOfWarSightRange", {"15"}},
                                 {"nanoRange", {"85"}},
                                 {"exit_moveAwayAmount", {"70"}},
                                 {"buildSpeed", {"秒", "60"}},
                                 {"canRepairUnits", {"isBuilder"}},
                                 {"displayText_.*", {"zh", "en", "ru", "ja"}},
                                 {"energyDisplayName", {"没有任何效果"}},
                                 {"armour", {"armor"}},
                             });
  // The closed sets name every value, in English as written.
  expectHintsMention("core", {{"onNewMapSpawn", {"emptyOrOccupiedResourcePools_asNeutral"}},
                              {"explodeTypeOnDeath", {"buildingNoShockwaveOrSmoke"}},
                              {"autoTriggerCheckRate", {"every8Frames"}}});
}

TEST(CoreBlock, OneCompletionPerDetailsRecordButIsLocked) {
  std::vector<std::string> expected;
  for (const auto& key : detailsKeys()) {
    // Drops the plain key alone. `builtFrom_.*_isLocked` is a different string and keeps its
    // completion, so 157 records leave 156.
    if (key != "isLocked") expected.push_back(key);
  }
  auto rules = blockKeys("core");
  EXPECT_EQ(rules.size(), 156u);
  // Compares order as well as content; completionsOfBlock() depends on it, because it looks for
  // the sets in the order of these rules.
  EXPECT_EQ(rules, expected);
  // A map of 156 entries shows that the run was found and that no key occurs twice in it, since a
  // repeated key would collapse into one entry.
  EXPECT_EQ(completionsOfBlock().size(), 156u);
  // Each completion opens by itself once the key and its colon are typed.
  for (const auto& [key, set] : completionsOfBlock()) EXPECT_TRUE(set->autoPopup) << key;
}

TEST(CoreBlock, HelpersAsCountedAndBooleansTranslatedInBlockOrder) {
  size_t bools = 0, hints = 0, lists = 0;
  std::vector<std::string> boolKeys;
  auto completions = completionsOfBlock();
  // Walks the block's own key order, because iterating over the map would give alphabetical order
  // and `boolKeys` would no longer match the translation list.
  for (const auto& key : blockKeys("core")) {
    const auto& entries = completions[key]->entries;
    const auto proposals = readProposals(*completions[key]);
    // The boolean set is recognised by its exact entries. Of the rest, a set with a single entry
    // marked `提示` in its fourth field is a hint, and what remains counts as a list.
    if (entries == entriesOf(boolean())) {
      ++bools;
      boolKeys.push_back(key);
    } else if (entries.size() == 1 && std::get<3>(proposals.at(0)) == "提示") {
      ++hints;
    } else {
      ++lists;
    }
  }
  // The three kinds add up to the block: 57 + 95 + 4 = 156.
  EXPECT_EQ(bools, 57u);
  EXPECT_EQ(hints, 95u);
  EXPECT_EQ(lists, 4u);
  ASSERT_FALSE(boolKeys.empty());
  EXPECT_EQ(boolKeys.front(), "isBio");
  EXPECT_EQ(boolKeys.back(), "autoTriggerCooldownTime_allowDangerousHighCPU");

  // The boolean keys of every edit-type spelling, less isLocked and the two
  // builtFrom expressions.
  auto values = detailsValues("core");
  // Builds the same list a second way, from the edit types in the details records. The four
  // spellings cover 60 records; leaving out `isLocked`, which has no completion here, and the two
  // `builtFrom` expressions, which get type hints, gives 57.
  std::vector<std::string> boolean;
  for (const auto& key : detailsKeys()) {
    const std::string& edit = values[key][3];
    if ((edit == "bool" || edit == "boolean" || edit == "logicBoolean" || edit == "LogicBoolean") &&
        key != "isLocked" && key != "builtFrom_.*_forceNano" && key != "builtFrom_.*_isLocked") {
      boolean.push_back(key);
    }
  }
  EXPECT_EQ(boolKeys, boolean);

  const auto& translations = registry().valueTranslations();
  // front() needs at least one translation list.
  ASSERT_FALSE(translations.empty());
  const auto& keys = translations.front().keys;
  EXPECT_NE(std::search(keys.begin(), keys.end(), boolKeys.begin(), boolKeys.end()), keys.end())
      << "the 57 boolean keys of core stand together in block order";
}

TEST(CoreBlock, TypeHintsAsWritten) {
  auto completions = completionsOfBlock();
  auto values = detailsValues("core");
  // These three have type hints too, but they are left out of the general rule and checked by the
  // explicit rows further down.
  const std::set<std::string> special = {"defineUnitMemory", "builtFrom_.*_forceNano", "builtFrom_.*_isLocked"};
  // The four keys with a list of values, whose entries are checked in the test on enumerations.
  const std::set<std::string> notHinted = {"techLevel", "onNewMapSpawn", "explodeTypeOnDeath", "autoTriggerCheckRate"};
  size_t plain = 0;
  for (const auto& [key, set] : completions) {
    // What passes this filter must follow the plain rule. Of the 156 completions, 57 booleans, 4
    // lists and the 3 special keys drop out, which leaves 92.
    if (special.count(key) || notHinted.count(key) || set->entries == entriesOf(boolean())) continue;
    ++plain;
    // The hint is the prefix `值类型：` followed by the edit type of the same key, so `mass` with the
    // type `int` gets `值类型：int`. Both sides come from the registry, so this proves that they
    // agree, not that the type is the intended one; the literal rows below pin that for selected
    // keys.
    EXPECT_EQ(set->entries, entriesOf(typeHint("值类型：" + values[key][3]))) << key;
  }
  EXPECT_EQ(plain, 92u);
  // Hints that differ from the plain edit-type rule or that a reader might get wrong.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"defineUnitMemory", "值类型：未明确"},
      {"builtFrom_.*_forceNano", "值类型：bool"},
      {"builtFrom_.*_isLocked", "值类型：LogicBoolean"},
      {"displayText_.*", "值类型：string"},
      {"displayDescription_.*", "值类型：string"},
      {"buildSpeed", "值类型：float / s"},
      {"copyFrom", "值类型：file(s) (ini)"},
      {"canOnlyBeAttackedByUnitsWithTags", "值类型：strings(s)"},
      {"price", "值类型：int(price)"},
      {"name", "值类型：string"},
      {"builtFrom_.*_isLockedMessage", "值类型：LocaleString"},
  };
  for (const auto& [key, hint] : rows) {
    // Looking up a missing key with operator[] would insert a null pointer, which the next line
    // would dereference, so presence is asserted first.
    ASSERT_EQ(completions.count(key), 1u) << key;
    EXPECT_EQ(completions[key]->entries, entriesOf(typeHint(hint))) << key;
  }
  // A trigger prefix made from an expression keeps its characters as they are.
  EXPECT_EQ(completions["builtFrom_.*_name"]->prefix, "builtFrom_.*_name:");
}

TEST(CoreBlock, EnumerationsValueForValue) {
  auto completions = completionsOfBlock();
  // Each pair is the value as written and its title. The order counts, since the entries are
  // compared as a sequence.
  const std::vector<std::pair<std::string, Values>> rows = {
      {"techLevel", {{"1", "等级1"}, {"2", "等级2"}, {"3", "等级3"}}},
      {"onNewMapSpawn",
       {{"emptyResourcePools_asNeutral", "空资源池且中立"},
        {"emptyOrOccupiedResourcePools_asNeutral", "空或占用资源池且中立"},
        {"mapCenter_asNeutral", "地图中心且中立"},
        {"mapCenter_eachActiveTeam", "地图中心给各玩家"},
        {"spawnPoint_eachActiveTeam", "玩家初始位置给各玩家"}}},
      {"explodeTypeOnDeath",
       {{"verysmall", "非常小"},
        {"small", "很小"},
        {"normal", "正常"},
        {"large", "大"},
        {"largeUnit", "大单位"},
        {"building", "建筑物"},
        {"buildingNoShockwaveOrSmoke", "没有冲击波和烟雾的建筑物"},
        {"verylargeBuilding", "非常大建筑"}}},
      {"autoTriggerCheckRate", {{"everyFrame", "每帧"}, {"every4Frames", "每4帧"}, {"every8Frames", "每8帧"}}},
  };
  // Adds up the values of the four lists, 3 + 5 + 8 + 3 = 19, so a value removed from both the
  // package and this table is still noticed.
  size_t values = 0;
  for (const auto& [key, entries] : rows) {
    ASSERT_EQ(completions.count(key), 1u) << key;
    EXPECT_EQ(completions[key]->entries, entriesOf(list(entries))) << key;
    values += entries.size();
  }
  EXPECT_EQ(values, 19u);
}

TEST(CoreBlock, IsLockedKeepsItsRecordsButNoCompletionOfThisBlock) {
  auto rules = blockKeys("core");
  EXPECT_EQ(std::find(rules.begin(), rules.end(), "isLocked"), rules.end());
  // Concerns the core block alone: the canBuild test expects a boolean completion for `isLocked`
  // from its own block, so the key is not without one.
  EXPECT_EQ(completionsOfBlock().count("isLocked"), 0u);
  EXPECT_EQ(titlesOf("core").count("isLocked"), 1u);
  auto values = detailsValues("core");
  // Asserted before the lookup, because index 3 on a freshly inserted empty entry would be out of
  // range.
  ASSERT_EQ(values.count("isLocked"), 1u);
  EXPECT_EQ(values["isLocked"][3], "bool");
}

}  // namespace
}  // namespace unitpack::package
