// The [attack] section as the package registers it: its 26 keys with their
// titles, details records and the 22 value completions of the attack block.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "support/node_checks.h"

namespace unitpack::package {
namespace {

using namespace unitpack::testing;

// Each pair is the value written in the section and the title shown for it. The `list` row of the
// table below names no values itself, so they are passed to the checks separately.
const Values kMovements = {{"normal", "普通"}, {"bomber", "轰炸机"}, {"moveaway", "后退"}, {"strafing", "扫射"}};

// The last column splits the 26 keys into 11 `bool`, 10 type hints, 1 `list` and 4 `none`. An edit
// type does not settle the completion: the four LogicBoolean keys here are `none` because this
// block registers nothing for them.
const std::vector<ExpectedKey> kRows = {
    {"maxAttackRange", "攻击距离", "float", "值类型：float"},
    {"canAttack", "可以攻击", "bool", "bool"},
    {"canAttackFlyingUnits", "可攻击空中单位", "LogicBoolean", "none"},
    {"canAttackLandUnits", "可攻击表面单位", "LogicBoolean", "none"},
    {"canAttackUnderwaterUnits", "可攻击水下单位", "LogicBoolean", "none"},
    {"canAttackNotTouchingWaterUnits", "可以攻击非接触水单位", "LogicBoolean", "none"},
    {"canOnlyAttackUnitsWithTags", "只攻击带特定标签单位", "tags", "值类型：tags"},
    {"canOnlyAttackUnitsWithoutTags", "不攻击带特定标签单位", "tags", "值类型：tags"},
    {"setMainTurretAs", "设置主炮塔", "turret ref", "值类型：turret ref"},
    {"turretMultiTargeting", "每个炮塔向不同目标射击", "bool", "bool"},
    {"isMelee", "近战", "bool", "bool"},
    {"meleeEngangementDistance", "近战索敌距离", "int", "值类型：int"},
    {"turretRotateWithBody", "炮塔随主体旋转", "bool", "bool"},
    {"attackMovement", "攻击移动类型", "string", "list"},
    {"dieOnAttack", "自杀攻击", "bool", "bool"},
    {"removeOnAttack", "移除攻击", "bool", "bool"},
    {"isFixedFiring", "固定射击", "bool", "bool"},
    {"aimOffsetSpread", "瞄准偏移", "bool", "bool"},
    {"stopTargetingAfterFiring", "自动停火", "bool", "bool"},
    {"disablePassiveTargeting", "不能主动攻击", "bool", "bool"},
    {"showRangeUIGuide", "显示范围UI", "bool", "bool"},
    {"shootDelayMultiplier", "开火间隔乘数", "float", "值类型：float"},
    {"shootDamageMultiplier", "开火伤害乘数", "float", "值类型：float"},
    {"turretSize", "炮塔大小", "float", "值类型：float"},
    {"turretTurnSpeed", "炮塔转速", "float", "值类型：float"},
    {"shootDelay", "攻击间隔", "float", "值类型：float"},
};

TEST(AttackNode, TheOneAttackSectionInEnglishAndChinese) {
  EXPECT_EQ(headerPatterns("attack"), (Headers{{"attack", "攻击"}}));
}

TEST(AttackKeywords, TwentySixKeysInOrderWithTheirTitles) {
  ASSERT_EQ(kRows.size(), 26u);
  expectKeywords("attack", kRows);
}

TEST(AttackKeywords, TitlesOnlySharedWhereTheGameKeysAreAlike) {
  // turretSize and turretTurnSpeed carry the titles of the turret keys they
  // stand in for; every other title names one key only.
  expectTitlesStayReversible("attack", rowTitles(attackVocabulary()), {});
  // Collects the turret titles by key, so that the comparisons below read both sides from
  // different sources: the turret vocabulary and the attack table of this test.
  std::map<std::string, std::string> turretTitles;
  for (const auto& row : turretVocabulary().rows) turretTitles[std::string(row.key)] = std::string(row.title);
  EXPECT_EQ(turretTitles["size"], "炮塔大小");
  EXPECT_EQ(turretTitles["turnSpeed"], "炮塔转速");
  // These eight keys exist under the same name in both sections and must keep the same title in
  // both. Retitling one means changing the turret vocabulary and the attack table together.
  for (const char* shared :
       {"canAttackFlyingUnits", "canAttackLandUnits", "canAttackUnderwaterUnits", "canAttackNotTouchingWaterUnits",
        "canOnlyAttackUnitsWithTags", "canOnlyAttackUnitsWithoutTags", "aimOffsetSpread", "showRangeUIGuide"}) {
    auto row = std::find_if(kRows.begin(), kRows.end(), [&](const ExpectedKey& r) { return r.key == shared; });
    ASSERT_NE(row, kRows.end());
    // A key missing from the turret vocabulary reads as an empty string here and fails against the
    // title in the row.
    EXPECT_EQ(turretTitles[shared], row->title) << shared;
  }
}

TEST(AttackDetails, OneFourLineRecordPerKeyInOrder) {
  ASSERT_EQ(detailsOf(registry(), "attack").size(), 26u);
  expectDetails("attack", kRows);
  expectHints("attack", {});
}

TEST(AttackValues, TwentyTwoCompletionsInKeyOrderWithoutTheFourCanAttackUnitKeys) {
  // 26 rows less the 4 marked `none` leave 22.
  ASSERT_EQ(kRows.size() - countOf(kRows, "none"), 22u);
  expectBlockKeys("attack", kRows);
}

// `kMovements` supplies the values for the one `list` row, `attackMovement`.
TEST(AttackValues, EachKeyGetsItsCompletion) { expectRowCompletions("attack", kRows, kMovements); }

TEST(AttackValues, AttackMovementOffersFourMovementsInOrder) {
  // Comparing the whole vector demands a single set after this key, with the four movements in the
  // order of `kMovements`.
  EXPECT_EQ(proposalsAfter("attackMovement"), (std::vector<Proposals>{list(kMovements)}));
}

TEST(AttackValues, BlockCountsMatchTheTable) {
  const auto n = countValueKinds(attackVocabulary());
  // 11 booleans, 10 hints and 1 list make the 22 completions. The fourth number counts the values
  // inside that list, so adding a movement changes it and leaves the other three alone.
  EXPECT_EQ(std::make_tuple(n.bools, n.hints, n.lists, n.listValues), std::make_tuple(11u, 10u, 1u, 4u));
}

// Keys that [attack] shares with the turret and attachment sections: one
// block serves them, so the prefix carries that block's set alone.
TEST(AttackValues, SharedKeysCarryTheSetsOfTheBlockThatServesThem) {
  for (const char* key :
       {"canAttackFlyingUnits", "canAttackLandUnits", "canAttackUnderwaterUnits", "canAttackNotTouchingWaterUnits"}) {
    // The attack block leaves these keys out, yet one boolean set must still answer them. An
    // attack completion added for one of them would make a second set and fail here.
    EXPECT_EQ(proposalsAfter(key), (std::vector<Proposals>{boolean()})) << key;
  }
  EXPECT_EQ(proposalsAfter("canAttack"), (std::vector<Proposals>{boolean()}));
  // This key gets two sets: the boolean one that the attack table expects, then a type hint for
  // bool. Their order is part of the check.
  EXPECT_EQ(proposalsAfter("aimOffsetSpread"), (std::vector<Proposals>{boolean(), typeHint("值类型：bool")}));
}

TEST(AttackValues, BooleanKeysFollowTheAttachmentOnesInTheValueTranslationList) {
  std::vector<std::string> attachmentAndAttack;
  // The attachment vocabulary goes first because the list is expected in that order.
  for (const auto* v : {&attachmentVocabulary(), &attackVocabulary()}) {
    for (const auto& row : v->rows) {
      // Goes by the kind of value, so the attachment row of `canAttack`, which another block
      // serves, is not collected and the key enters once, from the attack vocabulary.
      if (row.value.kind == ValueKind::Bool) attachmentAndAttack.emplace_back(row.key);
    }
  }
  // 19 attachment keys and 11 attack keys make 30, which puts the first attack key at index 19.
  ASSERT_EQ(attachmentAndAttack.size(), 30u);
  EXPECT_EQ(attachmentAndAttack[19], "canAttack");
  EXPECT_EQ(attachmentAndAttack.back(), "showRangeUIGuide");
  const auto& translations = registry().valueTranslations();
  ASSERT_EQ(translations.size(), 1u);
  const auto& keys = translations[0].keys;
  // Matches only an unbroken run of the 30 keys; other keys may stand before or after it in the
  // list.
  auto at = std::search(keys.begin(), keys.end(), attachmentAndAttack.begin(), attachmentAndAttack.end());
  EXPECT_NE(at, keys.end()) << "the 30 keys stand together, attachment first";
}

}  // namespace
}  // namespace unitpack::package
