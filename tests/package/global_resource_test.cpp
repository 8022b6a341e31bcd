// The global_resource node: seven keys and a block of four value completions;
// the keys it shares with local resources are completed once, mostly by the
// resource block.
#include <gtest/gtest.h>

#include "support/node_checks.h"

namespace unitpack::package {
namespace {

using namespace unitpack::testing;

const std::vector<ExpectedKey> kRows = {
    {"displayName", "显示名称", "string", "none"},
    {"displayNameShort", "显示短名称", "string", "值类型：string"},
    {"hidden", "隐藏", "bool", "none"},
    {"priority", "优先级", "float", "值类型：float"},
    {"displayColor", "显示颜色", "color", "值类型：color"},
    {"displayRoundedDown", "显示为整数", "bool", "none"},
    {"displayWhenZero", "为零时显示", "bool", "bool"},
};

TEST(GlobalResourceNode, OffersItsSevenKeysInOrderWithTheirTitles) {
  expectKeywords("global_resource", kRows);
  const auto* set = nodeKeySet(registry(), "global_resource");
  ASSERT_TRUE(set);
  ASSERT_EQ(set->entries.size(), 7u);
  EXPECT_EQ(set->entries.back().text,
            "{'tag':'k','title':'displayWhenZero','tip':'为零时显示','text':'displayWhenZero:','version':"
            "'global_resource'}");
}

TEST(GlobalResourceNode, DetailsRecordsFollowTheKeysWithExactEditTypes) { expectDetails("global_resource", kRows); }

TEST(GlobalResourceNode, HintsArePlainChineseProse) { expectHints("global_resource", proseHints()); }

TEST(GlobalResourceNode, ValueBlockCompletesFourKeys) {
  EXPECT_EQ(countOf(kRows, "bool"), 1u);
  EXPECT_EQ(countHints(kRows), 3u);
  expectBlock("global_resource", kRows);
  EXPECT_EQ(blockKeys("global_resource").size(), 4u);
}

TEST(GlobalResourceNode, SharedKeysAreCompletedInSectionsOfEitherResourceKind) {
  // Served by the resource block, offered here too since the prefix names no node.
  EXPECT_TRUE(offers("displayName", typeHint("值类型：string")));
  for (const char* key : {"hidden", "displayRoundedDown"}) {
    EXPECT_TRUE(offers(key, boolean())) << key;
  }
  // priority keeps a type hint of its own beside the levels of effects.
  EXPECT_TRUE(offers("priority", typeHint("值类型：float")));
}

TEST(GlobalResourceNode, AGlobalResourceSectionIsNeverALocalOne) {
  EXPECT_EQ(nodesMatching("global_resource_gold"), std::vector<std::string>{"global_resource"});
}

}  // namespace
}  // namespace unitpack::package
