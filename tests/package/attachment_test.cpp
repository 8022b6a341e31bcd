// The [attachment_NAME] sections as the package registers them: their 28 keys
// with titles, details records and the 22 value completions of the block.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "host/record.h"
#include "support/loaded_package.h"

namespace unitpack::package {
namespace {

using testing::sharedLoad;

// One proposal as the host shows it: title, text, tip, version.
using Proposal = std::tuple<std::string, std::string, std::string, std::string>;

std::vector<Proposal> boolean() { return {{"真", "true", "true", "布尔值"}, {"假", "false", "false", "布尔值"}}; }
std::vector<Proposal> typeHint(const std::string& hint) { return {{"参数", "", hint, "提示"}}; }

enum class Completion { None, Bool, TypeHint };

struct Row {
  std::string key, title, edit;
  Completion completion;
};

const std::vector<Row> kRows = {
    {"x", "x", "float", Completion::None},
    {"y", "y", "float", Completion::None},
    {"height", "高度", "float", Completion::TypeHint},
    {"idleDir", "闲置方向", "int", Completion::TypeHint},
    {"idleDirReversing", "闲置方向反转", "float", Completion::None},
    {"isVisible", "是可见", "bool", Completion::None},
    {"onCreateSpawnUnitOf", "创建时生成单位", "units", Completion::TypeHint},
    {"canBeAttackedAndDamaged", "可被攻击或损坏", "bool", Completion::Bool},
    {"isUnselectable", "不可选择", "bool", Completion::None},
    {"lockLegMovement", "锁定腿脚运动", "bool", Completion::Bool},
    {"keepAliveWhenParentDies", "保持子存活", "bool", Completion::Bool},
    {"setDrawLayerOnTop", "绘制于顶层", "bool", Completion::Bool},
    {"setDrawLayerOnBottom", "绘制于底层", "bool", Completion::Bool},
    {"addTransportedUnits", "增加被运输单位", "bool", Completion::Bool},
    {"lockRotation", "锁定旋转", "bool", Completion::Bool},
    {"rotateWithParent", "子单位一同旋转", "bool", Completion::Bool},
    {"resetRotationWhenNotAttacking", "不攻击时重置角度", "bool", Completion::Bool},
    {"deattachIfWantingToMove", "移动时脱离", "bool", Completion::Bool},
    {"prioritizeParentsMainTarget", "优先考虑父单位的主要目标", "bool", Completion::Bool},
    {"alwaysAllowedToAttackParentsMainTarget", "总是攻击父单位的主要目标", "bool", Completion::Bool},
    {"canAttack", "可攻击", "bool", Completion::None},
    {"onParentTeamChangeKeepCurrentTeam", "改变队伍时子单位保持原队伍", "bool", Completion::Bool},
    {"smoothlyBlendPositionWhenExistingUnitAdded", "补充时平滑移动", "bool", Completion::Bool},
    {"keepWaypointsNeedingMovement", "保持需要移动路径点", "bool", Completion::Bool},
    {"showAllActionsFrom", "显示所有操作来源", "logic boolean", Completion::Bool},
    {"createIncompleteIfParentIs", "创建随父单位", "bool", Completion::Bool},
    {"redirectDamageToParent", "重定向伤害到父单位", "bool", Completion::Bool},
    {"redirectDamageToParent_shieldOnly", "重定向伤害到父单位护盾", "bool", Completion::Bool},
};

// Every value completion registered under the key's trigger prefix, read back.
std::vector<std::vector<Proposal>> proposalsAfter(const std::string& key) {
  std::vector<std::vector<Proposal>> out;
  for (const auto* set : testing::valueSets(sharedLoad().registry(), key + ":")) {
    EXPECT_TRUE(set->autoPopup) << key;
    std::vector<Proposal> proposals;
    for (const auto& e : set->entries) {
      auto f = host::parseRecord(e.text);
      if (!f) {
        ADD_FAILURE() << e.text;
        continue;
      }
      proposals.emplace_back(f->title.value_or(""), f->text.value_or(""), f->tip.value_or(""),
                             f->version.value_or(""));
    }
    out.push_back(proposals);
  }
  return out;
}

// The keys that a block completed, read from the key-line rules "^ *KEY *:.*"
// bound to its node, in call order.
std::vector<std::string> completedKeys(const std::string& node) {
  const std::string head = "^ *", tail = " *:.*";
  std::vector<std::string> out;
  for (const auto& s : sharedLoad().registry().nodeKeywordSets()) {
    if (s.node != node || s.rule.rfind(head, 0) != 0) continue;
    out.push_back(s.rule.substr(head.size(), s.rule.size() - head.size() - tail.size()));
    EXPECT_EQ(s.entries, std::vector<host::Entry>{" "}) << s.rule;
  }
  return out;
}

size_t codePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

TEST(AttachmentNode, AttachmentSectionsInEnglishAndChinese) {
  std::vector<std::pair<std::string, std::string>> patterns;
  for (const auto& n : sharedLoad().registry().nodes()) {
    if (n.name == "attachment") patterns.emplace_back(n.english, n.chinese);
  }
  EXPECT_EQ(patterns, (std::vector<std::pair<std::string, std::string>>{{"attachment_.*", "附属_.*"}}));
}

TEST(AttachmentKeywords, TwentyEightKeysInOrderWithTheirTitles) {
  const auto* set = testing::nodeKeySet(sharedLoad().registry(), "attachment");
  ASSERT_TRUE(set);
  ASSERT_EQ(kRows.size(), 28u);
  ASSERT_EQ(set->entries.size(), kRows.size());
  for (size_t i = 0; i < kRows.size(); ++i) {
    const auto& row = kRows[i];
    EXPECT_EQ(set->entries[i].text, "{'tag':'k','title':'" + row.key + "','tip':'" + row.title + "','text':'" +
                                        row.key + ":','version':'attachment'}");
  }
}

TEST(AttachmentKeywords, CanAttackIsTitledApartFromTheAttackSection) {
  std::map<std::string, std::string> attackTitles;
  for (const auto& row : attackVocabulary().rows) attackTitles[std::string(row.key)] = std::string(row.title);
  EXPECT_EQ(attackTitles["canAttack"], "可以攻击");
  auto own = std::find_if(kRows.begin(), kRows.end(), [](const Row& r) { return r.key == "canAttack"; });
  ASSERT_NE(own, kRows.end());
  EXPECT_EQ(own->title, "可攻击");
  std::map<std::string, std::vector<std::string>> keysByTitle;
  for (const auto& row : attachmentVocabulary().rows) keysByTitle[std::string(row.title)].emplace_back(row.key);
  for (const auto& [title, keys] : keysByTitle) EXPECT_EQ(keys.size(), 1u) << title;
}

TEST(AttachmentDetails, OneFourLineRecordPerKeyInOrder) {
  auto details = testing::detailsOf(sharedLoad().registry(), "attachment");
  ASSERT_EQ(details.size(), 28u);
  for (size_t i = 0; i < details.size(); ++i) {
    const auto& d = *details[i];
    const auto& row = kRows[i];
    SCOPED_TRACE(row.key);
    EXPECT_EQ(d.key, row.key);
    EXPECT_FALSE(d.regex);
    ASSERT_EQ(d.lines.size(), 4u);
    EXPECT_EQ(d.lines[0], "英文:" + row.key);
    EXPECT_EQ(d.lines[1], "中文:" + row.title);
    ASSERT_EQ(d.lines[2].rfind("提示:", 0), 0u);
    const std::string hint = d.lines[2].substr(std::string("提示:").size());
    EXPECT_FALSE(hint.empty());
    EXPECT_NE(hint, row.title);
    EXPECT_LE(codePoints(hint), 500u);
    EXPECT_EQ(d.lines[3], "编辑类型:" + row.edit);
  }
}

TEST(AttachmentValues, TwentyTwoCompletionsInKeyOrderLeavingOutTheSharedSix) {
  std::vector<std::string> expected;
  for (const auto& row : kRows) {
    if (row.completion != Completion::None) expected.push_back(row.key);
  }
  ASSERT_EQ(expected.size(), 22u);
  EXPECT_EQ(completedKeys("attachment"), expected);
}

TEST(AttachmentValues, EachKeyGetsItsCompletion) {
  for (const auto& row : kRows) {
    if (row.completion == Completion::None) continue;
    SCOPED_TRACE(row.key);
    auto expected = row.completion == Completion::Bool ? boolean() : typeHint("值类型：" + row.edit);
    auto sets = proposalsAfter(row.key);
    EXPECT_NE(std::find(sets.begin(), sets.end(), expected), sets.end());
  }
}

TEST(AttachmentValues, BlockCountsMatchTheTable) {
  size_t bools = 0, hints = 0, lists = 0, elsewhere = 0;
  for (const auto& row : attachmentVocabulary().rows) {
    bools += row.value.kind == ValueKind::Bool;
    hints += row.value.kind == ValueKind::TypeHint || row.value.kind == ValueKind::Hint;
    lists += row.value.kind == ValueKind::List;
    elsewhere += row.value.kind == ValueKind::Elsewhere;
  }
  EXPECT_EQ(std::make_tuple(bools, hints, lists, elsewhere), std::make_tuple(19u, 3u, 0u, 6u));
}

// idleDirReversing and canAttack are served by the turret and attack blocks;
// idleDir carries this block's int hint beside the turret block's float one.
TEST(AttachmentValues, SharedKeysCarryTheSetsOfTheBlocksThatServeThem) {
  EXPECT_EQ(proposalsAfter("idleDirReversing"), (std::vector<std::vector<Proposal>>{typeHint("值类型：float")}));
  EXPECT_EQ(proposalsAfter("canAttack"), (std::vector<std::vector<Proposal>>{boolean()}));
  EXPECT_EQ(proposalsAfter("idleDir"),
            (std::vector<std::vector<Proposal>>{typeHint("值类型：int"), typeHint("值类型：float")}));
  auto own = completedKeys("attachment");
  for (const char* k : {"x", "y", "idleDirReversing", "isVisible", "isUnselectable", "canAttack"}) {
    EXPECT_EQ(std::find(own.begin(), own.end(), k), own.end()) << k;
  }
}

TEST(AttachmentValues, BooleanKeysOpenTheirRunInTheValueTranslationList) {
  std::vector<std::string> booleans;
  for (const auto& row : kRows) {
    if (row.completion == Completion::Bool) booleans.push_back(row.key);
  }
  ASSERT_EQ(booleans.size(), 19u);
  const auto& translations = sharedLoad().registry().valueTranslations();
  ASSERT_EQ(translations.size(), 1u);
  const auto& keys = translations[0].keys;
  auto at = std::search(keys.begin(), keys.end(), booleans.begin(), booleans.end());
  ASSERT_NE(at, keys.end());
  ASSERT_NE(at + 19, keys.end());
  EXPECT_EQ(*(at + 19), "canAttack") << "the attack keys follow right after";
}

}  // namespace
}  // namespace unitpack::package
