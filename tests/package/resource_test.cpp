// The resource node: five keys for local resources and a block of four value
// completions that also serves global resource sections.
#include <gtest/gtest.h>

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
    {"displayName", "显示名称", "string", "值类型：string"},
    {"displayNameShort", "显示短名称", "string", "none"},
    {"hidden", "隐藏", "bool", "bool"},
    {"equivalentGlobalResourceForAI", "作为AI的全局资源", "bool", "bool"},
    {"displayRoundedDown", "显示为整数", "bool", "bool"},
};

TEST(ResourceNode, OffersItsFiveKeysInOrderWithTheirTitles) {
  expectKeywords("resource", kRows);
  const auto* set = nodeKeySet(reg(), "resource");
  ASSERT_TRUE(set);
  ASSERT_EQ(set->entries.size(), 5u);
  EXPECT_EQ(set->entries.front().text,
            "{'tag':'k','title':'displayName','tip':'显示名称','text':'displayName:','version':'resource'}");
}

TEST(ResourceNode, DetailsRecordsFollowTheKeysWithExactEditTypes) { expectDetails("resource", kRows); }

TEST(ResourceNode, HintsArePlainChineseProse) { expectHints("resource", {}); }

TEST(ResourceNode, ValueBlockCompletesFourKeysAndLeavesTheShortName) {
  EXPECT_EQ(countOf(kRows, "bool"), 3u);
  EXPECT_EQ(countHints(kRows), 1u);
  expectBlock("resource", kRows, {});
  EXPECT_EQ(blockKeys("resource").size(), 4u);
  // The short name is completed by the global_resource block, for both kinds.
  EXPECT_TRUE(offers("displayNameShort", {valueRecord("参数", "", "值类型：string", "提示")}));
}

TEST(ResourceNode, TheKeysBothResourceKindsShareKeepOneTitleAndEditType) {
  const auto local = detailsOf(reg(), "resource");
  const auto global = detailsOf(reg(), "global_resource");
  for (const char* key : {"displayName", "displayNameShort", "hidden", "displayRoundedDown"}) {
    SCOPED_TRACE(key);
    const host::DetailsRecord *l = nullptr, *g = nullptr;
    for (const auto* d : local) l = d->key == key ? d : l;
    for (const auto* d : global) g = d->key == key ? d : g;
    ASSERT_TRUE(l && g);
    EXPECT_EQ(l->lines.at(1), g->lines.at(1));
    EXPECT_EQ(l->lines.at(3), g->lines.at(3));
  }
}

TEST(ResourceNode, ALocalResourceSectionMatchesOnlyThisNode) {
  std::vector<std::string> matching;
  for (const auto& n : reg().nodes()) {
    if (RE2::FullMatch("resource_gold", RE2(n.english))) matching.push_back(n.name);
  }
  EXPECT_EQ(matching, std::vector<std::string>{"resource"});
  for (const auto& n : reg().nodes()) {
    if (n.name == "resource") {
      EXPECT_TRUE(RE2::FullMatch("局部资源_gold", RE2(n.chinese)));
    }
  }
}

}  // namespace
}  // namespace unitpack::package
