// The placementRule node: 13 keys, each with its details record and a value
// completion in this node's block, and the details record and completion of
// the message's language variants (cannotPlaceMessage_zh in real files).
#include <gtest/gtest.h>

#include "support/node_checks.h"

namespace unitpack::package {
namespace {

using namespace unitpack::testing;

// The fourth column decides which completion is expected: a text starting with 值类型： is a type
// hint, while bool and list stand for value proposals. The last but one row is a pattern for the
// language variants; offered = false keeps it out of the keyword list, so these 14 rows stand for
// 13 offered keywords but 14 completion rules.
const std::vector<ExpectedKey> kRows = {
    {"anyRuleInGroup", "放置规则组", "string", "值类型：string"},
    {"searchTags", "检索标签", "tag list", "值类型：tag list"},
    {"searchTeam", "检索队伍", "relation", "list"},
    {"searchOffsetX", "检索偏移", "float", "值类型：float"},
    {"searchOffsetY", "检索偏移", "float", "值类型：float"},
    {"searchDistance", "搜索距离", "float", "值类型：float"},
    {"excludeIncompleteBuildings", "排除不完整建筑", "bool", "bool"},
    {"excludeNonBuildings", "排除非建筑", "bool", "bool"},
    {"minCount", "最小数量", "int", "值类型：int"},
    {"maxCount", "最大数量", "int", "值类型：int"},
    {"blocksPlacement", "禁止放置", "bool", "bool"},
    {"cannotPlaceMessage", "失败信息", "LocaleString", "值类型：LocaleString"},
    {.key = "cannotPlaceMessage_.*",
     .title = "失败信息多语言",
     .edit = "LocaleString",
     .completion = "值类型：LocaleString",
     .english = "cannotPlaceMessage_{LANG}",
     .regex = true,
     .offered = false},
    {"checkEachTile", "检查每个地块", "bool", "bool"},
};

// Value first, then its Chinese title. Only searchTeam is marked list in kRows, so expectBlock
// needs just this one set of values.
const Values kSearchTeam = {
    {"own", "自身"},  {"neutral", "中立"}, {"allyNotOwn", "盟友非自身"},
    {"ally", "盟友"}, {"enemy", "敌人"},   {"any", "任何"},
};

TEST(PlacementRuleNode, OffersItsThirteenKeysInOrderWithTheirTitles) {
  expectKeywords("placementRule", kRows);
  const auto* set = nodeKeySet(registry(), "placementRule");
  ASSERT_TRUE(set);
  // ASSERT ends the test here when the count is off, because entries 3 and 4 are indexed below.
  ASSERT_EQ(set->entries.size(), 13u);
  // Both search offsets carry the one title.
  EXPECT_EQ(set->entries[3].text,
            "{'tag':'k','title':'searchOffsetX','tip':'检索偏移','text':'searchOffsetX:','version':'placementRule'}");
  EXPECT_EQ(set->entries[4].text,
            "{'tag':'k','title':'searchOffsetY','tip':'检索偏移','text':'searchOffsetY:','version':'placementRule'}");
}

TEST(PlacementRuleNode, DetailsRecordsFollowTheKeysWithExactEditTypes) { expectDetails("placementRule", kRows); }

TEST(PlacementRuleNode, TwoHintsOnlyRepeatTheTitleTheRestArePlainChinese) {
  expectHints("placementRule", proseHints({"searchDistance", "excludeNonBuildings"}));
}

TEST(PlacementRuleNode, EveryKeyGetsItsCompletionInThisBlock) {
  // The row kinds add up to the block: 4 booleans, 9 hints and the one list make 14, the pattern
  // row included. A new key has to change one of these counts as well as the block size at the
  // end.
  EXPECT_EQ(countOf(kRows, "bool"), 4u);
  EXPECT_EQ(countHints(kRows), 9u);
  EXPECT_EQ(countOf(kRows, "none"), 0u);
  expectBlock("placementRule", kRows, kSearchTeam);
  EXPECT_EQ(blockKeys("placementRule").size(), 14u);
}

TEST(PlacementRuleNode, SearchTeamOffersSixRelationsWithoutNotOwn) {
  const auto sets = valueSets(registry(), "searchTeam:");
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0]->entries, entriesOf(list(kSearchTeam)));
  // find is case-sensitive, so allyNotOwn with its capital N does not trip this check; only a
  // value spelled notOwn would.
  for (const auto& e : sets[0]->entries) EXPECT_EQ(e.text.find("notOwn"), std::string::npos);
}

}  // namespace
}  // namespace unitpack::package
