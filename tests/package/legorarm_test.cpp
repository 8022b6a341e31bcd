// The legorarm node: one vocabulary of 36 keys for leg and arm sections, its
// details records and its block of value completions, which also serves the
// x, y and moveSpeed of other nodes and leaves hidden to the resource block.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/node_checks.h"

namespace unitpack::package {
namespace {

using namespace unitpack::testing;

const std::vector<ExpectedKey> kRows = {
    {"x", "x", "float", "值类型：float"},
    {"y", "y", "float", "值类型：float"},
    {"copyFrom", "复制与", "int", "值类型：int"},
    {"attach_x", "x轴链接位置", "float", "值类型：float"},
    {"attach_y", "Y轴链接位置", "float", "值类型：float"},
    {"rotateSpeed", "旋转速度", "float", "值类型：float"},
    {"endDirOffset", "末端角度偏移值", "int", "值类型：int"},
    {"lockMovement", "锁定运动", "bool", "bool"},
    {"heightSpeed", "高度速度", "float", "值类型：float"},
    {"moveSpeed", "移动速度", "float", "值类型：float"},
    {"moveWarmUp", "移动延迟", "float", "值类型：float"},
    {"holdDisMin", "最小移动距离", "float", "值类型：float"},
    {"holdDisMax", "最大移动距离", "float", "值类型：float"},
    {"holdDisMin_maxMovingLegs", "最大移动腿数目", "int", "值类型：int"},
    {"hold_moveOnlyIfFurthest", "只在最远时保持移动", "bool", "bool"},
    {"holdDisMin_checkNeighbours", "最小移动距离检查相邻", "bool", "bool"},
    {"hardLimit", "硬性限制", "float", "值类型：float"},
    {"estimatingPositionMultiplier", "预测位置乘数", "float", "值类型：float"},
    {"hidden", "隐藏", "logic boolean", "none"},
    {"image_end", "末端图像", "image", "值类型：image"},
    {"image_end_shadow", "末端图像阴影", "image", "值类型：image"},
    {"image_end_teamColors", "末端图像着色", "bool", "bool"},
    {"image_foot", "脚图像", "image", "值类型：image"},
    {"image_foot_shadow", "脚图像阴影", "image", "值类型：image"},
    {"image_middle", "中部图像", "image", "值类型：image"},
    {"image_leg", "腿图像", "image", "值类型：image"},
    {"draw_foot_on_top", "绘制脚在顶层", "bool", "bool"},
    {"drawOverBody", "绘制主体之上", "bool", "bool"},
    {"drawUnderAllUnits", "绘制所有单位之下", "bool", "bool"},
    {"drawDirOffset", "绘制角度偏移", "float", "值类型：float"},
    {"dust_effect", "灰尘效果", "bool", "bool"},
    {"spinRate", "旋转速度", "float", "值类型：float"},
    {"favourOppositeSideNeighbours", "偏向于临近一侧", "bool", "bool"},
    {"drawLegWhenZoomedOut", "缩小时绘制腿", "bool", "bool"},
    {"drawFootWhenZoomedOut", "缩小时绘制脚", "bool", "bool"},
    {"resetAngle", "复位角度", "float", "值类型：float"},
};

TEST(LegOrArmNode, OffersItsThirtySixKeysInOrderWithTheirTitles) {
  ASSERT_EQ(kRows.size(), 36u);
  expectKeywords("legorarm", kRows);
  // x and y are titled with the bare letters; rotateSpeed and spinRate share a title.
  const auto* set = nodeKeySet(registry(), "legorarm");
  ASSERT_TRUE(set);
  ASSERT_EQ(set->entries.size(), 36u);
  EXPECT_EQ(set->entries.front().text, "{'tag':'k','title':'x','tip':'x','text':'x:','version':'legorarm'}");
  EXPECT_EQ(set->entries.back().text,
            "{'tag':'k','title':'resetAngle','tip':'复位角度','text':'resetAngle:','version':'legorarm'}");
}

TEST(LegOrArmNode, LegAndArmSectionsShareTheOneKeySet) {
  size_t sets = 0;
  for (const auto& s : registry().nodeKeywordSets()) sets += s.node == "legorarm" && s.rule == "\\s";
  EXPECT_EQ(sets, 1u);
  ASSERT_EQ(headerPatterns("legorarm").size(), 2u);
  for (const char* section : {"leg_1", "arm_2"}) {
    const auto nodes = nodesMatching(section);
    EXPECT_NE(std::find(nodes.begin(), nodes.end(), "legorarm"), nodes.end()) << section;
  }
}

TEST(LegOrArmNode, DetailsRecordsFollowTheKeysWithExactEditTypes) {
  expectDetails("legorarm", kRows);
  // The Chinese line of x is the bare letter, the same text as its keyword tip.
  EXPECT_EQ(detailsOf(registry(), "legorarm").at(0)->lines.at(1), "中文:x");
}

TEST(LegOrArmNode, FiveHintsOnlyRepeatTheTitleTheRestArePlainChinese) {
  expectHints("legorarm",
              proseHints({"hidden", "image_end_shadow", "image_foot_shadow", "draw_foot_on_top", "drawDirOffset"}));
}

TEST(LegOrArmNode, ValueBlockSkipsOnlyHidden) {
  EXPECT_EQ(countOf(kRows, "bool"), 11u);
  EXPECT_EQ(countHints(kRows), 24u);
  expectBlock("legorarm", kRows);
  EXPECT_EQ(blockKeys("legorarm").size(), 35u);
}

TEST(LegOrArmNode, ItsBlockServesTheSharedPositionAndSpeedKeys) {
  // x, y and moveSpeed are listed by attachment, turret and movement too,
  // which register nothing for them; the key-line rule exists only here.
  for (const char* key : {"x", "y", "moveSpeed"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(offers(key, typeHint("值类型：float")));
    const std::string rule = std::string("^ *") + key + " *:.*";
    for (const auto& s : registry().nodeKeywordSets()) {
      if (s.rule == rule) {
        EXPECT_EQ(s.node, "legorarm");
      }
    }
  }
  // copyFrom gets this block's own hint beside those of core and turret.
  EXPECT_TRUE(offers("copyFrom", typeHint("值类型：int")));
}

}  // namespace
}  // namespace unitpack::package
