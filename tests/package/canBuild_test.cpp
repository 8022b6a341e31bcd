// The canBuild node: 14 keys, 15 details records with the per-language lock
// message, and a block of 13 value completions that leaves pos and isVisible
// to other blocks.
#include <gtest/gtest.h>

#include <algorithm>

#include <re2/re2.h>

#include "support/node_checks.h"

namespace unitpack::package {
namespace {

using namespace unitpack::testing;

// One row per details record. The row with `offered = false` has a record and a completion but is
// not proposed as a key, so 15 rows give 14 offered keys. The two `none` rows, `pos` and
// `isVisible`, bring the completions down to 13. `english` holds the readable form shown where the
// key itself is an expression.
const std::vector<ExpectedKey> kRows = {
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

// Value and title pairs for `tech`, the only `list` row.
const Values kTech = {{"1", "科技等级1"}, {"2", "科技等级2"}, {"3", "科技等级3"}};

TEST(CanBuildNode, OffersItsFourteenKeysButNotTheLanguageExpression) {
  expectKeywords("canBuild", kRows);
  const auto* set = nodeKeySet(registry(), "canBuild");
  // The set comes back as a pointer, so it has to be checked before its entries are read.
  ASSERT_TRUE(set);
  ASSERT_EQ(set->entries.size(), 14u);
  // Pins the exact text of an entry: the key is its title, the table's title becomes the tip, the
  // inserted text is the key with a colon, and the version is the node name.
  EXPECT_EQ(set->entries.front().text, "{'tag':'k','title':'name','tip':'名字','text':'name:','version':'canBuild'}");
  EXPECT_EQ(set->entries.back().text,
            "{'tag':'k','title':'isGuiBlinking','tip':'界面闪烁','text':'isGuiBlinking:','version':'canBuild'}");
}

TEST(CanBuildNode, FifteenDetailsRecordsTheExpressionRightAfterIsLockedMessage) {
  expectDetails("canBuild", kRows);
  const auto details = detailsOf(registry(), "canBuild");
  ASSERT_EQ(details.size(), 15u);
  // Indexes count from 0, so the seventh record is the plain key and the eighth its language
  // expression. A row inserted above them in the table shifts both numbers.
  EXPECT_EQ(details[6]->key, "isLockedMessage");
  EXPECT_EQ(details[7]->key, "isLockedMessage_.*");
  EXPECT_TRUE(details[7]->regex);
  // A lock message written for a language finds this record.
  for (const char* key : {"isLockedMessage_en", "isLockedMessage_zh"}) {
    // FullMatch needs the whole key to fit, so the plain `isLockedMessage`, which lacks the
    // underscore, would not match this expression.
    EXPECT_TRUE(RE2::FullMatch(key, RE2(details[7]->key))) << key;
  }
  EXPECT_EQ(details[7]->lines[0], "英文:isLockedMessage_{LANG}");
}

TEST(CanBuildNode, HintsArePlainChineseProse) { expectHints("canBuild", proseHints()); }

TEST(CanBuildNode, ValueBlockHasThirteenCallsWithTheExpressionKeyAsPassed) {
  // 5 booleans, 7 hints and 1 list add up to the 13 calls checked below.
  EXPECT_EQ(countOf(kRows, "bool"), 5u);
  EXPECT_EQ(countHints(kRows), 7u);
  EXPECT_EQ(countOf(kRows, "list"), 1u);
  expectBlock("canBuild", kRows, kTech);
  EXPECT_EQ(blockKeys("canBuild").size(), 13u);
  // The trigger prefix of the expression key holds its characters unchanged.
  EXPECT_EQ(valueSets(registry(), "isLockedMessage_.*:").size(), 1u);
}

TEST(CanBuildNode, TechOffersExactlyThreeLevels) {
  const auto sets = valueSets(registry(), "tech:");
  // Exactly one set may answer `tech:`, so a second block registering that prefix would fail here.
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0]->entries, entriesOf(list(kTech)));
  EXPECT_EQ(sets[0]->entries.back().text,
            "{'title':'科技等级3','text':'3','tip':'3','version':'值','icon':'b','tag':'v','priority':10}");
}

TEST(CanBuildNode, LogicLockKeysGetTheBooleanCompletionAndItsTranslation) {
  // Calling front() on an empty vector is undefined, hence the ASSERT before it.
  ASSERT_FALSE(registry().valueTranslations().empty());
  const auto& keys = registry().valueTranslations().front().keys;
  for (const char* key : {"isLocked", "isLockedAlt", "isLockedAlt2", "isGuiBlinking", "forceNano"}) {
    SCOPED_TRACE(key);
    // Checks membership only; unlike the attachment and attack tests it asks for no order or
    // unbroken run.
    EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end());
  }
  // pos and isVisible have no key-line rule of this node.
  for (const auto& s : registry().nodeKeywordSets()) {
    if (s.node == "canBuild") {
      // The rule is compared as text, so these strings have to follow the form in which key-line
      // rules are written, spaces included.
      EXPECT_NE(s.rule, "^ *pos *:.*");
      EXPECT_NE(s.rule, "^ *isVisible *:.*");
    }
  }
}

TEST(CanBuildNode, PriceAndMessagesKeepThisBlocksOwnHints) {
  for (const char* key : {"price", "addResources"}) {
    // The core block is expected to register its own hint for `price`, `值类型：int(price)`, so this
    // checks that the hint of this block is offered and not that it is the only one.
    EXPECT_TRUE(offers(key, typeHint("值类型：price(s)"))) << key;
  }
  for (const char* key : {"isLockedMessage", "isLockedAltMessage", "isLockedAlt2Message"}) {
    EXPECT_TRUE(offers(key, typeHint("值类型：string"))) << key;
  }
  EXPECT_TRUE(offers("name", typeHint("值类型：string(s)")));
}

}  // namespace
}  // namespace unitpack::package
