// The [turret_NAME] sections as the package registers them: the 75 keys, their
// details records and the 68 value completions of the turret block.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "support/node_checks.h"

namespace unitpack::package {
namespace {

using namespace unitpack::testing;

// The key with the trailing blank, exactly as the node writes it everywhere.
const std::string kOddShots = "barrelOffsetX_onOddShots ";

// clang-format off
const std::vector<std::string> kKeys = {
    "x", "y", "copyFrom", "projectile", "altProjectile", "altProjectileCondition", "barrelX", "barrelY",
    "barrelHeight", "size", "turnSpeed", "turnSpeedAcceleration", "turnSpeedDeceleration", "idleDir",
    "idleDirReversing", "shouldResetTurret", "idleSweepAngle", "idleSweepDelay", "idleSweepSpeed",
    "idleSweepCondition", "idleSweepAddRandomDelay", "idleSweepAddRandomAngle", "attachedTo", "slave",
    "isMainNanoTurret", "energyUsage", "resourceUsage", "delay", "linkDelayWithTurret", "warmup",
    // clang-format on
    "warmupCallDownRate",
    "warmupNoReset",
    "warmupShootDelayTransfer",
    "onShoot_freezeBodyMovementFor",
    kOddShots,
    // clang-format off
    "canShoot", "canAttackFlyingUnits", "canAttackLandUnits", "canAttackUnderwaterUnits",
    "canAttackNotTouchingWaterUnits", "canOnlyAttackUnitsWithTags", "canOnlyAttackUnitsWithoutTags",
    "canAttackCondition", "clearTurretTargetAfterFiring", "limitingRange", "limitingAngle", "limitingMinRange",
    "canAttackMaxAngle", "interceptProjectiles_withTags", "interceptProjectiles_andTargetingGroundUnderDistance",
    "interceptProjectiles_andUnderDistance", "interceptProjectiles_andOverHeight",
    "interceptProjectile_removeTargetLifeOnly", "laserDefenceEnergyUse", "aimOffsetSpread", "invisible", "image",
    "image_applyTeamColors", "image_drawOffsetX", "image_drawOffsetY", "chargeEffectImage", "warmupStartEffect",
    "shoot_sound", "shoot_sound_vol", "shoot_flame", "shoot_light", "idleSpin", "onShoot_playAnimation",
    "onShoot_triggerActions", "unloadUpToXUnitsAndGiveAttackOrder", "recoilOffset", "recoilOutTime",
    "recoilReturnTime", "showRangeUIGuide", "yAxisScaling",
};
// clang-format on

const EditGroups kEditTypes = {
    {"float",
     {"x", "y", "barrelX", "barrelY", "barrelHeight", "size", "turnSpeed", "turnSpeedAcceleration",
      // clang-format off
      "turnSpeedDeceleration", "idleDir", "idleDirReversing", "idleSweepDelay", "idleSweepSpeed",
      "idleSweepAddRandomDelay", "energyUsage", "delay", "warmup", "warmupCallDownRate", "warmupShootDelayTransfer",
      "limitingRange", "limitingAngle", "limitingMinRange", "canAttackMaxAngle", "laserDefenceEnergyUse",
      "image_drawOffsetX", "image_drawOffsetY", "shoot_sound_vol", "idleSpin", "recoilOffset", "recoilOutTime",
      // clang-format on
      "recoilReturnTime"}},
    {"turret ref", {"copyFrom", "attachedTo", "linkDelayWithTurret"}},
    {"projectile ref", {"projectile", "altProjectile"}},
    {"LogicBoolean",
     {"altProjectileCondition", "canAttackFlyingUnits", "canAttackLandUnits", "canAttackUnderwaterUnits",
      "canAttackNotTouchingWaterUnits", "canAttackCondition", "invisible"}},
    {"bool",
     {"shouldResetTurret", "slave", "isMainNanoTurret", "warmupNoReset", "onShoot_freezeBodyMovementFor", "canShoot",
      "clearTurretTargetAfterFiring", "interceptProjectile_removeTargetLifeOnly", "aimOffsetSpread",
      "image_applyTeamColors", "showRangeUIGuide"}},
    {"int",
     {"idleSweepAngle", "idleSweepAddRandomAngle", "interceptProjectiles_andTargetingGroundUnderDistance",
      "interceptProjectiles_andUnderDistance", "interceptProjectiles_andOverHeight",
      "unloadUpToXUnitsAndGiveAttackOrder"}},
    {"logic boolean", {"idleSweepCondition"}},
    {"price", {"resourceUsage"}},
    {"", {kOddShots, "yAxisScaling"}},
    {"tags", {"canOnlyAttackUnitsWithTags", "canOnlyAttackUnitsWithoutTags"}},
    {"string", {"interceptProjectiles_withTags", "shoot_sound"}},
    {"file (image)", {"image", "chargeEffectImage"}},
    {"effects", {"warmupStartEffect", "shoot_flame"}},
    {"color", {"shoot_light"}},
    {"animation ref", {"onShoot_playAnimation"}},
    {"action refs", {"onShoot_triggerActions"}},
};

// Keys whose completion another block registers.
const std::set<std::string> kServedElsewhere = {
    "x", "y", "canOnlyAttackUnitsWithTags", "canOnlyAttackUnitsWithoutTags", "invisible", "image", "showRangeUIGuide",
};

// clang-format off
const std::vector<std::string> kBooleanKeys = {
    "altProjectileCondition", "shouldResetTurret", "idleSweepCondition", "slave", "isMainNanoTurret",
    "warmupNoReset", "onShoot_freezeBodyMovementFor", "canShoot", "canAttackFlyingUnits", "canAttackLandUnits",
    "canAttackUnderwaterUnits", "canAttackNotTouchingWaterUnits", "canAttackCondition",
    "clearTurretTargetAfterFiring", "interceptProjectile_removeTargetLifeOnly", "image_applyTeamColors",
};
// clang-format on

// The game's built-in sounds, in its own spelling (buiding_explode); attack is none of them.
// clang-format off
const std::vector<std::string> kShootSounds = {
    "move", "click", "missile_fire", "missile_hit", "unit_explode", "buiding_explode", "tank_firing",
    "cannon_firing", "gun_fire", "lighting_burst", "plasma_fire", "plasma_fire2", "firing3", "firing4",
    "large_gun_fire1", "large_gun_fire2", "bug_die", "bug_attack", "interface_error", "nuke_explode", "nuke_launch",
    "laser_deflect", "laser_deflect2",
};
// clang-format on

TEST(TurretNode, TurretSectionsInEnglishAndChinese) {
  // A single pair, English and Chinese, is the full list of header forms for this node.
  EXPECT_EQ(headerPatterns("turret"), (Headers{{"turret_.*", "炮塔_.*"}}));
}

TEST(TurretKeywords, SeventyFiveKeysInOrderEachInsertingKeyAndColon) {
  const auto* set = nodeKeySet(registry(), "turret");
  ASSERT_TRUE(set);
  // The count is fixed before the order is compared, so a lost or added key is reported as a plain
  // number first.
  ASSERT_EQ(set->entries.size(), 75u);
  const auto keys = offeredKeys("turret");
  EXPECT_EQ(keys, kKeys);
  EXPECT_EQ(keys.front(), "x");
  EXPECT_EQ(keys.back(), "yAxisScaling");
}

TEST(TurretKeywords, OddShotsKeyKeepsItsTrailingBlankInTheInsertedText) {
  const auto* set = nodeKeySet(registry(), "turret");
  ASSERT_TRUE(set);
  // Entry 34 is read next, which needs at least 35 entries. The key is the 35th in kKeys, so a key
  // inserted before it moves this index.
  ASSERT_GT(set->entries.size(), 34u);
  // The blank stands twice in the entry, once in the title and once in the inserted text, where it
  // comes before the colon. An entry that had been trimmed in only one of the two places would
  // still fail.
  EXPECT_EQ(set->entries[34].text,
            "{'tag':'k','title':'barrelOffsetX_onOddShots ','tip':'奇数发炮弹x偏移','text':'barrelOffsetX_onOddShots "
            ":','version':'turret'}");
}

TEST(TurretKeywords, TellingTitlesAreExact) {
  // Only titles that are easily confused with another key or another node are pinned here; the
  // uniqueness of the rest is the business of the next test. turnSpeed, for one, reads 炮塔转速 here,
  // while the projectile node titles the same key 转弯速度.
  const std::map<std::string, std::string> expected = {
      {"x", "x"},
      {"y", "y"},
      {"barrelX", "炮弹x"},
      {"barrelY", "炮弹y"},
      {"turnSpeed", "炮塔转速"},
      {"invisible", "隐藏炮塔图像"},
      {"yAxisScaling", "Y轴缩放比例"},
      // The titles that the key translation table replaces for this node.
      {"size", "炮塔大小"},
      {"recoilOutTime", "后坐力速度"},
      {"recoilReturnTime", "后坐力恢复"},
      // Shared with [attack], titled alike in both.
      {"canAttackFlyingUnits", "可攻击空中单位"},
      {"canAttackLandUnits", "可攻击表面单位"},
      {"canAttackUnderwaterUnits", "可攻击水下单位"},
      {"canAttackNotTouchingWaterUnits", "可以攻击非接触水单位"},
      {"canOnlyAttackUnitsWithTags", "只攻击带特定标签单位"},
      {"canOnlyAttackUnitsWithoutTags", "不攻击带特定标签单位"},
      {"aimOffsetSpread", "瞄准偏移"},
      {"showRangeUIGuide", "显示范围UI"},
  };
  // Compares the pinned titles with those the package has registered for this node.
  expectTitles("turret", expected);
}

// The key translations are made from the titles, so no two keys of the node
// share one, and none takes a Chinese text that the translation table fixes
// for a different key.
TEST(TurretKeywords, TitlesStayReversible) {
  // clang-format off
  const std::set<std::string> fixedForOtherKeys = {
      "X", "Y", "炮塔_大小", "后坐力速度时间", "后坐力恢复时间", "炮塔转动速度", "转弯速度", "不显示", "隐藏", "图像",
      "主体图像", "图层", "顺序", "阴影_图像", "图像阴影", "阵营色色调", "炮塔图像比例", "调整炮塔图像比例至",
      "灰尘_效果", "旋转速率", "旋转速度", "移动加速度", "移动减速度", "最大转弯速度", "加速度", "减速度",
      "目标加速度", "检索X偏移", "检索Y偏移", "(效果)存在时间", "高度_速度", "纳米建造速度", "生成单位",
      "可攻击", "可以攻击", "高度",
  };
  // clang-format on
  expectTitlesStayReversible("turret", rowTitles(turretVocabulary()), fixedForOtherKeys);
}

TEST(TurretDetails, OneFourLineRecordPerKeyWithTitleHintAndEditType) {
  ASSERT_EQ(detailsOf(registry(), "turret").size(), 75u);
  const auto editOf = editTypeOf(kEditTypes);
  // The groups must name as many keys as the node has before they are used as the measure. Without
  // this, a key forgotten in kEditTypes would surface only as a puzzling difference in one record.
  ASSERT_EQ(editOf.size(), 75u);
  expectDetails("turret", kKeys, editOf);
  // Empty options: no key is named as an exception to the hint rules, unlike the projectile and
  // placementRule nodes.
  expectHints("turret", {});
}

TEST(TurretDetails, OddShotsRecordIsKeyedWithTheBlankAndHasAnEmptyEditType) {
  for (const auto* d : detailsOf(registry(), "turret")) {
    // Searches by the name without its blank, on purpose. A record whose blank had been trimmed is
    // still found this way and then fails the exact comparison below, which says more than a
    // record that is merely missing.
    if (d->key.rfind("barrelOffsetX_onOddShots", 0) != 0) continue;
    EXPECT_EQ(d->key, kOddShots);
    ASSERT_EQ(d->lines.size(), 4u);
    // The first line repeats the key after its label, and the blank at the end belongs to the key.
    EXPECT_EQ(d->lines[0], "英文:barrelOffsetX_onOddShots ");
    // The label stays even though nothing follows it. This matches the group with the empty name
    // in kEditTypes.
    EXPECT_EQ(d->lines[3], "编辑类型:");
    // The first record found settles the test; the failure after the loop is reached only if there
    // was none.
    return;
  }
  ADD_FAILURE() << "no details record for the odd-shots key";
}

TEST(TurretValues, SixtyEightCompletionsInKeyOrderLeavingOutTheSharedSeven) {
  // 75 keys less the seven of kServedElsewhere leave 68, in the order of kKeys. The size is
  // asserted first, so a mistyped name in kServedElsewhere, which would remove nothing, is noticed
  // before the lists are compared.
  const auto expected = keysBut(kKeys, kServedElsewhere);
  ASSERT_EQ(expected.size(), 68u);
  EXPECT_EQ(blockKeys("turret"), expected);
}

TEST(TurretValues, EachKeyGetsItsCompletion) {
  // The table is built in layers, and the order of the steps matters. Booleans and plain type
  // hints come first, then single keys overwrite what the edit type gave them, and last the keys
  // of other blocks are removed. Entries that a later step replaces are therefore no mistake.
  std::map<std::string, Proposals> expected;
  for (const auto& k : kBooleanKeys) expected[k] = boolean();
  // bool, LogicBoolean, logic boolean and the empty label are missing from this list. Their keys
  // are set by kBooleanKeys or one by one below, because the label alone does not decide what they
  // propose.
  for (const char* edit : {"turret ref", "projectile ref", "float", "int", "price", "tags", "file (image)", "effects",
                           "color", "animation ref", "action refs", "string"}) {
    for (const auto& k : kEditTypes.at(edit)) expected[k] = typeHint(std::string("值类型：") + edit);
  }
  // A key with an empty edit type has no label to build a hint from, so this key and yAxisScaling
  // share a fixed text.
  expected[kOddShots] = typeHint("值类型：暂未明确");
  expected["yAxisScaling"] = typeHint("值类型：暂未明确");
  // Labelled bool in its details record, yet this block gives it a hint and no true and false. It
  // is therefore absent from kBooleanKeys.
  expected["aimOffsetSpread"] = typeHint("值类型：bool");
  // Replaces the hint 值类型：string that the loop above gave it; shoot_flame on the next line loses
  // 值类型：effects in the same way. The titles of these proposals are the values themselves.
  expected["shoot_sound"] = sameTitled(kShootSounds);
  expected["shoot_flame"] = sameTitled({"small", "large", "smoke", "shockwave"});
  // Must come after the layers above, since x, y, image and the two tag keys were put in by their
  // edit types. Erasing a key that was not put in, such as invisible, does nothing.
  for (const auto& k : kServedElsewhere) expected.erase(k);
  // The sum is 16 booleans, 50 hints and 2 lists. A key that falls through the layers, for example
  // after a change of its label, lowers it.
  ASSERT_EQ(expected.size(), 68u);
  for (const auto& [key, proposals] : expected) expectOffered(key, proposals);
}

TEST(TurretValues, OddShotsPrefixIsTheInsertedTextWithItsBlank) {
  // The key is passed with its blank, as the keyword inserts it, and must lead to exactly one set.
  auto sets = proposalsAfter(kOddShots);
  EXPECT_EQ(sets, (std::vector<Proposals>{typeHint("值类型：暂未明确")}));
  // The trimmed name must lead to nothing. A rule registered without the blank would not fit the
  // text that the keyword inserts.
  EXPECT_TRUE(proposalsAfter("barrelOffsetX_onOddShots").empty());
  auto keys = blockKeys("turret");
  EXPECT_NE(std::find(keys.begin(), keys.end(), kOddShots), keys.end());
}

TEST(TurretValues, BlockCountsMatchTheTable) {
  const auto n = countValueKinds(turretVocabulary());
  // 16 booleans, 50 hints and 2 lists make the 68 rules of the block, and the 7 keys served
  // elsewhere bring the total to 75. The 27 list values are the 23 sounds of shoot_sound and the 4
  // flames of shoot_flame. These numbers come from the vocabulary table, not from the loaded
  // registry.
  EXPECT_EQ(std::make_tuple(n.bools, n.hints, n.lists, n.listValues, n.elsewhere),
            std::make_tuple(16u, 50u, 2u, 27u, 7u));
}

// aimOffsetSpread and idleDir are completed by two of these nodes' blocks, each
// with its own wording; both sets stand under the one prefix.
TEST(TurretValues, KeysCompletedAlsoByTheAttackAndAttachmentBlocks) {
  auto aim = proposalsAfter("aimOffsetSpread");
  // The vector fixes both the number and the order of the sets: the boolean proposals first, then
  // the hint of the turret block. A third block serving this key would fail here.
  EXPECT_EQ(aim, (std::vector<Proposals>{boolean(), typeHint("值类型：bool")}));
  auto idle = proposalsAfter("idleDir");
  // The same order again: int is the other block's wording, and float, the edit type in the turret
  // table, comes second.
  EXPECT_EQ(idle, (std::vector<Proposals>{typeHint("值类型：int"), typeHint("值类型：float")}));
}

TEST(TurretValues, BooleanKeysCloseTheValueTranslationList) {
  const auto& translations = registry().valueTranslations();
  // There is one translation list for the whole package, so the turret keys share it with the
  // boolean keys of other nodes.
  ASSERT_EQ(translations.size(), 1u);
  const auto& keys = translations[0].keys;
  // Without this the step back from the end below could pass the beginning of the list, which is
  // undefined.
  ASSERT_GE(keys.size(), kBooleanKeys.size());
  // Takes as many keys from the end as kBooleanKeys has and compares them in order. A block that
  // adds boolean keys after the turret's would shift this tail and fail the test. The cast turns
  // the unsigned size into the signed distance that iterator arithmetic works with.
  EXPECT_EQ(std::vector<std::string>(keys.end() - static_cast<long>(kBooleanKeys.size()), keys.end()), kBooleanKeys);
}

}  // namespace
}  // namespace unitpack::package
