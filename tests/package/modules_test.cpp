// The module table: the node table against the compiled vocabularies, and
// the three orders in which the package walks its nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "package/modules.h"

namespace unitpack::package {
namespace {

TEST(NodeTable, NamesEveryCompiledVocabularyOnceAndNoOther) {
  std::multiset<std::string_view> table, compiled;
  for (auto name : nodeNames(NodeOrder::Load)) table.insert(name);
  for (const auto* v : compiledVocabularies()) compiled.insert(v->name);
  EXPECT_EQ(table, compiled);
  EXPECT_EQ(table.size(), 17u);
  for (auto order : {NodeOrder::Block, NodeOrder::Translation}) {
    auto names = nodeNames(order);
    EXPECT_EQ(std::multiset<std::string_view>(names.begin(), names.end()), table);
  }
}

TEST(NodeTable, DecalLoadsBeforeCoreBlocksGoByNameTranslationsStartWithDecal) {
  auto load = nodeNames(NodeOrder::Load), block = nodeNames(NodeOrder::Block);
  auto translation = nodeNames(NodeOrder::Translation);
  EXPECT_TRUE(std::is_sorted(block.begin(), block.end()));
  auto decal = std::find(load.begin(), load.end(), "decal");
  ASSERT_NE(decal + 1, load.end());
  EXPECT_EQ(decal[1], "core");
  std::vector<std::string_view> swapped = load;
  std::iter_swap(swapped.begin() + (decal - load.begin()), swapped.begin() + (decal - load.begin()) + 1);
  EXPECT_EQ(swapped, block);  // otherwise by name
  EXPECT_EQ(translation.front(), "decal");
  EXPECT_TRUE(std::is_sorted(translation.begin() + 1, translation.end()));
}

TEST(NodeTable, VocabulariesFollowTheOrdersAndTheLoadListStartsWithTheNodeModules) {
  auto load = nodeNames(NodeOrder::Load), block = nodeNames(NodeOrder::Block);
  ASSERT_EQ(vocabulariesInLoadOrder().size(), load.size());
  for (size_t i = 0; i < load.size(); ++i) {
    EXPECT_EQ(vocabulariesInLoadOrder()[i]->name, load[i]);
    EXPECT_EQ(vocabulariesInBlockOrder()[i]->name, block[i]);
    EXPECT_EQ(loadList()[i], nodeModulePath(load[i]));
  }
  EXPECT_EQ(nodeModulePath("core"), "节点/core/core");
  EXPECT_EQ(detailsModulePath("core"), "节点/core/详情");
  EXPECT_EQ(loadList().size(), 29u);
  EXPECT_EQ(loadList().back(), "对话框/公告");
}

}  // namespace
}  // namespace unitpack::package
