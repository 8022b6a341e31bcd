// The [attack] section as the package registers it: its 26 keys with their
// titles, details records and the 22 value completions of the attack block.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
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
const std::vector<Proposal> kMovements = {
    {"普通", "normal", "normal", "值"},
    {"轰炸机", "bomber", "bomber", "值"},
    {"后退", "moveaway", "moveaway", "值"},
    {"扫射", "strafing", "strafing", "值"},
};

enum class Completion { None, Bool, TypeHint, Movements };

struct Row {
  std::string key, title, edit;
  Completion completion;
};

const std::vector<Row> kRows = {
    {"maxAttackRange", "攻击距离", "float", Completion::TypeHint},
    {"canAttack", "可以攻击", "bool", Completion::Bool},
    {"canAttackFlyingUnits", "可攻击空中单位", "LogicBoolean", Completion::None},
    {"canAttackLandUnits", "可攻击表面单位", "LogicBoolean", Completion::None},
    {"canAttackUnderwaterUnits", "可攻击水下单位", "LogicBoolean", Completion::None},
    {"canAttackNotTouchingWaterUnits", "可以攻击非接触水单位", "LogicBoolean", Completion::None},
    {"canOnlyAttackUnitsWithTags", "只攻击带特定标签单位", "tags", Completion::TypeHint},
    {"canOnlyAttackUnitsWithoutTags", "不攻击带特定标签单位", "tags", Completion::TypeHint},
    {"setMainTurretAs", "设置主炮塔", "turret ref", Completion::TypeHint},
    {"turretMultiTargeting", "每个炮塔向不同目标射击", "bool", Completion::Bool},
    {"isMelee", "近战", "bool", Completion::Bool},
    {"meleeEngangementDistance", "近战索敌距离", "int", Completion::TypeHint},
    {"turretRotateWithBody", "炮塔随主体旋转", "bool", Completion::Bool},
    {"attackMovement", "攻击移动类型", "string", Completion::Movements},
    {"dieOnAttack", "自杀攻击", "bool", Completion::Bool},
    {"removeOnAttack", "移除攻击", "bool", Completion::Bool},
    {"isFixedFiring", "固定射击", "bool", Completion::Bool},
    {"aimOffsetSpread", "瞄准偏移", "bool", Completion::Bool},
    {"stopTargetingAfterFiring", "自动停火", "bool", Completion::Bool},
    {"disablePassiveTargeting", "不能主动攻击", "bool", Completion::Bool},
    {"showRangeUIGuide", "显示范围UI", "bool", Completion::Bool},
    {"shootDelayMultiplier", "开火间隔乘数", "float", Completion::TypeHint},
    {"shootDamageMultiplier", "开火伤害乘数", "float", Completion::TypeHint},
    {"turretSize", "炮塔大小", "float", Completion::TypeHint},
    {"turretTurnSpeed", "炮塔转速", "float", Completion::TypeHint},
    {"shootDelay", "攻击间隔", "float", Completion::TypeHint},
};

std::vector<Proposal> expectedProposals(const Row& row) {
  switch (row.completion) {
    case Completion::Bool:
      return boolean();
    case Completion::TypeHint:
      return typeHint("值类型：" + row.edit);
    case Completion::Movements:
      return kMovements;
    case Completion::None:
      break;
  }
  return {};
}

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

TEST(AttackNode, TheOneAttackSectionInEnglishAndChinese) {
  std::vector<std::pair<std::string, std::string>> patterns;
  for (const auto& n : sharedLoad().registry().nodes()) {
    if (n.name == "attack") patterns.emplace_back(n.english, n.chinese);
  }
  EXPECT_EQ(patterns, (std::vector<std::pair<std::string, std::string>>{{"attack", "攻击"}}));
}

TEST(AttackKeywords, TwentySixKeysInOrderWithTheirTitles) {
  const auto* set = testing::nodeKeySet(sharedLoad().registry(), "attack");
  ASSERT_TRUE(set);
  ASSERT_EQ(set->entries.size(), kRows.size());
  ASSERT_EQ(kRows.size(), 26u);
  for (size_t i = 0; i < kRows.size(); ++i) {
    const auto& row = kRows[i];
    SCOPED_TRACE(row.key);
    auto f = host::parseRecord(set->entries[i].text);
    ASSERT_TRUE(f) << set->entries[i].text;
    EXPECT_EQ(set->entries[i].text, "{'tag':'k','title':'" + row.key + "','tip':'" + row.title + "','text':'" +
                                        row.key + ":','version':'attack'}");
  }
}

TEST(AttackKeywords, TitlesOnlySharedWhereTheGameKeysAreAlike) {
  // turretSize and turretTurnSpeed carry the titles of the turret keys they
  // stand in for; every other title names one key only.
  std::map<std::string, std::vector<std::string>> keysByTitle;
  for (const auto& row : attackVocabulary().rows) keysByTitle[std::string(row.title)].emplace_back(row.key);
  for (const auto& [title, keys] : keysByTitle) EXPECT_EQ(keys.size(), 1u) << title;
  std::map<std::string, std::string> turretTitles;
  for (const auto& row : turretVocabulary().rows) turretTitles[std::string(row.key)] = std::string(row.title);
  EXPECT_EQ(turretTitles["size"], "炮塔大小");
  EXPECT_EQ(turretTitles["turnSpeed"], "炮塔转速");
  for (const char* shared : {"canAttackFlyingUnits", "canAttackLandUnits", "canAttackUnderwaterUnits",
                             "canAttackNotTouchingWaterUnits", "canOnlyAttackUnitsWithTags",
                             "canOnlyAttackUnitsWithoutTags", "aimOffsetSpread", "showRangeUIGuide"}) {
    auto row = std::find_if(kRows.begin(), kRows.end(), [&](const Row& r) { return r.key == shared; });
    ASSERT_NE(row, kRows.end());
    EXPECT_EQ(turretTitles[shared], row->title) << shared;
  }
}

TEST(AttackDetails, OneFourLineRecordPerKeyInOrder) {
  auto details = testing::detailsOf(sharedLoad().registry(), "attack");
  ASSERT_EQ(details.size(), 26u);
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

TEST(AttackValues, TwentyTwoCompletionsInKeyOrderWithoutTheFourCanAttackUnitKeys) {
  std::vector<std::string> expected;
  for (const auto& row : kRows) {
    if (row.completion != Completion::None) expected.push_back(row.key);
  }
  ASSERT_EQ(expected.size(), 22u);
  EXPECT_EQ(completedKeys("attack"), expected);
}

TEST(AttackValues, EachKeyGetsItsCompletion) {
  for (const auto& row : kRows) {
    if (row.completion == Completion::None) continue;
    SCOPED_TRACE(row.key);
    auto sets = proposalsAfter(row.key);
    EXPECT_NE(std::find(sets.begin(), sets.end(), expectedProposals(row)), sets.end());
  }
}

TEST(AttackValues, AttackMovementOffersFourMovementsInOrder) {
  EXPECT_EQ(proposalsAfter("attackMovement"), (std::vector<std::vector<Proposal>>{kMovements}));
}

TEST(AttackValues, BlockCountsMatchTheTable) {
  size_t bools = 0, hints = 0, lists = 0, listValues = 0;
  for (const auto& row : attackVocabulary().rows) {
    bools += row.value.kind == ValueKind::Bool;
    hints += row.value.kind == ValueKind::TypeHint || row.value.kind == ValueKind::Hint;
    lists += row.value.kind == ValueKind::List;
    listValues += row.value.values.size();
  }
  EXPECT_EQ(std::make_tuple(bools, hints, lists, listValues), std::make_tuple(11u, 10u, 1u, 4u));
}

// Keys that [attack] shares with the turret and attachment sections: one
// block serves them, so the prefix carries that block's set alone.
TEST(AttackValues, SharedKeysCarryTheSetsOfTheBlockThatServesThem) {
  for (const char* key : {"canAttackFlyingUnits", "canAttackLandUnits", "canAttackUnderwaterUnits",
                          "canAttackNotTouchingWaterUnits"}) {
    EXPECT_EQ(proposalsAfter(key), (std::vector<std::vector<Proposal>>{boolean()})) << key;
  }
  EXPECT_EQ(proposalsAfter("canAttack"), (std::vector<std::vector<Proposal>>{boolean()}));
  EXPECT_EQ(proposalsAfter("aimOffsetSpread"),
            (std::vector<std::vector<Proposal>>{boolean(), typeHint("值类型：bool")}));
}

TEST(AttackValues, BooleanKeysFollowTheAttachmentOnesInTheValueTranslationList) {
  std::vector<std::string> attachmentAndAttack;
  for (const auto* v : {&attachmentVocabulary(), &attackVocabulary()}) {
    for (const auto& row : v->rows) {
      if (row.value.kind == ValueKind::Bool) attachmentAndAttack.emplace_back(row.key);
    }
  }
  ASSERT_EQ(attachmentAndAttack.size(), 30u);
  EXPECT_EQ(attachmentAndAttack[19], "canAttack");
  EXPECT_EQ(attachmentAndAttack.back(), "showRangeUIGuide");
  const auto& translations = sharedLoad().registry().valueTranslations();
  ASSERT_EQ(translations.size(), 1u);
  const auto& keys = translations[0].keys;
  auto at = std::search(keys.begin(), keys.end(), attachmentAndAttack.begin(), attachmentAndAttack.end());
  EXPECT_NE(at, keys.end()) << "the 30 keys stand together, attachment first";
}

}  // namespace
}  // namespace unitpack::package
