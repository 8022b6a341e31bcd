// The [movement] section as the package registers it: its keys, their details
// records and the value completions of the movement block.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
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

const std::vector<std::pair<std::string, std::string>> kMovementTypes = {
    {"NONE", "无"},   {"LAND", "陆地"},  {"BUILDING", "建筑"},     {"AIR", "空中"},
    {"WATER", "水面"}, {"HOVER", "两栖"}, {"OVER_CLIFF", "跨悬崖"}, {"OVER_CLIFF_WATER", "跨水和悬崖"},
};

Proposals movementTypes() {
  Proposals out;
  for (const auto& [value, title] : kMovementTypes) out.emplace_back(title, value, value, "值");
  return out;
}

struct Row {
  std::string key, title, edit;
  std::optional<Proposals> value;  // none: this block registers nothing for the key
};

const std::vector<Row> kRows = {
    {"movementType", "运动类型", "string", movementTypes()},
    {"moveSpeed", "移动速度", "float", std::nullopt},
    {"moveAccelerationSpeed", "加速度", "float", typeHint("值类型：float")},
    {"moveDecelerationSpeed", "减速度", "float", typeHint("值类型：float")},
    {"reverseSpeedPercentage", "倒车速度比率", "float", typeHint("值类型：float")},
    {"landOnGround", "降落到地面", "bool", boolean()},
    {"targetHeight", "到达高度", "float", typeHint("值类型：float")},
    {"targetHeightDrift", "高度浮动", "float", typeHint("值类型：float")},
    {"startingHeightOffset", "创建时高度偏移", "float", typeHint("值类型：float")},
    {"maxTurnSpeed", "转弯速度", "float", typeHint("值类型：float")},
    {"turnAcceleration", "转弯加速度", "float", typeHint("值类型：float")},
    {"moveSlidingMode", "移动后滑动", "bool", boolean()},
    {"moveIgnoringBody", "移动忽略转向", "bool", boolean()},
    {"moveSlidingDir", "移动滑动角度", "int", typeHint("值类型：int")},
    {"joinsGroupFormations", "加入队形", "bool", boolean()},
    {"ignoreMoveOrders", "忽略移动指令", "bool", boolean()},
    {"moveYAxisScaling", "Y轴速度比例", "", typeHint("值类型：暂未明确")},
    {"slowDeathFall", "死亡缓慢降落", "bool", boolean()},
    {"heightChangeRate", "高度改变速率", "float", typeHint("值类型：float")},
    {"fallingAcceleration", "降落加速度", "float", typeHint("值类型：float")},
    {"fallingAccelerationDead", "坠毁加速度", "float", typeHint("值类型：float")},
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

TEST(MovementKeywords, TwentyOneKeysInOrderWithTheirTitles) {
  const auto* set = testing::nodeKeySet(sharedLoad().registry(), "movement");
  ASSERT_TRUE(set);
  ASSERT_EQ(set->entries.size(), kRows.size());
  for (size_t i = 0; i < kRows.size(); ++i) {
    EXPECT_EQ(set->entries[i].text, "{'tag':'k','title':'" + kRows[i].key + "','tip':'" + kRows[i].title +
                                        "','text':'" + kRows[i].key + ":','version':'movement'}");
  }
}

TEST(MovementDetails, OneRecordPerKeyWithTitleHintAndEditType) {
  auto details = testing::detailsOf(sharedLoad().registry(), "movement");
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
    // moveYAxisScaling keeps the label with nothing after its colon.
    EXPECT_EQ(d.lines[3], "编辑类型:" + kRows[i].edit);
  }
}

TEST(MovementValues, TwentyCompletionsInKeyOrderWithoutMoveSpeed) {
  std::vector<std::string> expected;
  for (const auto& row : kRows) {
    if (row.value) expected.push_back(row.key);
  }
  ASSERT_EQ(expected.size(), 20u);
  EXPECT_EQ(completedKeys("movement"), expected);
}

TEST(MovementValues, EachKeyOffersItsCompletion) {
  for (const auto& row : kRows) {
    if (!row.value) continue;
    SCOPED_TRACE(row.key);
    auto sets = proposalsAfter(row.key);
    EXPECT_NE(std::find(sets.begin(), sets.end(), *row.value), sets.end());
  }
}

// The eight movement types offered after movementType: carry the same words
// that the highlighter colours: NONE in the first word list, the seven others
// in the last two.
TEST(MovementValues, MovementTypeNamesAreTheHighlightedWords) {
  const auto& groups = sharedLoad().registry().highlightGroups();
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
