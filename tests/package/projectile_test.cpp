// The projectile node: its 106 keys, their details records and the value
// completions of the projectile block, as the loaded package registers them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include <re2/re2.h>

#include "support/node_checks.h"

namespace unitpack::package {
namespace {

using namespace unitpack::testing;

// The keys in registration order.
// clang-format off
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
// clang-format on

// Edit type of every key, grouped by label.
const EditGroups kEditTypes = {
    {"int",
     {"life", "autoTargetingOnDeadTargetRange", "unloadUpToXUnitsFromSource", "directDamage", "areaDamage",
      "areaIgnoreUnitsCloserThan", "armourIgnoreAmount", "retargetingInFlightSearchRange", "drawType", "frame"}},
    {"float",
     {"deflectionPower", "autoTargetingOnDeadTargetLead", "areaRadius", "areaExpandTime", "buildingDamageMultiplier",
      // clang-format off
      "shieldDamageMultiplier", "shieldDefectionMultiplier", "hullDamageMultiplier", "mutatorX_ifUnitWithTags",
      "mutatorX_ifUnitWithoutTags", "mutatorX_directDamageMultiplier", "mutatorX_areaDamageMultiplier",
      "targetGround_includeTargetHeight", "targetGroundHeightOffset", "speed", "targetSpeed",
      "targetSpeedAcceleration", "ballistic_delaymove_height", "ballistic_height", "targetGroundSpread", "speedSpread",
      "leadTargetingSpeedCalculation", "initialUnguidedSpeedHeight", "initialUnguidedSpeedX", "initialUnguidedSpeedY",
      "gravity", "turnSpeed", "wobbleAmplitude", "wobbleFrequency", "pushForce", "pushVelocity", "sweepOffset",
      "sweepSpeed", "sweepOffsetFromTargetRadius", "retargetingInFlightSearchLead", "teamColorRatio",
      "teamColorRatio_sourceRatio", "drawSize", "trailEffectRate", "lightSize", "beamImageOffsetRate"}},
    // clang-format on
    {"bool",
     {"explodeOnEndOfLife", "autoTargetingOnDeadTarget", "teleportSource", "convertHitToSourceTeam", "flameWeapon",
      // clang-format off
      "areaDamageNoFalloff", "areaRadiusFromEdge", "areaHitAirAndLandAtSameTime", "areaHitUnderwaterAlways",
      "ignoreParentShootDamageMultiplier", "targetGround", "ballistic", "instant", "instantReuseLast",
      "instantReuseLast_alsoChangeTurretAim", "instantReuseLast_keepAreaDamageList", "disableLeadTargeting",
      "turnSpeedWhenNear", "moveWithParent", "retargetingInFlight", "invisible", "hitSound", "drawUnderUnits",
      "shouldRevealFog", "alwaysVisibleInFog", "nukeWeapon", "lightCastOnGround", "largeHitEffect", "lightingEffect",
      "laserEffect", "beamImageStartRotated", "beamImageEndRotated"}},
    // clang-format on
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
// Keys that propose a list of values instead of a type hint. drawType has to be named here because
// its edit type is plain int: without this entry the hint test below would expect 值类型：int for it.
const std::set<std::string> kEnumerated = {"friendlyFire", "drawType", "trailEffect"};

TEST(ProjectileNode, OffersItsKeysInOrderUnderTheNodeName) {
  const auto offered = offeredKeys("projectile");
  // The count and both ends are checked before the full comparison, so a key that was dropped or
  // appended shows up as a short message ahead of the long list difference. The order matters too,
  // since the last check compares two sequences and not two sets.
  EXPECT_EQ(offered.size(), 106u);
  EXPECT_EQ(offered.front(), "life");
  EXPECT_EQ(offered.back(), "beamImageEndRotated");
  EXPECT_EQ(offered, kKeys);

  // One pair of patterns, English first and Chinese second. The whole list is compared, so a
  // second header form for this node would fail as well.
  EXPECT_EQ(headerPatterns("projectile"), (Headers{{"projectile_.*", "抛射体_.*"}}));
}

TEST(ProjectileNode, KeysKeepTheGameLettersAndMutatorsTheirCapitalX) {
  const auto& reg = registry();
  // Collected from kKeys and not written out again, so a new mutator key joins the checks below by
  // itself and only the count of 7 has to follow.
  std::vector<std::string> mutators;
  for (const auto& key : kKeys) {
    // rfind with position 0 can match only at the start of the key, which makes it a prefix test.
    if (key.rfind("mutator", 0) == 0) mutators.push_back(key);
  }
  EXPECT_EQ(mutators.size(), 7u);
  // A key such as mutator1_directDamageMultiplier would match this pattern, while
  // mutatorX_directDamageMultiplier does not, because X is no digit. The records must hold the
  // literal X form and no numbered copies of it.
  const RE2 numbered("mutator[0-9].*");
  for (const auto* d : detailsOf(reg, "projectile")) EXPECT_FALSE(RE2::FullMatch(d->key, numbered)) << d->key;
  auto rules = blockKeys("projectile");
  for (const auto& m : mutators) {
    // The rule must belong to this node's block. The next check asks the whole registry for the
    // same key, with the colon added because completions are registered under the key as it stands
    // in a file, colon included.
    EXPECT_NE(std::find(rules.begin(), rules.end(), m), rules.end()) << m;
    EXPECT_FALSE(valueSets(reg, m + ":").empty()) << m;
  }
  // These spellings look like slips but are the keys themselves, so a tidied form would be a
  // different key. They are looked up in kKeys and in the package separately: if somebody
  // corrected both alike, the other comparisons in this file would still agree with each other and
  // only this loop would fail.
  for (const char* odd : {"shieldDefectionMultiplier", "armourIgnoreAmount", "ballistic_delaymove_height"}) {
    EXPECT_NE(std::find(kKeys.begin(), kKeys.end(), odd), kKeys.end());
    EXPECT_EQ(titlesOf("projectile").count(odd), 1u) << odd;
  }
}

TEST(ProjectileNode, DetailsFollowTheKeysWithFourLinesEach) {
  // The Chinese line of each record is the keyword's title.
  ASSERT_EQ(detailsOf(registry(), "projectile").size(), 106u);
  // editTypeOf turns the groups around, from label to keys into key to label, so that each record
  // can be compared in key order with the label its key is grouped under.
  expectDetails("projectile", kKeys, editTypeOf(kEditTypes));
}

TEST(ProjectileNode, TitlesThatAreFixedAndNoneSharedWithinTheNode) {
  // The titles are kept in a variable because they are needed again below as a plain set for the
  // reversibility check, after the fixed ones have been compared.
  auto tips = titlesOf("projectile");
  // Titles that lie close together are pinned word for word. hullDamageMultiplier and
  // shieldDamageMultiplier differ only in 损伤 against 伤害, so a swap is easily overlooked.
  // targetSpeedAcceleration has to stay 加速度, because the longer 目标加速度 is among the texts reserved
  // for other keys further down.
  const std::map<std::string, std::string> fixed = {
      {"hullDamageMultiplier", "护盾损伤乘数"},
      {"shieldDamageMultiplier", "护盾伤害乘数"},
      {"shieldDefectionMultiplier", "护盾阻挡乘数"},
      {"initialUnguidedSpeedX", "初非导引速度X"},
      {"initialUnguidedSpeedY", "初非导引速度Y"},
      {"initialUnguidedSpeedHeight", "初始非制导垂直速度"},
      {"drawUnderUnits", "绘制与单位下"},
      {"turnSpeed", "转弯速度"},
      {"mutatorX_ifUnitWithTags", "修正需要标签"},
      {"targetSpeedAcceleration", "加速度"},
      {"teamColorRatio_sourceRatio", "阵营色色相比例"},
      {"invisible", "隐藏"},
  };
  expectTitles("projectile", fixed);

  // The key translations are made from these titles, so each names one key.
  // Nor may a title be a text that the translations give to another key.
  expectTitlesStayReversible("projectile", {tips.begin(), tips.end()},
                             {"目标加速度", "阵营色色相比例_源比例", "不显示", "队伍色相", "图像", "速度",
                              "效果存在时间", "最大转弯速度", "移动加速度"});
}

TEST(ProjectileNode, EditTypesAsGrouped) {
  // The edit type is read from index 3 elsewhere in this file, so the four-line shape is a
  // condition for those tests and not just a matter of layout.
  for (const auto& [key, lines] : detailsValues("projectile")) EXPECT_EQ(lines.size(), 4u) << key;
  // The total of 106 ties the groups to the key list: a key added to kKeys but to no group, or the
  // other way round, is noticed here.
  expectEditTypesAsGrouped("projectile", kEditTypes, 106);
}

TEST(ProjectileNode, HintsAreChineseProseAndEmptyOnlyWhereLeftOpen) {
  // ASSERT and not EXPECT, so the hint check below runs only on records that have their full four
  // lines.
  for (const auto& [key, lines] : detailsValues("projectile")) ASSERT_EQ(lines.size(), 4u) << key;
  // At least a few Chinese characters (three bytes each, lead byte 0xE4..0xE9).
  expectHints("projectile", {.minHan = 8, .empty = {"ignoreParentShootDamageMultiplier"}});
}

TEST(ProjectileBlock, OneCompletionPerKeyInOrderLeavingThreeToOtherBlocks) {
  auto rules = blockKeys("projectile");
  // 106 keys less the three in kServedElsewhere leave 103. The comparison after it also fixes the
  // order, since keysBut keeps the order of kKeys while it drops those three.
  EXPECT_EQ(rules.size(), 103u);
  EXPECT_EQ(rules, keysBut(kKeys, kServedElsewhere));
  // The neighbour of turnSpeed is served here.
  EXPECT_TRUE(offers("turnSpeedWhenNear", boolean()));
}

TEST(ProjectileBlock, BooleanKeysOfferTrueThenFalseAndAreTranslatedTogether) {
  // The order inside this group matters: it is searched for further down as one unbroken run, so a
  // new boolean key must be inserted at its place in block order and not simply appended.
  const auto& bools = kEditTypes.at("bool");
  ASSERT_EQ(bools.size(), 32u);
  for (const auto& key : bools) EXPECT_TRUE(offers(key, boolean())) << key;
  // friendlyFire (bool/string) and trailEffect (bool/effect) are enumerations, not booleans.
  for (const char* key : {"friendlyFire", "trailEffect"}) EXPECT_FALSE(offers(key, boolean())) << key;

  const auto& translations = registry().valueTranslations();
  // Guards the call to front() below, which is undefined on an empty list.
  ASSERT_FALSE(translations.empty());
  const auto& keys = translations.front().keys;
  // std::search looks for the 32 keys as one contiguous run and returns the end iterator if there
  // is none. Keys of other nodes may stand before or after the run, but a foreign key in the
  // middle, a missing one or a changed order makes it fail.
  auto at = std::search(keys.begin(), keys.end(), bools.begin(), bools.end());
  EXPECT_NE(at, keys.end()) << "the 32 boolean keys stand together in block order";
}

TEST(ProjectileBlock, TypeHintsNameTheEditType) {
  auto values = detailsValues("projectile");
  // Counts the keys that really reach the check, so that a skip condition which grows too wide
  // cannot make the loop pass by checking little or nothing.
  size_t hints = 0;
  for (const auto& key : kKeys) {
    // Three kinds of key carry no type hint of this block: those served by another block, those
    // with listed values and the booleans. The groups do not overlap, so 106 - 3 - 3 - 32 leaves
    // the 68 expected after the loop.
    if (kServedElsewhere.count(key) || kEnumerated.count(key) || values[key][3] == "bool") continue;
    SCOPED_TRACE(key);
    ++hints;
    // The hint is built from the label in the record and not from kEditTypes. This ties the two
    // registrations together: life has the label int in its record and must therefore propose
    // 值类型：int.
    const std::string hint = "值类型：" + values[key][3];
    EXPECT_TRUE(offers(key, typeHint(hint))) << hint;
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
    // Written out in full, because the loop above takes the label from the package itself and
    // would accept a wrong label as long as the record and the completion agreed on it.
    EXPECT_TRUE(offers(key, typeHint(hint))) << key;
  }
}

TEST(ProjectileBlock, EnumerationsValueForValue) {
  // The values are listed in the order in which they are proposed. Here false comes before true,
  // unlike the plain booleans, which is one more reason why this key cannot be compared with
  // boolean().
  EXPECT_TRUE(
      offers("friendlyFire", list({{"false", "无友伤"}, {"true", "有友伤"}, {"only-ignoreEnemy", "仅忽略敌方友伤"}})));
  // The inserted value is the number, and the title shows the image sheet that the number selects.
  EXPECT_TRUE(
      offers("drawType", list({{"0", "projectiles.png"}, {"1", "projectiles_large.png"}, {"2", "projectiles2.png"}})));
  EXPECT_TRUE(offers("trailEffect", list({{"true", "默认尾焰"}, {"effect", "自定义效果"}})));
  // Exactly one set under each prefix means that no other block adds proposals of its own for
  // these keys.
  for (const auto& key : kEnumerated) EXPECT_EQ(valueSets(registry(), key + ":").size(), 1u) << key;
}

TEST(ProjectileBlock, KeysServedElsewhereGetNoCompletionOfThisNode) {
  // Their key-line rules exist only in the nodes whose blocks serve them, while
  // the keys keep their keyword and details records here.
  auto rules = blockKeys("projectile");
  auto tips = titlesOf("projectile");
  auto values = detailsValues("projectile");
  // Each key must be absent from the block rules and yet present in both the titles and the
  // details. Dropping the key altogether would satisfy the first check, so the other two are
  // needed to tell a key served elsewhere from a lost one.
  for (const auto& key : kServedElsewhere) {
    SCOPED_TRACE(key);
    EXPECT_EQ(std::find(rules.begin(), rules.end(), key), rules.end());
    EXPECT_EQ(tips.count(key), 1u);
    EXPECT_EQ(values.count(key), 1u);
  }
}

}  // namespace
}  // namespace unitpack::package
