// The projectile node: its 106 keys, their details records and the value
// completions of the projectile block, as the loaded package registers them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include <re2/re2.h>

#include "host/record.h"
#include "package/records.h"
#include "support/loaded_package.h"

namespace unitpack::package {
namespace {

using testing::detailsOf;
using testing::nodeKeySet;
using testing::sharedLoad;
using testing::valueSets;

// The keys in registration order.
const std::vector<std::string> kKeys = {
    "life", "deflectionPower", "explodeOnEndOfLife", "autoTargetingOnDeadTarget", "autoTargetingOnDeadTargetRange",
    "autoTargetingOnDeadTargetLead", "unloadUpToXUnitsFromSource", "teleportSource", "spawnUnit",
    "convertHitToSourceTeam", "tags", "flameWeapon", "spawnProjectilesOnEndOfLife", "spawnProjectilesOnExplode",
    "spawnProjectilesOnCreate", "directDamage", "areaDamage", "areaRadius", "areaDamageNoFalloff",
    "areaRadiusFromEdge", "areaExpandTime", "areaHitAirAndLandAtSameTime", "areaHitUnderwaterAlways",
    "areaIgnoreUnitsCloserThan", "buildingDamageMultiplier", "shieldDamageMultiplier", "shieldDefectionMultiplier",
    "hullDamageMultiplier", "ignoreParentShootDamageMultiplier", "armourIgnoreAmount", "friendlyFire",
    "mutatorX_ifUnitWithTags", "mutatorX_ifUnitWithoutTags", "mutatorX_directDamageMultiplier",
    "mutatorX_areaDamageMultiplier", "mutatorX_changedExplodeEffect", "mutatorX_addResourcesDirectHit",
    "mutatorX_addResourcesAreaHit", "targetGround", "targetGround_includeTargetHeight", "targetGroundHeightOffset",
    "speed", "targetSpeed", "targetSpeedAcceleration", "ballistic", "ballistic_delaymove_height", "ballistic_height",
    "targetGroundSpread", "speedSpread", "instant", "instantReuseLast", "instantReuseLast_alsoChangeTurretAim",
    "instantReuseLast_keepAreaDamageList", "disableLeadTargeting", "leadTargetingSpeedCalculation",
    "initialUnguidedSpeedHeight", "initialUnguidedSpeedX", "initialUnguidedSpeedY", "gravity", "turnSpeed",
    "turnSpeedWhenNear", "wobbleAmplitude", "wobbleFrequency", "pushForce", "pushVelocity", "moveWithParent",
    "sweepOffset", "sweepSpeed", "sweepOffsetFromTargetRadius", "retargetingInFlight",
    "retargetingInFlightSearchDelay", "retargetingInFlightSearchRange", "retargetingInFlightSearchLead",
    "retargetingInFlightSearchOnlyTags", "color", "teamColorRatio", "teamColorRatio_sourceRatio", "invisible",
    "image", "shadowImage", "drawType", "drawSize", "frame", "hitSound", "explodeEffect", "explodeEffectOnShield",
    "drawUnderUnits", "effectOnCreate", "shouldRevealFog", "alwaysVisibleInFog", "nukeWeapon", "trailEffect",
    "trailEffectRate", "lightSize", "lightColor", "lightCastOnGround", "largeHitEffect", "lightingEffect",
    "laserEffect", "delayedStartTimer", "beamImage", "beamImageOffsetRate", "beamImageStart", "beamImageEnd",
    "beamImageStartRotated", "beamImageEndRotated"};

// Edit type of every key, grouped by label.
const std::map<std::string, std::vector<std::string>> kEditTypes = {
    {"int",
     {"life", "autoTargetingOnDeadTargetRange", "unloadUpToXUnitsFromSource", "directDamage", "areaDamage",
      "areaIgnoreUnitsCloserThan", "armourIgnoreAmount", "retargetingInFlightSearchRange", "drawType", "frame"}},
    {"float",
     {"deflectionPower", "autoTargetingOnDeadTargetLead", "areaRadius", "areaExpandTime", "buildingDamageMultiplier",
      "shieldDamageMultiplier", "shieldDefectionMultiplier", "hullDamageMultiplier", "mutatorX_ifUnitWithTags",
      "mutatorX_ifUnitWithoutTags", "mutatorX_directDamageMultiplier", "mutatorX_areaDamageMultiplier",
      "targetGround_includeTargetHeight", "targetGroundHeightOffset", "speed", "targetSpeed",
      "targetSpeedAcceleration", "ballistic_delaymove_height", "ballistic_height", "targetGroundSpread", "speedSpread",
      "leadTargetingSpeedCalculation", "initialUnguidedSpeedHeight", "initialUnguidedSpeedX", "initialUnguidedSpeedY",
      "gravity", "turnSpeed", "wobbleAmplitude", "wobbleFrequency", "pushForce", "pushVelocity", "sweepOffset",
      "sweepSpeed", "sweepOffsetFromTargetRadius", "retargetingInFlightSearchLead", "teamColorRatio",
      "teamColorRatio_sourceRatio", "drawSize", "trailEffectRate", "lightSize", "beamImageOffsetRate"}},
    {"bool",
     {"explodeOnEndOfLife", "autoTargetingOnDeadTarget", "teleportSource", "convertHitToSourceTeam", "flameWeapon",
      "areaDamageNoFalloff", "areaRadiusFromEdge", "areaHitAirAndLandAtSameTime", "areaHitUnderwaterAlways",
      "ignoreParentShootDamageMultiplier", "targetGround", "ballistic", "instant", "instantReuseLast",
      "instantReuseLast_alsoChangeTurretAim", "instantReuseLast_keepAreaDamageList", "disableLeadTargeting",
      "turnSpeedWhenNear", "moveWithParent", "retargetingInFlight", "invisible", "hitSound", "drawUnderUnits",
      "shouldRevealFog", "alwaysVisibleInFog", "nukeWeapon", "lightCastOnGround", "largeHitEffect", "lightingEffect",
      "laserEffect", "beamImageStartRotated", "beamImageEndRotated"}},
    {"unit types", {"spawnUnit"}},
    {"tags", {"tags"}},
    {"projectile ref", {"spawnProjectilesOnEndOfLife", "spawnProjectilesOnExplode", "spawnProjectilesOnCreate"}},
    {"bool/string", {"friendlyFire"}},
    {"effect", {"mutatorX_changedExplodeEffect"}},
    {"resource", {"mutatorX_addResourcesDirectHit", "mutatorX_addResourcesAreaHit"}},
    {"float/time", {"retargetingInFlightSearchDelay"}},
    {"tag ref", {"retargetingInFlightSearchOnlyTags"}},
    {"color", {"color", "lightColor"}},
    {"file (image)", {"image", "shadowImage", "beamImage", "beamImageStart", "beamImageEnd"}},
    {"effect ref list", {"explodeEffect", "explodeEffectOnShield", "effectOnCreate"}},
    {"bool/effect", {"trailEffect"}},
    {"time", {"delayedStartTimer"}},
};

// The keys whose completion another node's block registers.
const std::set<std::string> kServedElsewhere = {"turnSpeed", "color", "image"};
const std::set<std::string> kEnumerated = {"friendlyFire", "drawType", "trailEffect"};

host::RecordFields record(const host::Entry& e) {
  auto f = host::parseRecord(e.text);
  EXPECT_TRUE(f) << e.text;
  return f.value_or(host::RecordFields{});
}

// "label:value" split at the first colon.
std::pair<std::string, std::string> splitLine(const std::string& line) {
  auto colon = line.find(':');
  return {line.substr(0, colon), colon == std::string::npos ? "" : line.substr(colon + 1)};
}

std::map<std::string, std::vector<std::string>> detailsValues() {
  std::map<std::string, std::vector<std::string>> out;
  for (const auto* d : detailsOf(sharedLoad().registry(), "projectile")) {
    for (const auto& line : d->lines) out[d->key].push_back(splitLine(line).second);
  }
  return out;
}

std::map<std::string, std::string> titles() {
  std::map<std::string, std::string> out;
  const auto* set = nodeKeySet(sharedLoad().registry(), "projectile");
  if (!set) return out;
  for (const auto& e : set->entries) {
    auto f = record(e);
    out[f.title.value_or("")] = f.tip.value_or("");
  }
  return out;
}

// Keys whose key-line rule the projectile block registered, in order.
std::vector<std::string> keyLineRulesOfBlock() {
  static const RE2 rule(R"(\^ \*(.*) \*:\.\*)");
  std::vector<std::string> keys;
  for (const auto& s : sharedLoad().registry().nodeKeywordSets()) {
    std::string key;
    if (s.node == "projectile" && RE2::FullMatch(s.rule, rule, &key)) {
      keys.push_back(key);
      EXPECT_EQ(s.entries, std::vector<host::Entry>{" "}) << s.rule;
    }
  }
  return keys;
}

// True when some completion under "key:" holds exactly these entries.
bool hasCompletion(const std::string& key, const std::vector<host::Entry>& entries) {
  for (const auto* s : valueSets(sharedLoad().registry(), key + ":")) {
    if (s->autoPopup && s->entries == entries) return true;
  }
  return false;
}

std::vector<host::Entry> booleanPair() {
  return {valueRecord("真", "true", "true", "布尔值"), valueRecord("假", "false", "false", "布尔值")};
}

TEST(ProjectileNode, OffersItsKeysInOrderUnderTheNodeName) {
  const auto& reg = sharedLoad().registry();
  const auto* set = nodeKeySet(reg, "projectile");
  ASSERT_NE(set, nullptr);
  std::vector<std::string> offered;
  for (const auto& e : set->entries) {
    auto f = record(e);
    offered.push_back(f.title.value_or(""));
    EXPECT_EQ(f.tag, "k");
    EXPECT_EQ(f.text, f.title.value_or("") + ":");
    EXPECT_EQ(f.version, "projectile");
    EXPECT_FALSE(f.icon);
  }
  EXPECT_EQ(offered.size(), 106u);
  EXPECT_EQ(offered.front(), "life");
  EXPECT_EQ(offered.back(), "beamImageEndRotated");
  EXPECT_EQ(offered, kKeys);

  auto node = std::find_if(reg.nodes().begin(), reg.nodes().end(), [](const auto& n) { return n.name == "projectile"; });
  ASSERT_NE(node, reg.nodes().end());
  EXPECT_EQ(node->english, "projectile_.*");
  EXPECT_EQ(node->chinese, "抛射体_.*");
}

TEST(ProjectileNode, KeysKeepTheGameLettersAndMutatorsTheirCapitalX) {
  const auto& reg = sharedLoad().registry();
  std::vector<std::string> mutators;
  for (const auto& key : kKeys) {
    if (key.rfind("mutator", 0) == 0) mutators.push_back(key);
  }
  EXPECT_EQ(mutators.size(), 7u);
  const RE2 numbered("mutator[0-9].*");
  for (const auto* d : detailsOf(reg, "projectile")) EXPECT_FALSE(RE2::FullMatch(d->key, numbered)) << d->key;
  auto rules = keyLineRulesOfBlock();
  for (const auto& m : mutators) {
    EXPECT_NE(std::find(rules.begin(), rules.end(), m), rules.end()) << m;
    EXPECT_FALSE(valueSets(reg, m + ":").empty()) << m;
  }
  for (const char* odd : {"shieldDefectionMultiplier", "armourIgnoreAmount", "ballistic_delaymove_height"}) {
    EXPECT_NE(std::find(kKeys.begin(), kKeys.end(), odd), kKeys.end());
    EXPECT_EQ(titles().count(odd), 1u) << odd;
  }
}

TEST(ProjectileNode, DetailsFollowTheKeysWithFourLinesEach) {
  auto records = detailsOf(sharedLoad().registry(), "projectile");
  ASSERT_EQ(records.size(), 106u);
  auto tips = titles();
  for (size_t i = 0; i < records.size(); ++i) {
    const auto& d = *records[i];
    SCOPED_TRACE(d.key);
    EXPECT_EQ(d.key, kKeys[i]);
    EXPECT_FALSE(d.regex);
    ASSERT_EQ(d.lines.size(), 4u);
    const char* labels[] = {"英文", "中文", "提示", "编辑类型"};
    for (size_t l = 0; l < 4; ++l) EXPECT_EQ(splitLine(d.lines[l]).first, labels[l]);
    EXPECT_EQ(splitLine(d.lines[0]).second, d.key);
    EXPECT_EQ(splitLine(d.lines[1]).second, tips[d.key]) << "details title and keyword tip differ";
  }
}

TEST(ProjectileNode, TitlesThatAreFixedAndNoneSharedWithinTheNode) {
  auto tips = titles();
  const std::map<std::string, std::string> fixed = {
      {"hullDamageMultiplier", "护盾损伤乘数"},    {"shieldDamageMultiplier", "护盾伤害乘数"},
      {"shieldDefectionMultiplier", "护盾阻挡乘数"}, {"initialUnguidedSpeedX", "初非导引速度X"},
      {"initialUnguidedSpeedY", "初非导引速度Y"},  {"initialUnguidedSpeedHeight", "初始非制导垂直速度"},
      {"drawUnderUnits", "绘制与单位下"},          {"turnSpeed", "转弯速度"},
      {"mutatorX_ifUnitWithTags", "修正需要标签"}, {"targetSpeedAcceleration", "加速度"},
      {"teamColorRatio_sourceRatio", "阵营色色相比例"}, {"invisible", "隐藏"},
  };
  for (const auto& [key, title] : fixed) EXPECT_EQ(tips[key], title) << key;

  // The key translations are made from these titles, so each names one key.
  std::map<std::string, std::string> byTitle;
  for (const auto& [key, title] : tips) {
    auto [it, fresh] = byTitle.emplace(title, key);
    EXPECT_TRUE(fresh) << key << " and " << it->second << " share " << title;
  }
  // Nor may a title be a text that the translations give to another key.
  for (const char* taken : {"目标加速度", "阵营色色相比例_源比例", "不显示", "队伍色相", "图像", "速度",
                            "效果存在时间", "最大转弯速度", "移动加速度"}) {
    EXPECT_EQ(byTitle.count(taken), 0u) << taken;
  }
}

TEST(ProjectileNode, EditTypesAsGrouped) {
  auto values = detailsValues();
  size_t total = 0;
  for (const auto& [label, keys] : kEditTypes) {
    for (const auto& key : keys) {
      ASSERT_EQ(values[key].size(), 4u) << key;
      EXPECT_EQ(values[key][3], label) << key;
    }
    total += keys.size();
  }
  EXPECT_EQ(total, 106u);
}

TEST(ProjectileNode, HintsAreChineseProseAndEmptyOnlyWhereLeftOpen) {
  for (const auto& [key, lines] : detailsValues()) {
    SCOPED_TRACE(key);
    ASSERT_EQ(lines.size(), 4u);
    const std::string& hint = lines[2];
    if (key == "ignoreParentShootDamageMultiplier") {
      EXPECT_EQ(hint, "");
      continue;
    }
    EXPECT_NE(hint, lines[1]) << "hint only repeats the title";
    // At least a few Chinese characters (three bytes each, lead byte 0xE4..0xE9).
    size_t han = std::count_if(hint.begin(), hint.end(), [](char c) {
      auto b = static_cast<unsigned char>(c);
      return b >= 0xE4 && b <= 0xE9;
    });
    EXPECT_GE(han, 8u);
    size_t codePoints = std::count_if(hint.begin(), hint.end(), [](char c) { return (c & 0xC0) != 0x80; });
    EXPECT_LE(codePoints, 500u);
  }
}

TEST(ProjectileBlock, OneCompletionPerKeyInOrderLeavingThreeToOtherBlocks) {
  std::vector<std::string> expected;
  for (const auto& key : kKeys) {
    if (!kServedElsewhere.count(key)) expected.push_back(key);
  }
  auto rules = keyLineRulesOfBlock();
  EXPECT_EQ(rules.size(), 103u);
  EXPECT_EQ(rules, expected);
  // The neighbour of turnSpeed is served here.
  EXPECT_TRUE(hasCompletion("turnSpeedWhenNear", booleanPair()));
}

TEST(ProjectileBlock, BooleanKeysOfferTrueThenFalseAndAreTranslatedTogether) {
  const auto& bools = kEditTypes.at("bool");
  ASSERT_EQ(bools.size(), 32u);
  for (const auto& key : bools) EXPECT_TRUE(hasCompletion(key, booleanPair())) << key;
  // friendlyFire (bool/string) and trailEffect (bool/effect) are enumerations, not booleans.
  for (const char* key : {"friendlyFire", "trailEffect"}) EXPECT_FALSE(hasCompletion(key, booleanPair())) << key;

  const auto& translations = sharedLoad().registry().valueTranslations();
  ASSERT_FALSE(translations.empty());
  const auto& keys = translations.front().keys;
  auto at = std::search(keys.begin(), keys.end(), bools.begin(), bools.end());
  EXPECT_NE(at, keys.end()) << "the 32 boolean keys stand together in block order";
}

TEST(ProjectileBlock, TypeHintsNameTheEditType) {
  auto values = detailsValues();
  size_t hints = 0;
  for (const auto& key : kKeys) {
    if (kServedElsewhere.count(key) || kEnumerated.count(key) || values[key][3] == "bool") continue;
    SCOPED_TRACE(key);
    ++hints;
    const std::string hint = "值类型：" + values[key][3];
    EXPECT_TRUE(hasCompletion(key, {valueRecord("参数", "", hint, "提示")})) << hint;
  }
  EXPECT_EQ(hints, 68u);
  // Hints that a reader of the key list might expect otherwise.
  for (const auto& [key, hint] : std::vector<std::pair<std::string, std::string>>{
           {"life", "值类型：int"},
           {"mutatorX_ifUnitWithTags", "值类型：float"},
           {"mutatorX_ifUnitWithoutTags", "值类型：float"},
           {"targetGround_includeTargetHeight", "值类型：float"},
           {"shadowImage", "值类型：file (image)"},
           {"lightColor", "值类型：color"},
           {"delayedStartTimer", "值类型：time"},
           {"retargetingInFlightSearchDelay", "值类型：float/time"},
       }) {
    EXPECT_TRUE(hasCompletion(key, {valueRecord("参数", "", hint, "提示")})) << key;
  }
}

TEST(ProjectileBlock, EnumerationsValueForValue) {
  auto list = [](std::vector<std::pair<std::string, std::string>> rows) {
    std::vector<host::Entry> out;
    for (const auto& [value, title] : rows) out.emplace_back(valueRecord(title, value, value, "值"));
    return out;
  };
  EXPECT_TRUE(hasCompletion("friendlyFire", list({{"false", "无友伤"},
                                                  {"true", "有友伤"},
                                                  {"only-ignoreEnemy", "仅忽略敌方友伤"}})));
  EXPECT_TRUE(hasCompletion("drawType", list({{"0", "projectiles.png"},
                                              {"1", "projectiles_large.png"},
                                              {"2", "projectiles2.png"}})));
  EXPECT_TRUE(hasCompletion("trailEffect", list({{"true", "默认尾焰"}, {"effect", "自定义效果"}})));
  for (const auto& key : kEnumerated) EXPECT_EQ(valueSets(sharedLoad().registry(), key + ":").size(), 1u) << key;
}

TEST(ProjectileBlock, KeysServedElsewhereGetNoCompletionOfThisNode) {
  // Their key-line rules exist only in the nodes whose blocks serve them, while
  // the keys keep their keyword and details records here.
  auto rules = keyLineRulesOfBlock();
  auto tips = titles();
  auto values = detailsValues();
  for (const auto& key : kServedElsewhere) {
    SCOPED_TRACE(key);
    EXPECT_EQ(std::find(rules.begin(), rules.end(), key), rules.end());
    EXPECT_EQ(tips.count(key), 1u);
    EXPECT_EQ(values.count(key), 1u);
  }
}

}  // namespace
}  // namespace unitpack::package
