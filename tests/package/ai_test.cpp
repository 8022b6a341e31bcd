// The [ai] section as the package registers it: its keys, their details
// records and the value completions of the ai block.
#include <gtest/gtest.h>

#include "support/node_checks.h"

namespace unitpack::package {
namespace {

using namespace unitpack::testing;

// The ai hints state the accepted value, not the edit type; buildPriority's
// has no colon at all.
const std::vector<ExpectedKey> kRows = {
    {"useAsBuilder", "用作建造者", "bool", "bool"},
    {"useAsTransport", "用作运输", "bool", "bool"},
    {"useAsAttacker", "用作攻击者", "bool", "bool"},
    {"useAsHarvester", "用作采集", "bool", "bool"},
    {"disableUse", "禁用", "bool", "bool"},
    {"ai_upgradePriority", "AI升级优先级", "float", "默认值为：0.06，值：0.0-1.0"},
    {"buildPriority", "建造优先级", "float", "值0.0-1.0"},
    {"noneInBaseExtraPriority", "基地内没有时优先级", "float", "值：0.0-1.0"},
    {"noneGlobalExtraPriority", "全图没有时优先级", "float", "值：0.0-1.0"},
    {"recommendedInEachBaseNum", "推荐在每个基地的数量", "int", "值：int"},
    {"recommendedInEachBasePriorityIfUnmet", "推荐条件不满足时优先级", "float", "值：0.0-1.0"},
    {"upgradedFrom", "升级自", "string", "值：单位名"},
    {"maxGlobal", "全图最大数量", "int", "值：int"},
    {"maxEachBase", "每个基地最大数量", "int", "值：int"},
    {"notPassivelyTargetedByOtherUnits", "不被动地被其他单位瞄准", "bool", "bool"},
    {"lowPriorityTargetForOtherUnits", "低优先级目标", "bool", "bool"},
    {"whenUsingAsHarvester_recommendedInEachBase", "每个基地此采集者数量", "int", "值：int"},
    {"whenUsingAsHarvester_recommendedGlobal", "全地图推荐采集者数量", "int", "值：int"},
    {"whenUsingAsHarvester_includeOtherHarvesterCounts", "是否算在采集者计数中", "bool", "bool"},
    {"onlyUseAsHarvester_ifBaseHasUnitTagged", "有此标签才作为采集者", "string", "值：标签"},
};

TEST(AiKeywords, TwentyKeysInOrderWithTheirTitles) { expectKeywords("ai", kRows); }

TEST(AiDetails, OneRecordPerKeyWithTitleHintAndEditType) {
  expectDetails("ai", kRows);
  expectHints("ai", {});
}

TEST(AiValues, EveryKeyCompletedInKeyOrder) {
  ASSERT_EQ(countOf(kRows, "none"), 0u);
  expectBlock("ai", kRows);
}

}  // namespace
}  // namespace unitpack::package
