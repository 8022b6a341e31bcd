// The action node as the loaded package registers it, for [action_NAME] and
// [hiddenAction_NAME] alike: the 166 offered keys, the 169 details records and
// the 164 value completions of the action block.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include <re2/re2.h>

#include "support/node_checks.h"

namespace unitpack::package {
namespace {

using namespace unitpack::testing;

// clang-format off
const std::vector<std::string> kKeys = {
    "text", "textPostFix", "description", "displayType", "displayRemainingStockpile", "pos", "iconImage",
    "iconExtraImage", "iconExtraColor", "iconExtraIsVisible", "unitShownInUI", "setBuilt", "guiBuildUnit",
    "textAddUnitName", "descriptionAddFromUnit", "descriptionAddUnitStats", "unitShownInUIWithHpBar",
    "unitShownInUIWithProgressBar", "price", "isActive", "isVisible", "isLocked", "isLockedMessage", "isLockedAlt",
    "isLockedAltMessage", "isLockedAlt2", "isLockedAlt2Message", "allowMultipleInQueue", "onlyOneUnitAtATime",
    "isGuiBlinking", "alwaysSinglePress", "isAlsoViewableByAllies", "isAlsoViewableByEnemies", "extraLagHidingInUI",
    "ai_isDisabled", "ai_isHighPriority", "ai_considerSameAsBuilding", "autoTriggerOnEvent", "autoTrigger",
    "buildSpeed", "highPriorityQueue", "canPlayerCancel", "whenBuilding_cannotMove", "whenBuilding_playAnimation",
    "whenBuilding_rotateTo", "whenBuilding_rotateTo_orBackwards", "whenBuilding_rotateTo_waitTillRotated",
    "whenBuilding_temporarilyConvertTo", "whenBuilding_temporarilyConvertTo_keepFields", "whenBuilding_triggerAction",
    "whenBuilding_rotateTo_aimAtActionTarget", "whenBuilding_rotateTo_rotateTurretX", "spawnEffectsOnQueue",
    "playSoundToPlayerOnQueue", "requireConditional", "convertTo", "convertTo_keepCurrentTags",
    "convertTo_keepCurrentFields", "addEnergy", "addResources", "addResourcesScaledByAIHandicaps",
    "addResourcesWithLogic", "setResourcesWithLogic", "deleteSelf", "resetCustomTimer", "setBodyRotation",
    "setUnitStats", "resetUnitStats", "setUnitMemory", "alsoTriggerAction", "alsoQueueAction",
    "alsoTriggerOrQueueActionConditional", "playSoundAtUnit", "playSoundGlobally", "playSoundToPlayer",
    "fireTurretXAtGround", "fireTurretXAtGround_withOffset", "fireTurretXAtGround_withProjectile",
    "fireTurretXAtGround_withTarget", "fireTurretXAtGround_count", "fireTurretXAtGround_onlyOverPassableTileOf",
    "spawnUnits", "spawnEffects", "produceUnits", "offsetSelfAbsolute", "addUnitsIntoTransport",
    "deleteNumUnitsFromTransport", "deleteNumUnitsFromTransport_onlyWithTags", "startUnloadingTransport",
    "forceUnloadTransportNow", "forceUnloadTransportNow_onlyOnSlot", "clearAllWaypoints", "clearActiveWaypoint",
    "addWaypoint_type", "addWaypoint_unitType", "addWaypoint_prepend", "addWaypoint_triggerActionIfFailed",
    "addWaypoint_triggerActionIfMatched", "addWaypoint_maxTime", "addWaypoint_target_nearestUnit_tagged",
    "addWaypoint_target_nearestUnit_team", "addWaypoint_target_nearestUnit_maxRange",
    "addWaypoint_target_mapMustBeReachable", "addWaypoint_target_fromReference",
    "addWaypoint_position_offsetFromSelf", "addWaypoint_position_fromAction",
    "addWaypoint_position_randomOffsetFromSelf", "addWaypoint_position_relativeOffsetFromSelf",
    "addWaypoint_target_randomUnit_tagged", "addWaypoint_target_randomUnit_team",
    "addWaypoint_target_randomUnit_maxRange", "addAllActionCooldownsTime", "addActionCooldownTime",
    "addActionCooldownApplyToActions", "clearAllActionCooldowns", "playAnimation", "playAnimationIfNotPlaying",
    "finishPlayingLastAnimation", "stopLastAnimation", "switchToNeutralTeam", "switchToAggressiveTeam",
    "switchtoteam", "takeResources", "takeResources_includeUnitsInTransport", "takeResources_includeParent",
    "takeResources_includeReference", "takeResources_includeUnitsWithinRange",
    "takeResources_includeUnitsWithinRange_team", "takeResources_excludeUnitsWithoutTags",
    "takeResources_excludeUnitsWithTheseResources", "takeResources_excludeUnitsWithoutAllResources",
    "takeResources_triggerActionIfAnyCollected", "takeResources_triggerActionIfNoneCollected",
    "takeResources_discardCollected", "takeResources_keepResourcesOnTarget", "takeResources_maxUnits",
    "takeResources_directTransferStoppingAtZero", "takeResources_excludeUnitsWithoutCustomTarget1EqualTo",
    "takeResources_saveFirstUnitToCustomTarget1", "takeResources_saveFirstUnitToCustomTarget2",
    "convertResource_from", "convertResource_to", "convertResource_minAmount", "convertResource_maxAmount",
    "convertResource_multiplyAmountBy", "resourceAmount", "resourceAmount_setValue",
    "resourceAmount_addOtherResource", "resourceAmount_multiplyBy", "attachments_addNewUnits",
    "attachments_deleteNumUnits", "attachments_onlyOnSlots", "disconnectFromParent", "attachments_unload",
    "attachments_disconnect", "temporarilyAddTags", "temporarilyRemoveTags", "resetToDefaultTags",
    "addGlobalTeamTags", "removeGlobalTeamTags", "showMessageToPlayer", "showMessageToAllPlayers",
    "showMessageToAllEnemyPlayers", "showQuickWarLogToPlayer", "showQuickWarLogToAllPlayers", "debugMessage",
};
// clang-format on

// The three language families: each record stands right after its base key.
struct ExpressionRecord {
  // The key is an RE2 pattern, not a name written in a file, and `english` is its readable form
  // with {LANG} for the suffix. `after` names the entry of kKeys that the record follows, which
  // need not be the key it extends: text_.* follows textPostFix, not text. An empty `edit` means
  // that the edit type line is expected to be empty.
  std::string key, after, english, chinese, edit;
};
// The order of these entries does not set the order of the records; detailsKeys() places each one
// by its `after`. isLockedMessage_.* is last here, yet it comes before showMessageToPlayer_.* in
// the details, because isLockedMessage stands earlier in kKeys.
const std::vector<ExpressionRecord> kExpressionRecords = {
    {"text_.*", "textPostFix", "text_{LANG}", "文字多语言", "string"},
    {"description_.*", "description", "description_{LANG}", "描述", "string"},
    {"showMessageToPlayer_.*", "showMessageToPlayer", "showMessageToPlayer_{LANG}", "发送消息至玩家", ""},
    // Real files write isLockedMessage_zh in action sections as in canBuild sections.
    {"isLockedMessage_.*", "isLockedMessage", "isLockedMessage_{LANG}", "锁定原因多语言", "LocaleString"},
};

// Builds the expected order of the details records by walking kKeys and slipping each pattern in
// behind its `after` key. The result starts text, textPostFix, text_.*, description,
// description_.*, and has 166 + 4 = 170 entries. An `after` that is not in kKeys would drop its
// record without a word here, and the count in the details test would then be off.
std::vector<std::string> detailsKeys() {
  std::vector<std::string> out;
  for (const auto& key : kKeys) {
    out.push_back(key);
    for (const auto& r : kExpressionRecords) {
      // Equality, not a prefix test: textPostFix and textAddUnitName also begin with text, and a
      // looser match would insert a pattern several times.
      if (r.after == key) out.push_back(r.key);
    }
  }
  return out;
}

// Edit types are free text, so near-alike spellings are groups of their own: bool, boolean,
// LogicBoolean and logic boolean, or unit ref, unitref and unitRef/unitType. Merging two of them
// changes what is expected of the records. Pattern records are listed under their pattern, and the
// group with the empty name holds the nine keys whose edit type line is blank. A new key in kKeys
// needs a place here too.
const EditGroups kEditTypes = {
    {"string",
     {"text", "textPostFix", "text_.*", "description", "description_.*", "displayType", "autoTriggerOnEvent",
      // clang-format off
      "fireTurretXAtGround_onlyOverPassableTileOf", "deleteNumUnitsFromTransport_onlyWithTags",
      "addWaypoint_target_randomUnit_team", "attachments_onlyOnSlots", "showMessageToPlayer",
      "showMessageToAllPlayers", "showMessageToAllEnemyPlayers", "showQuickWarLogToPlayer",
      // clang-format on
      "showQuickWarLogToAllPlayers"}},
    {"bool",
     {"displayRemainingStockpile", "unitShownInUIWithHpBar", "unitShownInUIWithProgressBar", "allowMultipleInQueue",
      // clang-format off
      "onlyOneUnitAtATime", "alwaysSinglePress", "isAlsoViewableByAllies", "isAlsoViewableByEnemies",
      "extraLagHidingInUI", "ai_isHighPriority", "highPriorityQueue", "canPlayerCancel", "whenBuilding_cannotMove",
      "whenBuilding_rotateTo_orBackwards", "whenBuilding_rotateTo_waitTillRotated",
      "whenBuilding_rotateTo_aimAtActionTarget", "addResourcesScaledByAIHandicaps", "startUnloadingTransport",
      "forceUnloadTransportNow", "clearAllWaypoints", "clearActiveWaypoint", "addWaypoint_prepend",
      "addWaypoint_target_mapMustBeReachable", "addWaypoint_position_fromAction", "clearAllActionCooldowns",
      "playAnimationIfNotPlaying", "finishPlayingLastAnimation", "stopLastAnimation",
      "takeResources_includeUnitsInTransport", "takeResources_includeParent",
      "takeResources_excludeUnitsWithoutAllResources", "takeResources_discardCollected",
      "takeResources_keepResourcesOnTarget", "takeResources_directTransferStoppingAtZero", "disconnectFromParent",
      "attachments_unload", "attachments_disconnect", "resetToDefaultTags", "debugMessage"}},
    // clang-format on
    {"float",
     {"pos", "setBuilt", "whenBuilding_rotateTo", "addEnergy", "addWaypoint_target_nearestUnit_maxRange",
      "takeResources_includeUnitsWithinRange", "convertResource_multiplyAmountBy", "resourceAmount_setValue",
      "resourceAmount_multiplyBy"}},
    {"image", {"iconImage", "iconExtraImage"}},
    {"color", {"iconExtraColor"}},
    {"logic boolean", {"iconExtraIsVisible"}},
    {"UnitType", {"unitShownInUI"}},
    {"unit", {"guiBuildUnit", "addWaypoint_target_randomUnit_tagged", "attachments_addNewUnits"}},
    {"unitRef/unitType", {"textAddUnitName", "descriptionAddFromUnit", "descriptionAddUnitStats"}},
    {"resources", {"price", "addResources"}},
    {"LogicBoolean",
     {"isActive", "isVisible", "isLocked", "isLockedAlt", "isLockedAlt2", "isGuiBlinking", "ai_isDisabled",
      "autoTrigger", "requireConditional", "deleteSelf", "resetCustomTimer", "alsoTriggerOrQueueActionConditional"}},
    {"LocaleString", {"isLockedMessage", "isLockedMessage_.*", "isLockedAltMessage", "isLockedAlt2Message"}},
    {"building", {"ai_considerSameAsBuilding", "addWaypoint_unitType"}},
    {"time", {"buildSpeed", "addWaypoint_maxTime", "addAllActionCooldownsTime", "addActionCooldownTime"}},
    {"animation ref", {"whenBuilding_playAnimation", "playAnimation"}},
    {"unit ref",
     {"whenBuilding_temporarilyConvertTo", "convertTo", "addWaypoint_target_fromReference",
      "takeResources_includeReference"}},
    {"",
     {"whenBuilding_temporarilyConvertTo_keepFields", "convertTo_keepCurrentTags", "addResourcesWithLogic",
      "setResourcesWithLogic", "spawnUnits", "takeResources_excludeUnitsWithoutCustomTarget1EqualTo",
      "takeResources_saveFirstUnitToCustomTarget1", "takeResources_saveFirstUnitToCustomTarget2",
      "showMessageToPlayer_.*"}},
    {"action", {"whenBuilding_triggerAction"}},
    {"turret ref", {"whenBuilding_rotateTo_rotateTurretX", "fireTurretXAtGround"}},
    {"effect ref", {"spawnEffectsOnQueue", "spawnEffects"}},
    {"sound ref", {"playSoundToPlayerOnQueue", "playSoundAtUnit", "playSoundGlobally", "playSoundToPlayer"}},
    {"fields", {"convertTo_keepCurrentFields"}},
    {"dir", {"setBodyRotation"}},
    {"fields values", {"setUnitStats"}},
    {"boolean", {"resetUnitStats", "switchToNeutralTeam", "switchToAggressiveTeam"}},
    {"key value pairs", {"setUnitMemory"}},
    {"action refs",
     {"alsoTriggerAction", "alsoQueueAction", "takeResources_triggerActionIfAnyCollected",
      "takeResources_triggerActionIfNoneCollected"}},
    {"point", {"fireTurretXAtGround_withOffset", "addWaypoint_position_offsetFromSelf"}},
    {"projectile ref", {"fireTurretXAtGround_withProjectile"}},
    {"unitref", {"fireTurretXAtGround_withTarget"}},
    {"int",
     {"fireTurretXAtGround_count", "deleteNumUnitsFromTransport", "forceUnloadTransportNow_onlyOnSlot",
      "addWaypoint_target_randomUnit_maxRange", "takeResources_maxUnits", "convertResource_minAmount",
      "convertResource_maxAmount", "attachments_deleteNumUnits"}},
    {"units", {"produceUnits"}},
    {"int list", {"offsetSelfAbsolute"}},
    {"unit list", {"addUnitsIntoTransport"}},
    {"type", {"addWaypoint_type"}},
    {"actions", {"addWaypoint_triggerActionIfFailed", "addWaypoint_triggerActionIfMatched"}},
    {"tags",
     {"addWaypoint_target_nearestUnit_tagged", "takeResources_excludeUnitsWithoutTags", "temporarilyAddTags",
      "temporarilyRemoveTags", "addGlobalTeamTags", "removeGlobalTeamTags"}},
    {"relation", {"addWaypoint_target_nearestUnit_team"}},
    {"int s", {"addWaypoint_position_randomOffsetFromSelf", "addWaypoint_position_relativeOffsetFromSelf"}},
    {"action ids", {"addActionCooldownApplyToActions"}},
    {"logicnumber", {"switchtoteam"}},
    {"customPrice", {"takeResources", "takeResources_excludeUnitsWithTheseResources"}},
    {"TeamRelation", {"takeResources_includeUnitsWithinRange_team"}},
    {"customResource",
     {"convertResource_from", "convertResource_to", "resourceAmount", "resourceAmount_addOtherResource"}},
};

// Keys whose completion comes from the decal or canBuild block.
const std::set<std::string> kServedElsewhere = {"isVisible",    "isLocked",      "isLockedAlt",
                                                "isLockedAlt2", "isGuiBlinking", "isLockedMessage_.*"};

// clang-format off
const std::vector<std::string> kBooleanKeys = {
    "displayRemainingStockpile", "iconExtraIsVisible", "unitShownInUIWithHpBar", "unitShownInUIWithProgressBar",
    "isActive", "allowMultipleInQueue", "onlyOneUnitAtATime", "alwaysSinglePress", "isAlsoViewableByAllies",
    "isAlsoViewableByEnemies", "extraLagHidingInUI", "ai_isDisabled", "ai_isHighPriority", "autoTrigger",
    "highPriorityQueue", "canPlayerCancel", "whenBuilding_cannotMove", "whenBuilding_rotateTo_orBackwards",
    "whenBuilding_rotateTo_waitTillRotated", "whenBuilding_rotateTo_aimAtActionTarget", "requireConditional",
    "convertTo_keepCurrentTags", "addResourcesScaledByAIHandicaps", "deleteSelf", "resetCustomTimer",
    "resetUnitStats", "alsoTriggerOrQueueActionConditional", "startUnloadingTransport", "forceUnloadTransportNow",
    "clearAllWaypoints", "clearActiveWaypoint", "addWaypoint_prepend", "addWaypoint_target_mapMustBeReachable",
    "addWaypoint_position_fromAction", "clearAllActionCooldowns", "playAnimationIfNotPlaying",
    "finishPlayingLastAnimation", "stopLastAnimation", "switchToNeutralTeam", "switchToAggressiveTeam",
    "takeResources_includeUnitsInTransport", "takeResources_includeParent",
    "takeResources_excludeUnitsWithoutAllResources", "takeResources_discardCollected",
    "takeResources_keepResourcesOnTarget", "takeResources_directTransferStoppingAtZero", "disconnectFromParent",
    "attachments_unload", "attachments_disconnect", "resetToDefaultTags", "debugMessage",
};
// clang-format on

const std::map<std::string, std::vector<std::string>> kTypeHints = {
    {"值类型：string",
     {"text", "textPostFix", "description", "deleteNumUnitsFromTransport_onlyWithTags",
      "addWaypoint_target_randomUnit_team", "attachments_onlyOnSlots", "showMessageToPlayer", "showMessageToAllPlayers",
      "showMessageToAllEnemyPlayers", "showQuickWarLogToPlayer", "showQuickWarLogToAllPlayers"}},
    {"文字多语言", {"text_.*"}},
    {"描述多语言", {"description_.*"}},
    {"值类型：float",
     {"pos", "whenBuilding_rotateTo", "addEnergy", "addWaypoint_target_nearestUnit_maxRange",
      "takeResources_includeUnitsWithinRange", "convertResource_multiplyAmountBy", "resourceAmount_setValue",
      "resourceAmount_multiplyBy"}},
    {"值类型：image", {"iconImage", "iconExtraImage"}},
    {"值类型：color", {"iconExtraColor"}},
    {"值类型：UnitType", {"unitShownInUI"}},
    {"值：0-1", {"setBuilt"}},
    {"值类型：unit", {"guiBuildUnit", "addWaypoint_target_randomUnit_tagged", "attachments_addNewUnits"}},
    {"值类型：unitRef/unitType", {"textAddUnitName", "descriptionAddFromUnit", "descriptionAddUnitStats"}},
    {"值类型：resources", {"price", "addResources"}},
    {"值类型：LocaleString", {"isLockedMessage", "isLockedAltMessage", "isLockedAlt2Message"}},
    {"值类型：building", {"ai_considerSameAsBuilding", "addWaypoint_unitType"}},
    {"值类型：time", {"buildSpeed", "addWaypoint_maxTime", "addAllActionCooldownsTime", "addActionCooldownTime"}},
    {"值类型：animation ref", {"whenBuilding_playAnimation", "playAnimation"}},
    {"值类型：unit ref",
     {"whenBuilding_temporarilyConvertTo", "convertTo", "addWaypoint_target_fromReference",
      "takeResources_includeReference"}},
    {" ",
     {"whenBuilding_temporarilyConvertTo_keepFields", "addResourcesWithLogic", "setResourcesWithLogic", "spawnUnits",
      "takeResources_excludeUnitsWithoutCustomTarget1EqualTo", "takeResources_saveFirstUnitToCustomTarget1",
      "takeResources_saveFirstUnitToCustomTarget2"}},
    {"值类型：action", {"whenBuilding_triggerAction"}},
    {"值类型：turret ref", {"whenBuilding_rotateTo_rotateTurretX", "fireTurretXAtGround"}},
    {"值类型：effect ref", {"spawnEffectsOnQueue", "spawnEffects"}},
    {"值类型：sound ref", {"playSoundToPlayerOnQueue", "playSoundAtUnit", "playSoundGlobally", "playSoundToPlayer"}},
    {"值类型：dir", {"setBodyRotation"}},
    {"值类型：fields values", {"setUnitStats"}},
    {"值类型：key value pairs", {"setUnitMemory"}},
    {"值类型：action refs",
     {"alsoTriggerAction", "alsoQueueAction", "takeResources_triggerActionIfAnyCollected",
      "takeResources_triggerActionIfNoneCollected"}},
    {"值类型：point", {"fireTurretXAtGround_withOffset", "addWaypoint_position_offsetFromSelf"}},
    {"值类型：projectile ref", {"fireTurretXAtGround_withProjectile"}},
    {"值类型：unitref", {"fireTurretXAtGround_withTarget"}},
    {"值类型：int",
     {"fireTurretXAtGround_count", "deleteNumUnitsFromTransport", "forceUnloadTransportNow_onlyOnSlot",
      "addWaypoint_target_randomUnit_maxRange", "takeResources_maxUnits", "convertResource_minAmount",
      "convertResource_maxAmount", "attachments_deleteNumUnits"}},
    {"值类型：units", {"produceUnits"}},
    {"值类型：int list", {"offsetSelfAbsolute"}},
    {"值类型：unit list", {"addUnitsIntoTransport"}},
    {"值类型：actions", {"addWaypoint_triggerActionIfFailed", "addWaypoint_triggerActionIfMatched"}},
    {"值类型：tags",
     {"addWaypoint_target_nearestUnit_tagged", "takeResources_excludeUnitsWithoutTags", "temporarilyAddTags",
      "temporarilyRemoveTags", "addGlobalTeamTags", "removeGlobalTeamTags"}},
    {"值类型：int s", {"addWaypoint_position_randomOffsetFromSelf", "addWaypoint_position_relativeOffsetFromSelf"}},
    {"值类型：action ids", {"addActionCooldownApplyToActions"}},
    {"值类型：logicnumber", {"switchtoteam"}},
    {"值类型：customPrice", {"takeResources", "takeResources_excludeUnitsWithTheseResources"}},
    {"值类型：customResource",
     {"convertResource_from", "convertResource_to", "resourceAmount", "resourceAmount_addOtherResource"}},
};

// Pairs each value with one shared title, for a list whose values have no titles of their own. The
// pair is value first, title second, the order that the enumeration test rebuilds from the
// proposals.
Values allTitled(const std::vector<std::string>& values, const std::string& title) {
  Values out;
  for (const auto& v : values) out.emplace_back(v, title);
  return out;
}

// The value lists by key, each pair being the text inserted and then its Chinese title, in the
// order offered. Vectors compare in order, so moving a value is a change the test reports. The
// eight lists hold 8 + 14 + 9 + 8 + 12 + 5 + 6 + 1 = 63 values. The last one offers a single
// template, but it belongs here and not with the type hints because its proposal is marked 值 and
// not 提示.
const std::map<std::string, Values> kEnumerations = {
    {"displayType",
     {{"none", "正常模式（无显示）"},
      {"rally", "集结"},
      {"upgrade", "升级"},
      {"queueUnit", "单位队列"},
      {"building", "建筑"},
      {"action", "行为"},
      {"infoOnly", "仅信息"},
      {"infoOnlyNoBox", "无框信息"}}},
    {"autoTriggerOnEvent",
     {{"created", "创建"},
      {"completeAndActive", "完成且激活"},
      {"destroyed", "销毁"},
      {"killedAnyUnit", "杀死任何单位"},
      {"queuedUnitFinished", "队列中单位完成"},
      {"queueItemAdded", "队列添加项目"},
      {"queueItemCancelled", "队列项目取消"},
      {"teleported", "传送"},
      {"touchTargetSuccess", "接触目标成功"},
      {"newWaypointGivenByPlayer", "玩家指定路径"},
      {"teamChanged", "队伍变更"},
      {"transportingNewUnit", "运输新单位"},
      {"transportUnloadedOrRemovedUnit", "卸载或移除单位"},
      {"tookDamage", "受到伤害"}}},
    {"convertTo_keepCurrentFields", allTitled({"maxHp", "maxShield", "dregen", "maxEnergy", "armor", "mass",
                                               "shootDelayMultiplier", "movespeed", "maxAttackRange"},
                                              "字段")},
    {"fireTurretXAtGround_onlyOverPassableTileOf",
     {{"NONE", "无"},
      {"LAND", "陆地"},
      {"BUILDING", "建筑"},
      {"AIR", "空军"},
      {"WATER", "水"},
      {"HOVER", "两栖"},
      {"OVER_CLIFF", "跨悬崖"},
      {"OVER_CLIFF_WATER", "跨悬崖和渡水"}}},
    {"addWaypoint_type",
     {{"move", "移动"},
      {"attackMove", "移动攻击"},
      {"guard", "防守"},
      {"loadInto", "进入载具"},
      {"loadUp", "主动装载"},
      {"attack", "攻击"},
      {"reclaim", "回收"},
      {"repair", "维修"},
      {"touchTarget", "靠近目标"},
      {"build", "建造"},
      {"follow", "跟随"},
      {"setPassiveTarget", "被动"}}},
    {"addWaypoint_target_nearestUnit_team",
     {{"own", "己方"}, {"neutral", "中立"}, {"ally", "盟友"}, {"enemy", "敌人"}, {"any", "任何"}}},
    {"takeResources_includeUnitsWithinRange_team",
     {{"own", "己方"},
      {"neutral", "中立"},
      {"ally", "盟友"},
      {"enemy", "敌人"},
      {"any", "任何"},
      {"allyNotOwn", "除自己外盟友"}}},
    {"showMessageToPlayer_.*", {{"showMessageToPlayer_{LANG}", "向玩家个人发送多语言信息"}}},
};

// The action block's value completions, in call order. The block is the first
// of the value-completion module and opens with the completion of text.
std::vector<const host::GlobalKeywordSet*> actionBlock() {
  // Collects pointers to the registered sets, not copies, so a result is for use while the
  // registry's list stands unchanged. If no set has the prefix text: the result is empty, and a
  // loop over it checks nothing; the block test therefore asserts the size before it looks at any
  // set.
  std::vector<const host::GlobalKeywordSet*> out;
  const auto& sets = registry().globalKeywordSets();
  // The first match counts, since the same prefix can be registered more than once. This holds as
  // long as no set registered earlier also completes text: and so takes the place of this block's
  // opening.
  auto first = std::find_if(sets.begin(), sets.end(), [](const auto& s) { return s.prefix == "text:"; });
  // The cap ends the block, as nothing in the list itself marks where the next node's sets begin.
  // It is the 170 details records less the six in kServedElsewhere. When a completion is added or
  // removed, this number has to change along with the ones in the tests, or the block loses its
  // tail or takes in a neighbour's set.
  for (auto it = first; it != sets.end() && out.size() < 164; ++it) out.push_back(&*it);
  return out;
}

// A details record's lines by label, with the label order kept aside.
struct Lines {
  // The map loses the order of the lines, which is why the labels are also kept in a vector as
  // they come.
  std::vector<std::string> labels;
  std::map<std::string, std::string> values;
};
// Splits each line of a record into label and value, so that a test can ask for a line by its
// Chinese label. The tests read the values with at(), which throws on a label the record lacks, so
// a missing line fails the test instead of passing as an empty value.
Lines linesOf(const host::DetailsRecord& d) {
  Lines out;
  for (const auto& line : d.lines) {
    const auto [label, value] = splitLine(line);
    out.labels.push_back(label);
    // A label that came twice would keep its last value here. The details test compares the full
    // label list of each record, so a repeat shows up there.
    out.values[label] = value;
  }
  return out;
}

// Indexes the action records by key, with a language family under its pattern, such as text_.*.
// Two records with one key would collapse into the later one; the test of the record order is the
// one that sees duplicates, since it works on the list and not on this map.
std::map<std::string, const host::DetailsRecord*> detailsByKey() {
  std::map<std::string, const host::DetailsRecord*> out;
  for (const auto* d : detailsOf(registry(), "action")) out[d->key] = d;
  return out;
}

// Both kinds of section belong to the one node "action", each with an English and a Chinese header
// pattern. That is why the tests below ask for "action" alone and never repeat themselves for
// hidden actions.
TEST(ActionNode, ActionAndHiddenActionSectionsInEnglishAndChinese) {
  EXPECT_EQ(headerPatterns("action"), (Headers{{"action_.*", "行为_.*"}, {"hiddenAction_.*", "隐藏行为_.*"}}));
}

// The comparison is by position, so a key inserted in the middle of the registration must go to
// the same place in kKeys. The size is asserted first, so that a missing or extra key is reported
// as a count before the long lists are compared.
TEST(ActionKeywords, HundredSixtySixKeysInOrderEachInsertingKeyAndColon) {
  const auto keys = offeredKeys("action");
  ASSERT_EQ(keys.size(), 166u);
  EXPECT_EQ(keys, kKeys);
  EXPECT_EQ(keys.front(), "text");
  EXPECT_EQ(keys.back(), "debugMessage");
  for (const auto& r : kExpressionRecords) {
    // A pattern offered as a keyword would insert text such as text_.*: into the user's file, so
    // the four patterns must stay out of the offered keys.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), r.key), 0) << r.key << " is a details record only";
  }
  // The lower-case form of this key is the one registered.
  EXPECT_NE(std::find(keys.begin(), keys.end(), "switchtoteam"), keys.end());
  // Keys are compared with their letter case, so offering the camel-case spelling as well would be
  // a second key and not the same one.
  EXPECT_EQ(std::find(keys.begin(), keys.end(), "switchToTeam"), keys.end());
}

TEST(ActionKeywords, TellingTitlesAreExact) {
  // A sample of 12 of the 166 titles, written out in full. Two of the keys expect the same title,
  // 转换时保留字段, which the next test allows for this pair alone.
  const std::map<std::string, std::string> expected = {
      {"description", "描述"},
      {"showMessageToPlayer", "发送消息至玩家"},
      {"whenBuilding_temporarilyConvertTo_keepFields", "转换时保留字段"},
      {"convertTo_keepCurrentFields", "转换时保留字段"},
      {"addResourcesScaledByAIHandicaps", "根据AI难度添加资源。"},
      {"finishPlayingLastAnimation", "完成最会动画"},
      {"produceUnits", "生产单位"},
      // Keys whose key translation this node supplies or shares with canBuild and core.
      {"pos", "排序"},
      {"addResources", "增加资源"},
      {"isLocked", "锁定"},
      {"price", "价格"},
      {"buildSpeed", "建造速度"},
  };
  expectTitles("action", expected);
}

TEST(ActionKeywords, TitlesAreDistinctSaveTheTwoKeptFieldsKeys) {
  // None of them may take the Chinese text that the key translation gives
  // another key of this node.
  const auto titles = titlesOf("action");
  // The last argument names the one title that two keys may share, together with both keys. A new
  // title that equals an existing one needs either another wording or an entry here. The list
  // before it holds Chinese texts, not keys.
  expectTitlesStayReversible("action", {titles.begin(), titles.end()}, {"生成单位", "建造时临时转换为保留字段"},
                             {{"转换时保留字段",
                               {"convertTo_keepCurrentFields", "whenBuilding_temporarilyConvertTo_keepFields"}}});
}

TEST(ActionKeywords, OnlyTheAiHandicapTitleEndsInAFullStop) {
  // The stop is one character but several bytes in UTF-8, so the tail of the title is compared
  // over stop.size() bytes and not by its last char.
  const std::string stop = "。";
  for (const auto& [key, title] : titlesOf("action")) {
    // The length is tested first because size() is unsigned: for a title shorter than the stop,
    // the subtraction would wrap to a huge position and compare() would throw.
    const bool endsInStop =
        title.size() >= stop.size() && title.compare(title.size() - stop.size(), stop.size(), stop) == 0;
    // Comparing the two truth values checks both directions at once: the one key must have the
    // stop, and the other keys must not.
    EXPECT_EQ(endsInStop, key == "addResourcesScaledByAIHandicaps") << key;
  }
}

// The 166 offered keys and the four patterns give 170 records. The labels are checked inside the
// loop, before the count is asserted, so a malformed record is named even when the number of
// records is wrong as well.
TEST(ActionDetails, HundredSeventyRecordsOfFourLinesInKeyOrder) {
  const auto records = detailsOf(registry(), "action");
  std::vector<std::string> keys;
  for (const auto* d : records) {
    keys.push_back(d->key);
    EXPECT_EQ(labelsOf(*d), kDetailsLabels) << d->key;
  }
  ASSERT_EQ(records.size(), 170u);
  EXPECT_EQ(keys, detailsKeys());
}

// Ties the two registrations of a key together: the title shown in the keyword list and the 中文
// line of its details must be the same text, so a title has to be changed in both places. The 英文
// line repeats the key letter for letter.
TEST(ActionDetails, ChineseLineIsTheKeywordTitleAndEnglishLineTheKey) {
  const auto titles = titlesOf("action");
  const auto details = detailsByKey();
  for (const auto& key : kKeys) {
    // Asserted and not just expected, because the at() calls below would throw for a key without a
    // record.
    ASSERT_TRUE(details.count(key)) << key;
    const auto lines = linesOf(*details.at(key));
    EXPECT_EQ(lines.values.at("英文"), key);
    EXPECT_EQ(lines.values.at("中文"), titles.at(key)) << key;
    // A plain key must not be flagged as a pattern. The flag decides in the matching test below
    // which records are tried as expressions.
    EXPECT_FALSE(details.at(key)->regex) << key;
  }
}

// A family's key is a pattern that a reader should not have to decode, so its 英文 line shows
// text_{LANG} where the key is text_.*. The expected edit type can be empty, as for
// showMessageToPlayer_.*, but the hint may not be.
TEST(ActionDetails, LanguageFamiliesAreExpressionRecordsWithReadableEnglishLines) {
  const auto details = detailsByKey();
  for (const auto& r : kExpressionRecords) {
    ASSERT_TRUE(details.count(r.key)) << r.key;
    const auto* d = details.at(r.key);
    const auto lines = linesOf(*d);
    EXPECT_TRUE(d->regex) << r.key;
    EXPECT_EQ(lines.values.at("英文"), r.english);
    EXPECT_EQ(lines.values.at("中文"), r.chinese);
    EXPECT_EQ(lines.values.at("编辑类型"), r.edit);
    EXPECT_FALSE(lines.values.at("提示").empty()) << r.key;
  }
}

// Gathers all the patterns that match a written key, so the test catches a key that two records
// claim as well as one that none does. The underscore does the separating: text_en matches
// text_.*, while textPostFix and textAddUnitName begin with text but have no underscore after it.
// What follows the underscore is not checked against a list of languages.
TEST(ActionDetails, ExpressionRecordsMatchOnlyLanguageSuffixedKeys) {
  // key written in a file -> the expression record that documents it ("" for none)
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"text_en", "text_.*"},
      {"text_zh", "text_.*"},
      {"description_ru", "description_.*"},
      {"showMessageToPlayer_ja", "showMessageToPlayer_.*"},
      {"isLockedMessage_zh", "isLockedMessage_.*"},
      {"isLockedMessage", ""},
      {"text", ""},
      {"textPostFix", ""},
      {"textAddUnitName", ""},
      {"descriptionAddFromUnit", ""},
      {"descriptionAddUnitStats", ""},
      {"showMessageToAllPlayers", ""},
  };
  for (const auto& [written, expected] : cases) {
    std::vector<std::string> matches;
    for (const auto* d : detailsOf(registry(), "action")) {
      // The flag has to be tested first: a plain record's key also matches itself as an
      // expression, so text would find the record text where no match is expected. FullMatch
      // requires the whole key to fit, so a pattern cannot match only part of a longer key.
      if (d->regex && RE2::FullMatch(written, RE2(d->key))) matches.push_back(d->key);
    }
    // An empty `expected` stands for an empty list and not for a list holding an empty string,
    // hence the two branches.
    EXPECT_EQ(matches, expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected}) << written;
  }
}

// The total passed along is the number of details records, patterns included, and not the 166
// offered keys.
TEST(ActionDetails, EditTypesAsGrouped) { expectEditTypesAsGrouped("action", kEditTypes, 170); }

TEST(ActionDetails, HintsAreChineseProseAndEmptyForTheThreeCustomTargetKeys) {
  // These three keys are the exception twice over: they have neither a hint nor an edit type, and
  // the loop below checks the second part. In kEditTypes they accordingly stand in the group with
  // the empty name.
  const std::set<std::string> emptyHint = {"takeResources_excludeUnitsWithoutCustomTarget1EqualTo",
                                           "takeResources_saveFirstUnitToCustomTarget1",
                                           "takeResources_saveFirstUnitToCustomTarget2"};
  expectHints("action", {.minHan = 1, .empty = emptyHint});
  for (const auto* d : detailsOf(registry(), "action")) {
    const auto lines = linesOf(*d);
    if (emptyHint.count(d->key)) {
      EXPECT_EQ(lines.values.at("编辑类型"), "") << d->key;
    } else {
      // Chinese prose has full-width, not ASCII, commas and stops.
      EXPECT_EQ(lines.values.at("提示").find(". "), std::string::npos) << d->key;
    }
  }
}

// Completions follow the order of the details records, with the six keys of kServedElsewhere left
// out: 170 - 6 = 164. The block is checked by two routes, through blockKeys() and through the
// registered sets themselves.
TEST(ActionValues, BlockCompletesEveryRecordButSixInDetailsOrder) {
  std::vector<std::string> expected;
  for (const auto& key : detailsKeys()) {
    if (!kServedElsewhere.count(key)) expected.push_back(key);
  }
  ASSERT_EQ(expected.size(), 164u);
  EXPECT_EQ(blockKeys("action"), expected);
  const auto block = actionBlock();
  ASSERT_EQ(block.size(), 164u);
  // Indexing `expected` by the block's position is sound because both sizes were asserted to be
  // 164 above. The prefix is the key and a colon, for patterns too, so the third set is expected
  // under text_.*: and not under a key with a real language code.
  for (size_t i = 0; i < block.size(); ++i) {
    EXPECT_EQ(block[i]->prefix, expected[i] + ":");
    EXPECT_TRUE(block[i]->autoPopup) << expected[i];
  }
}

// Finds the boolean keys by what their sets propose instead of looking them up, so a key that
// gains or loses its true and false is noticed either way. kBooleanKeys must be in block order,
// since the keys are gathered in that order.
TEST(ActionValues, BooleanKeysOfferTrueThenFalse) {
  std::vector<std::string> keys;
  for (const auto* set : actionBlock()) {
    // The whole proposal list has to equal boolean(), so a set that offers a further value beside
    // the two is not counted. The last character cut from the prefix is the colon.
    if (readProposals(*set) == boolean()) keys.push_back(set->prefix->substr(0, set->prefix->size() - 1));
  }
  EXPECT_EQ(keys, kBooleanKeys);
}

// A type hint is a lone proposal titled 参数 that inserts nothing and only tells what kind of value
// belongs there. The fields of a proposal are, in order, title, inserted text, tip and version;
// the hint's wording is in the tip.
TEST(ActionValues, TypeHintsCarryTheirExactTexts) {
  std::map<std::string, std::string> hintByKey;
  for (const auto* set : actionBlock()) {
    const auto proposals = readProposals(*set);
    if (proposals.size() == 1 && std::get<0>(proposals[0]) == "参数") {
      EXPECT_EQ(std::get<1>(proposals[0]), "") << *set->prefix << " proposes no value";
      EXPECT_EQ(std::get<3>(proposals[0]), "提示");
      hintByKey[set->prefix->substr(0, set->prefix->size() - 1)] = std::get<2>(proposals[0]);
    }
  }
  size_t listed = 0;
  for (const auto& [hint, keys] : kTypeHints) {
    for (const auto& key : keys) {
      ++listed;
      // A key without a hint is replaced by a readable marker, so the failure names it and the
      // loop goes on to the remaining keys. Texts are compared exactly: the seven keys under " "
      // must have one space as their tip, not an empty string.
      EXPECT_EQ(hintByKey.count(key) ? hintByKey.at(key) : "(no type hint)", hint) << key;
    }
  }
  EXPECT_EQ(listed, 105u);
  // With the loop above, this closes the list from the other side: a hint in the block that
  // kTypeHints does not mention makes this count larger than 105. The kinds also add up, as 105
  // hints, 51 boolean keys and 8 enumerations make the 164 sets of the block.
  EXPECT_EQ(hintByKey.size(), 105u);
}

TEST(ActionValues, EnumerationsValueForValue) {
  std::map<std::string, Values> lists;
  for (const auto* set : actionBlock()) {
    const auto proposals = readProposals(*set);
    // The fourth field tells the kinds apart: 值 marks a list of values, 提示 a type hint. The first
    // proposal decides, and the check inside the loop then requires the same mark of the rest, so
    // a mixed list fails. Testing for empty first keeps proposals[0] within bounds.
    if (proposals.empty() || std::get<3>(proposals[0]) != "值") continue;
    Values values;
    for (const auto& [title, text, tip, version] : proposals) {
      EXPECT_EQ(text, tip) << *set->prefix;
      EXPECT_EQ(version, "值") << *set->prefix;
      // The proposal has its title first, while Values has the inserted text first, so the two
      // change places here to match kEnumerations.
      values.emplace_back(text, title);
    }
    lists[set->prefix->substr(0, set->prefix->size() - 1)] = values;
  }
  // Equality of the maps covers the set of keys as well as their values, so a new enumeration in
  // the block fails here until it is listed.
  EXPECT_EQ(lists, kEnumerations);
  size_t total = 0;
  for (const auto& [key, values] : lists) total += values.size();
  EXPECT_EQ(total, 63u);
}

// Checks both views of the block, the registered sets and blockKeys(). It says nothing about the
// rest of the registry, where other blocks may complete these keys.
TEST(ActionValues, KeysServedElsewhereGetNothingFromThisBlock) {
  for (const auto& key : kServedElsewhere) {
    for (const auto* set : actionBlock()) EXPECT_NE(set->prefix, key + ":");
    const auto lines = blockKeys("action");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), key), 0) << key;
  }
}

TEST(ActionValues, SharedKeysKeepThisBlocksOwnHint) {
  // The first set under these prefixes is this block's: it runs first.
  const std::map<std::string, std::string> own = {
      {"price", "值类型：resources"},
      {"addResources", "值类型：resources"},
      {"isLockedMessage", "值类型：LocaleString"},
      {"isLockedAltMessage", "值类型：LocaleString"},
      {"isLockedAlt2Message", "值类型：LocaleString"},
      {"buildSpeed", "值类型：time"},
  };
  for (const auto& [key, hint] : own) {
    // This looks through the whole registry and not just the block. A set for price: registered
    // ahead of the block would leave the tests on actionBlock() passing, since that starts at
    // text:, but it would take the front place here.
    const auto sets = valueSets(registry(), key + ":");
    // Must stop the test when nothing is found, as front() on an empty vector is undefined.
    ASSERT_FALSE(sets.empty()) << key;
    EXPECT_EQ(readProposals(*sets.front()), typeHint(hint)) << key;
  }
}

// The first value translation has to begin with this node's boolean keys in block order; further
// keys may follow them. A boolean key added to the node therefore belongs in that translation too,
// at the matching position.
TEST(ActionValues, BooleanKeysLeadTheValueTranslation) {
  const auto& translations = registry().valueTranslations();
  ASSERT_FALSE(translations.empty());
  const auto& keys = translations.front().keys;
  // Guards the next line: with fewer keys than kBooleanKeys has, the end iterator computed there
  // would lie past the end of the list.
  ASSERT_GE(keys.size(), kBooleanKeys.size());
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + kBooleanKeys.size()), kBooleanKeys);
}

}  // namespace
}  // namespace unitpack::package
