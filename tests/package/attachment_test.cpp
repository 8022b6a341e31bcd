// The [attachment_NAME] sections as the package registers them: their 28 keys
// with titles, details records and the 22 value completions of the block.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "support/node_checks.h"

namespace unitpack::package {
namespace {

using namespace unitpack::testing;

// The columns are key, title, edit type and expected completion. The counts in the tests below
// follow from the last column: `bool` stands in 19 rows, a type hint in 3, and `none` in the 6
// rows whose keys get no completion from this block, 28 in total. Row order matters, because the
// boolean run checked at the end is built in table order.
const std::vector<ExpectedKey> kRows = {
    {"x", "x", "float", "none"},
    {"y", "y", "float", "none"},
    {"height", "高度", "float", "值类型：float"},
    {"idleDir", "闲置方向", "int", "值类型：int"},
    {"idleDirReversing", "闲置方向反转", "float", "none"},
    {"isVisible", "是可见", "bool", "none"},
    {"onCreateSpawnUnitOf", "创建时生成单位", "units", "值类型：units"},
    {"canBeAttackedAndDamaged", "可被攻击或损坏", "bool", "bool"},
    {"isUnselectable", "不可选择", "bool", "none"},
    {"lockLegMovement", "锁定腿脚运动", "bool", "bool"},
    {"keepAliveWhenParentDies", "保持子存活", "bool", "bool"},
    {"setDrawLayerOnTop", "绘制于顶层", "bool", "bool"},
    {"setDrawLayerOnBottom", "绘制于底层", "bool", "bool"},
    {"addTransportedUnits", "增加被运输单位", "bool", "bool"},
    {"lockRotation", "锁定旋转", "bool", "bool"},
    {"rotateWithParent", "子单位一同旋转", "bool", "bool"},
    {"resetRotationWhenNotAttacking", "不攻击时重置角度", "bool", "bool"},
    {"deattachIfWantingToMove", "移动时脱离", "bool", "bool"},
    {"prioritizeParentsMainTarget", "优先考虑父单位的主要目标", "bool", "bool"},
    {"alwaysAllowedToAttackParentsMainTarget", "总是攻击父单位的主要目标", "bool", "bool"},
    {"canAttack", "可攻击", "bool", "none"},
    {"onParentTeamChangeKeepCurrentTeam", "改变队伍时子单位保持原队伍", "bool", "bool"},
    {"smoothlyBlendPositionWhenExistingUnitAdded", "补充时平滑移动", "bool", "bool"},
    {"keepWaypointsNeedingMovement", "保持需要移动路径点", "bool", "bool"},
    {"showAllActionsFrom", "显示所有操作来源", "logic boolean", "bool"},
    {"createIncompleteIfParentIs", "创建随父单位", "bool", "bool"},
    {"redirectDamageToParent", "重定向伤害到父单位", "bool", "bool"},
    {"redirectDamageToParent_shieldOnly", "重定向伤害到父单位护盾", "bool", "bool"},
};

TEST(AttachmentNode, AttachmentSectionsInEnglishAndChinese) {
  EXPECT_EQ(headerPatterns("attachment"), (Headers{{"attachment_.*", "附属_.*"}}));
}

TEST(AttachmentKeywords, TwentyEightKeysInOrderWithTheirTitles) {
  ASSERT_EQ(kRows.size(), 28u);
  expectKeywords("attachment", kRows);
}

TEST(AttachmentKeywords, CanAttackIsTitledApartFromTheAttackSection) {
  // Reading a missing key through operator[] yields an empty string, so a `canAttack` dropped from
  // the attack vocabulary shows up as a failed title comparison.
  std::map<std::string, std::string> attackTitles;
  for (const auto& row : attackVocabulary().rows) attackTitles[std::string(row.key)] = std::string(row.title);
  EXPECT_EQ(attackTitles["canAttack"], "可以攻击");
  auto own = std::find_if(kRows.begin(), kRows.end(), [](const ExpectedKey& r) { return r.key == "canAttack"; });
  // Must come before `own->title`: ASSERT leaves the test when the search found no row, so the end
  // iterator is not dereferenced.
  ASSERT_NE(own, kRows.end());
  EXPECT_EQ(own->title, "可攻击");
  expectTitlesStayReversible("attachment", rowTitles(attachmentVocabulary()), {});
}

TEST(AttachmentDetails, OneFourLineRecordPerKeyInOrder) {
  ASSERT_EQ(detailsOf(registry(), "attachment").size(), 28u);
  expectDetails("attachment", kRows);
  expectHints("attachment", {});
}

TEST(AttachmentValues, TwentyTwoCompletionsInKeyOrderLeavingOutTheSharedSix) {
  // 28 rows less the 6 marked `none` leave 22, so changing a completion to or from `none` means
  // changing this number too.
  ASSERT_EQ(kRows.size() - countOf(kRows, "none"), 22u);
  expectBlockKeys("attachment", kRows);
}

TEST(AttachmentValues, EachKeyGetsItsCompletion) { expectRowCompletions("attachment", kRows); }

TEST(AttachmentValues, BlockCountsMatchTheTable) {
  const auto n = countValueKinds(attachmentVocabulary());
  // 19 booleans, 3 hints and no lists make the 22 completions of the block; the 6 keys counted as
  // elsewhere bring the sum to 28. Comparing tuples shows the four counts together when one is
  // off.
  EXPECT_EQ(std::make_tuple(n.bools, n.hints, n.lists, n.elsewhere), std::make_tuple(19u, 3u, 0u, 6u));
}

// idleDirReversing and canAttack are served by the turret and attack blocks;
// idleDir carries this block's int hint beside the turret block's float one.
TEST(AttachmentValues, SharedKeysCarryTheSetsOfTheBlocksThatServeThem) {
  EXPECT_EQ(proposalsAfter("idleDirReversing"), (std::vector<Proposals>{typeHint("值类型：float")}));
  EXPECT_EQ(proposalsAfter("canAttack"), (std::vector<Proposals>{boolean()}));
  // The vectors are compared in order, so the int hint has to come before the float one.
  EXPECT_EQ(proposalsAfter("idleDir"), (std::vector<Proposals>{typeHint("值类型：int"), typeHint("值类型：float")}));
  auto own = blockKeys("attachment");
  // These are the six `none` rows of the table. A key moved into this block has to leave this list
  // and change its row above.
  for (const char* k : {"x", "y", "idleDirReversing", "isVisible", "isUnselectable", "canAttack"}) {
    EXPECT_EQ(std::find(own.begin(), own.end(), k), own.end()) << k;
  }
}

TEST(AttachmentValues, BooleanKeysOpenTheirRunInTheValueTranslationList) {
  std::vector<std::string> booleans;
  for (const auto& row : kRows) {
    // Selects by completion and not by edit type: `canAttack` has the edit type bool but the
    // completion `none`, so it stays out of the run.
    if (row.completion == "bool") booleans.push_back(row.key);
  }
  ASSERT_EQ(booleans.size(), 19u);
  const auto& translations = registry().valueTranslations();
  ASSERT_EQ(translations.size(), 1u);
  const auto& keys = translations[0].keys;
  // std::search looks for the 19 keys as one unbroken run in this order; keys that are present but
  // scattered or reordered do not match.
  auto at = std::search(keys.begin(), keys.end(), booleans.begin(), booleans.end());
  ASSERT_NE(at, keys.end());
  // A match guarantees 19 elements from `at`, but the run could close the list, so the element
  // after it is checked to exist before it is read.
  ASSERT_NE(at + 19, keys.end());
  EXPECT_EQ(*(at + 19), "canAttack") << "the attack keys follow right after";
}

}  // namespace
}  // namespace unitpack::package
