// The canBuild node: 14 keys, 15 details records with the per-language lock
// message, and a block of 13 value completions that leaves pos and isVisible
// to other blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <re2/re2.h>

#include "package/records.h"
#include "support/loaded_package.h"

namespace unitpack::package {
namespace {

using testing::detailsOf;
using testing::nodeKeySet;
using testing::sharedLoad;
using testing::valueSets;

// One key of the node as the editor must show it: Chinese title, edit type and
// value completion ("bool", "none", "list" or the type-hint text).
struct Expected {
  std::string key, title, edit, completion;
  std::string record = {}, english = {};  // details key and English line when they differ
  bool regex = false, offered = true;
  std::string detailsKey() const { return record.empty() ? key : record; }
  std::string englishLine() const { return english.empty() ? detailsKey() : english; }
};

const host::Registry& reg() { return sharedLoad().registry(); }

std::vector<std::string> texts(const std::vector<host::Entry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.text);
  return out;
}

std::vector<std::string> listEntries(const std::vector<std::pair<std::string, std::string>>& values) {
  std::vector<std::string> out;
  for (const auto& [value, title] : values) out.push_back(valueRecord(title, value, value, "值"));
  return out;
}

// Whether some value completion behind `key:` offers exactly these entries.
bool offers(const std::string& key, const std::vector<std::string>& entries) {
  for (const auto* s : valueSets(reg(), key + ":")) {
    if (s->autoPopup && texts(s->entries) == entries) return true;
  }
  return false;
}

// The keys that a node's block completes, read from its key-line rules.
std::vector<std::string> blockKeys(const std::string& node) {
  std::vector<std::string> keys;
  for (const auto& s : reg().nodeKeywordSets()) {
    if (s.node != node || s.rule.rfind("^ *", 0) != 0) continue;
    EXPECT_EQ(texts(s.entries), std::vector<std::string>{" "}) << s.rule;
    EXPECT_EQ(s.rule.substr(s.rule.size() - 5), " *:.*") << s.rule;
    keys.push_back(s.rule.substr(3, s.rule.size() - 3 - 5));
  }
  return keys;
}

void expectKeywords(const std::string& node, const std::vector<Expected>& rows) {
  const auto* set = nodeKeySet(reg(), node);
  ASSERT_TRUE(set);
  std::vector<std::string> expected;
  for (const auto& r : rows) {
    if (r.offered) expected.push_back(nodeKeywordRecord(r.key, r.title, node));
  }
  EXPECT_EQ(texts(set->entries), expected);
}

void expectDetails(const std::string& node, const std::vector<Expected>& rows) {
  const auto details = detailsOf(reg(), node);
  ASSERT_EQ(details.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    SCOPED_TRACE(r.detailsKey());
    EXPECT_EQ(details[i]->key, r.detailsKey());
    EXPECT_EQ(details[i]->regex, r.regex);
    ASSERT_EQ(details[i]->lines.size(), 4u);
    EXPECT_EQ(details[i]->lines[0], "英文:" + r.englishLine());
    EXPECT_EQ(details[i]->lines[1], "中文:" + r.title);
    EXPECT_EQ(details[i]->lines[2].rfind("提示:", 0), 0u);
    EXPECT_EQ(details[i]->lines[3], "编辑类型:" + r.edit);
  }
}

// Hints are Chinese prose, except those that only repeat the title.
void expectHints(const std::string& node, const std::set<std::string>& repeatingTitle) {
  for (const auto* d : detailsOf(reg(), node)) {
    SCOPED_TRACE(d->key);
    const std::string hint = d->lines.at(2).substr(std::string("提示:").size());
    const std::string title = d->lines.at(1).substr(std::string("中文:").size());
    EXPECT_EQ(hint.find_first_of("'\"\\"), std::string::npos);
    if (repeatingTitle.count(d->key)) {
      EXPECT_TRUE(hint == title || hint == title + "。") << hint;
      continue;
    }
    size_t codePoints = 0, han = 0;
    for (char ch : hint) {
      const auto c = static_cast<unsigned char>(ch);
      if ((c & 0xC0) != 0x80) ++codePoints;
      if (c >= 0xE4 && c <= 0xE9) ++han;
    }
    EXPECT_GT(han, 10u) << "a hint explains the key in Chinese";
    EXPECT_LE(codePoints, 500u);
  }
}

// The block completes every row but the "none" ones, in row order, each with
// the completion the row names.
void expectBlock(const std::string& node, const std::vector<Expected>& rows,
                 const std::vector<std::pair<std::string, std::string>>& list) {
  std::vector<std::string> expectedKeys;
  for (const auto& r : rows) {
    if (r.completion != "none") expectedKeys.push_back(r.detailsKey());
  }
  EXPECT_EQ(blockKeys(node), expectedKeys);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.detailsKey());
    if (r.completion == "bool") {
      EXPECT_TRUE(offers(r.detailsKey(), {valueRecord("真", "true", "true", "布尔值"),
                                          valueRecord("假", "false", "false", "布尔值")}));
    } else if (r.completion == "list") {
      EXPECT_TRUE(offers(r.detailsKey(), listEntries(list)));
    } else if (r.completion != "none") {
      EXPECT_TRUE(offers(r.detailsKey(), {valueRecord("参数", "", r.completion, "提示")}));
    }
  }
}

size_t countOf(const std::vector<Expected>& rows, const std::string& completion) {
  size_t n = 0;
  for (const auto& r : rows) n += r.completion == completion;
  return n;
}

size_t countHints(const std::vector<Expected>& rows) {
  return rows.size() - countOf(rows, "bool") - countOf(rows, "list") - countOf(rows, "none");
}

const std::vector<Expected> kRows = {
    {"name", "名字", "string(s)", "值类型：string(s)"},
    {"pos", "排序", "float", "none"},
    {"tech", "科技", "int", "list"},
    {"forceNano", "建造方式", "bool", "bool"},
    {"isVisible", "可见条件", "LogicBoolean", "none"},
    {"isLocked", "锁定", "LogicBoolean", "bool"},
    {"isLockedMessage", "锁定原因描述", "string", "值类型：string"},
    {.key = "isLockedMessage_.*",
     .title = "锁定文本多语言",
     .edit = "string",
     .completion = "值类型：string",
     .english = "isLockedMessage_{LANG}",
     .regex = true,
     .offered = false},
    {"isLockedAlt", "更多锁定原因", "LogicBoolean", "bool"},
    {"isLockedAltMessage", "锁定原因描述", "string", "值类型：string"},
    {"isLockedAlt2", "更多锁定原因2", "LogicBoolean", "bool"},
    {"isLockedAlt2Message", "锁定文本2描述", "string", "值类型：string"},
    {"addResources", "增加资源", "price(s)", "值类型：price(s)"},
    {"price", "价格", "price(s)", "值类型：price(s)"},
    {"isGuiBlinking", "界面闪烁", "LogicBoolean", "bool"},
};

const std::vector<std::pair<std::string, std::string>> kTech = {
    {"1", "科技等级1"}, {"2", "科技等级2"}, {"3", "科技等级3"}};

TEST(CanBuildNode, OffersItsFourteenKeysButNotTheLanguageExpression) {
  expectKeywords("canBuild", kRows);
  const auto* set = nodeKeySet(reg(), "canBuild");
  ASSERT_TRUE(set);
  ASSERT_EQ(set->entries.size(), 14u);
  EXPECT_EQ(set->entries.front().text, "{'tag':'k','title':'name','tip':'名字','text':'name:','version':'canBuild'}");
  EXPECT_EQ(set->entries.back().text,
            "{'tag':'k','title':'isGuiBlinking','tip':'界面闪烁','text':'isGuiBlinking:','version':'canBuild'}");
}

TEST(CanBuildNode, FifteenDetailsRecordsTheExpressionRightAfterIsLockedMessage) {
  expectDetails("canBuild", kRows);
  const auto details = detailsOf(reg(), "canBuild");
  ASSERT_EQ(details.size(), 15u);
  EXPECT_EQ(details[6]->key, "isLockedMessage");
  EXPECT_EQ(details[7]->key, "isLockedMessage_.*");
  EXPECT_TRUE(details[7]->regex);
  // A lock message written for a language finds this record.
  for (const char* key : {"isLockedMessage_en", "isLockedMessage_zh-ch"}) {
    EXPECT_TRUE(RE2::FullMatch(key, RE2(details[7]->key))) << key;
  }
  EXPECT_EQ(details[7]->lines[0], "英文:isLockedMessage_{LANG}");
}

TEST(CanBuildNode, HintsArePlainChineseProse) { expectHints("canBuild", {}); }

TEST(CanBuildNode, ValueBlockHasThirteenCallsWithTheExpressionKeyAsPassed) {
  EXPECT_EQ(countOf(kRows, "bool"), 5u);
  EXPECT_EQ(countHints(kRows), 7u);
  EXPECT_EQ(countOf(kRows, "list"), 1u);
  expectBlock("canBuild", kRows, kTech);
  EXPECT_EQ(blockKeys("canBuild").size(), 13u);
  // The trigger prefix of the expression key holds its characters unchanged.
  EXPECT_EQ(valueSets(reg(), "isLockedMessage_.*:").size(), 1u);
}

TEST(CanBuildNode, TechOffersExactlyThreeLevels) {
  const auto sets = valueSets(reg(), "tech:");
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(texts(sets[0]->entries), listEntries(kTech));
  EXPECT_EQ(sets[0]->entries.back().text,
            "{'title':'科技等级3','text':'3','tip':'3','version':'值','icon':'b','tag':'v','priority':10}");
}

TEST(CanBuildNode, LogicLockKeysGetTheBooleanCompletionAndItsTranslation) {
  ASSERT_FALSE(reg().valueTranslations().empty());
  const auto& keys = reg().valueTranslations().front().keys;
  for (const char* key : {"isLocked", "isLockedAlt", "isLockedAlt2", "isGuiBlinking", "forceNano"}) {
    SCOPED_TRACE(key);
    EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end());
  }
  // pos and isVisible have no key-line rule of this node.
  for (const auto& s : reg().nodeKeywordSets()) {
    if (s.node == "canBuild") {
      EXPECT_NE(s.rule, "^ *pos *:.*");
      EXPECT_NE(s.rule, "^ *isVisible *:.*");
    }
  }
}

TEST(CanBuildNode, PriceAndMessagesKeepThisBlocksOwnHints) {
  for (const char* key : {"price", "addResources"}) {
    EXPECT_TRUE(offers(key, {valueRecord("参数", "", "值类型：price(s)", "提示")})) << key;
  }
  for (const char* key : {"isLockedMessage", "isLockedAltMessage", "isLockedAlt2Message"}) {
    EXPECT_TRUE(offers(key, {valueRecord("参数", "", "值类型：string", "提示")})) << key;
  }
  EXPECT_TRUE(offers("name", {valueRecord("参数", "", "值类型：string(s)", "提示")}));
}

}  // namespace
}  // namespace unitpack::package
