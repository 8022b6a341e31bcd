// The [ai] section as the package registers it: its keys, their details
// records and the value completions of the ai block.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "host/record.h"
#include "support/loaded_package.h"

namespace unitpack::package {
namespace {

using testing::sharedLoad;

// One proposal as the host shows it: title, text, tip, version.
using Proposal = std::tuple<std::string, std::string, std::string, std::string>;
using Proposals = std::vector<Proposal>;

Proposals boolean() { return {{"真", "true", "true", "布尔值"}, {"假", "false", "false", "布尔值"}}; }
Proposals typeHint(const std::string& hint) { return {{"参数", "", hint, "提示"}}; }

struct Row {
  std::string key, title, edit;
  Proposals value;
};

// The ai hints state the accepted value, not the edit type; buildPriority's
// has no colon at all.
const std::vector<Row> kRows = {
    {"useAsBuilder", "用作建造者", "bool", boolean()},
    {"useAsTransport", "用作运输", "bool", boolean()},
    {"useAsAttacker", "用作攻击者", "bool", boolean()},
    {"useAsHarvester", "用作采集", "bool", boolean()},
    {"disableUse", "禁用", "bool", boolean()},
    {"ai_upgradePriority", "AI升级优先级", "float", typeHint("默认值为：0.06，值：0.0-1.0")},
    {"buildPriority", "建造优先级", "float", typeHint("值0.0-1.0")},
    {"noneInBaseExtraPriority", "基地内没有时优先级", "float", typeHint("值：0.0-1.0")},
    {"noneGlobalExtraPriority", "全图没有时优先级", "float", typeHint("值：0.0-1.0")},
    {"recommendedInEachBaseNum", "推荐在每个基地的数量", "int", typeHint("值：int")},
    {"recommendedInEachBasePriorityIfUnmet", "推荐条件不满足时优先级", "float", typeHint("值：0.0-1.0")},
    {"upgradedFrom", "升级自", "string", typeHint("值：单位名")},
    {"maxGlobal", "全图最大数量", "int", typeHint("值：int")},
    {"maxEachBase", "每个基地最大数量", "int", typeHint("值：int")},
    {"notPassivelyTargetedByOtherUnits", "不被动地被其他单位瞄准", "bool", boolean()},
    {"lowPriorityTargetForOtherUnits", "低优先级目标", "bool", boolean()},
    {"whenUsingAsHarvester_recommendedInEachBase", "每个基地此采集者数量", "int", typeHint("值：int")},
    {"whenUsingAsHarvester_recommendedGlobal", "全地图推荐采集者数量", "int", typeHint("值：int")},
    {"whenUsingAsHarvester_includeOtherHarvesterCounts", "是否算在采集者计数中", "bool", boolean()},
    {"onlyUseAsHarvester_ifBaseHasUnitTagged", "有此标签才作为采集者", "string", typeHint("值：标签")},
};

std::vector<Proposals> proposalsAfter(const std::string& key) {
  std::vector<Proposals> out;
  for (const auto* set : testing::valueSets(sharedLoad().registry(), key + ":")) {
    EXPECT_TRUE(set->autoPopup) << key;
    Proposals proposals;
    for (const auto& e : set->entries) {
      auto f = host::parseRecord(e.text);
      if (!f) ADD_FAILURE() << e.text;
      if (f) proposals.emplace_back(*f->title, *f->text, *f->tip, *f->version);
    }
    out.push_back(proposals);
  }
  return out;
}

// The keys that a node's block completed, read from the key-line rules
// "^ *KEY *:.*" that it bound to the node, in call order.
std::vector<std::string> completedKeys(const std::string& node) {
  std::vector<std::string> out;
  for (const auto& s : sharedLoad().registry().nodeKeywordSets()) {
    if (s.node != node || s.rule.rfind("^ *", 0) != 0) continue;
    out.push_back(s.rule.substr(3, s.rule.size() - 3 - std::string(" *:.*").size()));
    EXPECT_EQ(s.entries, std::vector<host::Entry>{" "}) << s.rule;
  }
  return out;
}

size_t codePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

TEST(AiKeywords, TwentyKeysInOrderWithTheirTitles) {
  const auto* set = testing::nodeKeySet(sharedLoad().registry(), "ai");
  ASSERT_TRUE(set);
  ASSERT_EQ(set->entries.size(), kRows.size());
  for (size_t i = 0; i < kRows.size(); ++i) {
    EXPECT_EQ(set->entries[i].text, "{'tag':'k','title':'" + kRows[i].key + "','tip':'" + kRows[i].title +
                                        "','text':'" + kRows[i].key + ":','version':'ai'}");
  }
}

TEST(AiDetails, OneRecordPerKeyWithTitleHintAndEditType) {
  auto details = testing::detailsOf(sharedLoad().registry(), "ai");
  ASSERT_EQ(details.size(), kRows.size());
  for (size_t i = 0; i < kRows.size(); ++i) {
    const auto& d = *details[i];
    SCOPED_TRACE(kRows[i].key);
    EXPECT_EQ(d.key, kRows[i].key);
    EXPECT_FALSE(d.regex);
    ASSERT_EQ(d.lines.size(), 4u);
    EXPECT_EQ(d.lines[0], "英文:" + kRows[i].key);
    EXPECT_EQ(d.lines[1], "中文:" + kRows[i].title);
    const std::string hint = d.lines[2].substr(std::string("提示:").size());
    EXPECT_FALSE(hint.empty());
    EXPECT_NE(hint, kRows[i].title);
    EXPECT_LE(codePoints(hint), 500u);
    EXPECT_EQ(d.lines[3], "编辑类型:" + kRows[i].edit);
  }
}

TEST(AiValues, EveryKeyCompletedInKeyOrder) {
  std::vector<std::string> expected;
  for (const auto& row : kRows) expected.push_back(row.key);
  EXPECT_EQ(completedKeys("ai"), expected);
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.key);
    auto sets = proposalsAfter(row.key);
    EXPECT_NE(std::find(sets.begin(), sets.end(), row.value), sets.end());
  }
}

}  // namespace
}  // namespace unitpack::package
