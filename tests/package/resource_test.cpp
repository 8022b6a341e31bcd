// The resource node: five keys for local resources and a block of four value
// completions that also serves global resource sections.
#include <gtest/gtest.h>

#include <re2/re2.h>

#include "support/node_checks.h"

namespace unitpack::package {
namespace {

using namespace unitpack::testing;

// The word none in the fourth column marks a key that this block leaves without a completion. It
// still counts as a keyword and still has a details record, so the five rows give five keywords
// but only four completions.
const std::vector<ExpectedKey> kRows = {
    {"displayName", "显示名称", "string", "值类型：string"},
    {"displayNameShort", "显示短名称", "string", "none"},
    {"hidden", "隐藏", "bool", "bool"},
    {"equivalentGlobalResourceForAI", "作为AI的全局资源", "bool", "bool"},
    {"displayRoundedDown", "显示为整数", "bool", "bool"},
};

TEST(ResourceNode, OffersItsFiveKeysInOrderWithTheirTitles) {
  expectKeywords("resource", kRows);
  const auto* set = nodeKeySet(registry(), "resource");
  ASSERT_TRUE(set);
  // Entry count before content: front() below needs at least one entry.
  ASSERT_EQ(set->entries.size(), 5u);
  EXPECT_EQ(set->entries.front().text,
            "{'tag':'k','title':'displayName','tip':'显示名称','text':'displayName:','version':'resource'}");
}

TEST(ResourceNode, DetailsRecordsFollowTheKeysWithExactEditTypes) { expectDetails("resource", kRows); }

TEST(ResourceNode, HintsArePlainChineseProse) { expectHints("resource", proseHints()); }

TEST(ResourceNode, ValueBlockCompletesFourKeysAndLeavesTheShortName) {
  // Three booleans and one hint make the four rules of the block; displayNameShort, marked none,
  // is the fifth row and falls in neither count.
  EXPECT_EQ(countOf(kRows, "bool"), 3u);
  EXPECT_EQ(countHints(kRows), 1u);
  expectBlock("resource", kRows);
  EXPECT_EQ(blockKeys("resource").size(), 4u);
  // The short name is completed by the global_resource block, for both kinds.
  EXPECT_TRUE(offers("displayNameShort", typeHint("值类型：string")));
}

TEST(ResourceNode, TheKeysBothResourceKindsShareKeepOneTitleAndEditType) {
  const auto local = detailsOf(registry(), "resource");
  const auto global = detailsOf(registry(), "global_resource");
  // equivalentGlobalResourceForAI is left out, as the comparison covers only keys that both kinds
  // have.
  for (const char* key : {"displayName", "displayNameShort", "hidden", "displayRoundedDown"}) {
    SCOPED_TRACE(key);
    const host::DetailsRecord *l = nullptr, *g = nullptr;
    // Each loop keeps the pointer it has unless the key matches, so a key without a record leaves
    // null, which the ASSERT below catches before the lines are read.
    for (const auto* d : local) l = d->key == key ? d : l;
    for (const auto* d : global) g = d->key == key ? d : g;
    ASSERT_TRUE(l && g);
    EXPECT_EQ(l->lines.at(1), g->lines.at(1));
    EXPECT_EQ(l->lines.at(3), g->lines.at(3));
  }
}

TEST(ResourceNode, ALocalResourceSectionMatchesOnlyThisNode) {
  // The whole list of matching nodes is compared, so the test also fails if the pattern of
  // global_resource or of some other node grows wide enough to take in this section.
  EXPECT_EQ(nodesMatching("resource_gold"), std::vector<std::string>{"resource"});
  for (const auto& n : registry().nodes()) {
    if (n.name == "resource") {
      EXPECT_TRUE(RE2::FullMatch("局部资源_gold", RE2(n.chinese)));
    }
  }
}

}  // namespace
}  // namespace unitpack::package
