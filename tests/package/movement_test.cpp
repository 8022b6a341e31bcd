// The [movement] section as the package registers it: its keys, their details
// records and the value completions of the movement block.
#include <gtest/gtest.h>

#include "support/node_checks.h"

namespace unitpack::package {
namespace {

using namespace unitpack::testing;

const Values kMovementTypes = {
    {"NONE", "无"},    {"LAND", "陆地"},  {"BUILDING", "建筑"},     {"AIR", "空中"},
    {"WATER", "水面"}, {"HOVER", "两栖"}, {"OVER_CLIFF", "跨悬崖"}, {"OVER_CLIFF_WATER", "跨水和悬崖"},
};

const std::vector<ExpectedKey> kRows = {
    {"movementType", "运动类型", "string", "list"},
    {"moveSpeed", "移动速度", "float", "none"},
    {"moveAccelerationSpeed", "加速度", "float", "值类型：float"},
    {"moveDecelerationSpeed", "减速度", "float", "值类型：float"},
    {"reverseSpeedPercentage", "倒车速度比率", "float", "值类型：float"},
    {"landOnGround", "降落到地面", "bool", "bool"},
    {"targetHeight", "到达高度", "float", "值类型：float"},
    {"targetHeightDrift", "高度浮动", "float", "值类型：float"},
    {"startingHeightOffset", "创建时高度偏移", "float", "值类型：float"},
    {"maxTurnSpeed", "转弯速度", "float", "值类型：float"},
    {"turnAcceleration", "转弯加速度", "float", "值类型：float"},
    {"moveSlidingMode", "移动后滑动", "bool", "bool"},
    {"moveIgnoringBody", "移动忽略转向", "bool", "bool"},
    {"moveSlidingDir", "移动滑动角度", "int", "值类型：int"},
    {"joinsGroupFormations", "加入队形", "bool", "bool"},
    {"ignoreMoveOrders", "忽略移动指令", "bool", "bool"},
    {"moveYAxisScaling", "Y轴速度比例", "", "值类型：暂未明确"},
    {"slowDeathFall", "死亡缓慢降落", "bool", "bool"},
    {"heightChangeRate", "高度改变速率", "float", "值类型：float"},
    {"fallingAcceleration", "降落加速度", "float", "值类型：float"},
    {"fallingAccelerationDead", "坠毁加速度", "float", "值类型：float"},
};

TEST(MovementKeywords, TwentyOneKeysInOrderWithTheirTitles) { expectKeywords("movement", kRows); }

TEST(MovementDetails, OneRecordPerKeyWithTitleHintAndEditType) {
  // moveYAxisScaling keeps the label with nothing after its colon.
  expectDetails("movement", kRows);
  expectHints("movement", {});
}

TEST(MovementValues, TwentyCompletionsInKeyOrderWithoutMoveSpeed) {
  ASSERT_EQ(kRows.size() - countOf(kRows, "none"), 20u);
  expectBlockKeys("movement", kRows);
}

TEST(MovementValues, EachKeyOffersItsCompletion) { expectRowCompletions("movement", kRows, kMovementTypes); }

// The eight movement types offered after movementType: carry the same words
// that the highlighter colours: NONE in the first word list, the seven others
// in the last two.
TEST(MovementValues, MovementTypeNamesAreTheHighlightedWords) {
  const auto& groups = registry().highlightGroups();
  ASSERT_EQ(groups.size(), 1u);
  const auto& words = groups[0].words;
  ASSERT_EQ(words.size(), 5u);
  auto sets = proposalsAfter("movementType");
  ASSERT_EQ(sets.size(), 1u);
  ASSERT_EQ(sets[0].size(), 8u);
  std::vector<std::string> values, titles;
  for (size_t i = 1; i < sets[0].size(); ++i) {
    values.push_back(std::get<1>(sets[0][i]));
    titles.push_back(std::get<0>(sets[0][i]));
  }
  EXPECT_EQ(words[0], (std::vector<std::string>{std::get<1>(sets[0][0]), std::get<0>(sets[0][0])}));
  EXPECT_EQ(words[3], values);
  EXPECT_EQ(words[4], titles);
}

}  // namespace
}  // namespace unitpack::package
