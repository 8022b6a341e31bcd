// The module table (the node table against the compiled vocabularies, the
// three orders in which the package walks its nodes) and the one load path.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "cli/dump.h"
#include "package/modules.h"
#include "package/open.h"
#include "support/loaded_package.h"
#include "support/scratch_dir.h"

namespace unitpack::package {
namespace {

// Multisets keep duplicates, so a name listed twice in the node table makes the two sides differ,
// where plain sets would hide it.
TEST(NodeTable, NamesEveryCompiledVocabularyOnceAndNoOther) {
  std::multiset<std::string_view> table, compiled;
  for (auto name : nodeNames(NodeOrder::Load)) table.insert(name);
  for (const auto* v : compiledVocabularies()) compiled.insert(v->name);
  EXPECT_EQ(table, compiled);
  EXPECT_EQ(table.size(), 17u);
  // The block and translation orders must be permutations of the load order. Collecting them into
  // a multiset drops the sequence and compares only the names and how often each occurs.
  for (auto order : {NodeOrder::Block, NodeOrder::Translation}) {
    auto names = nodeNames(order);
    EXPECT_EQ(std::multiset<std::string_view>(names.begin(), names.end()), table);
  }
}

// A load for a front end that reads some parts of the registry runs only the
// modules that register them, and each part it reads is the whole load's.
TEST(OneLoadPath, ALoadForSomePartsRegistersEachOfThemAsAWholeLoadDoes) {
  // The opened package is a temporary that ends with this statement, so what stays for comparison
  // is the dump and not the host.
  auto whole = cli::dumpHost(*open(testing::testLoadOptions()).host);
  struct Case {
    host::RegistryParts reads;
    // Members in same must equal the whole load's, and those in empty must hold nothing. A member
    // in neither list is not checked, such as value_translations in the second case.
    std::vector<std::string> same, empty;  // dump members
  };
  const Case cases[] = {
      {host::RegistryParts::only(false, true, true, false),  // details
       {"nodes", "details", "key_translations", "value_translations"},
       {"node_keyword_sets", "global_keyword_sets", "highlight_groups"}},
      {host::RegistryParts::only(true, false, true, false),  // complete
       {"nodes", "node_keyword_sets", "global_keyword_sets", "key_translations"},
       {"details", "highlight_groups"}},
      {host::RegistryParts::only(false, false, false, true),  // highlight
       {"nodes", "highlight_groups"},
       {"node_keyword_sets", "global_keyword_sets", "details", "key_translations", "value_translations"}},
  };
  for (const auto& c : cases) {
    // The options are moved into open, so each case builds its own.
    auto options = testing::testLoadOptions();
    options.reads = c.reads;
    auto part = cli::dumpHost(*open(std::move(options)).host);
    for (const auto& member : c.same) EXPECT_EQ(part[member], whole[member]) << member;
    for (const auto& member : c.empty) EXPECT_TRUE(part[member].empty()) << member;
    EXPECT_EQ(part["preferences"], whole["preferences"]);  // the version stamp is stored all the same
  }
}

TEST(NodeTable, DecalLoadsBeforeCoreBlocksGoByNameTranslationsStartWithDecal) {
  auto load = nodeNames(NodeOrder::Load), block = nodeNames(NodeOrder::Block);
  auto translation = nodeNames(NodeOrder::Translation);
  EXPECT_TRUE(std::is_sorted(block.begin(), block.end()));
  auto decal = std::find(load.begin(), load.end(), "decal");
  // decal needs a successor before decal[1] is read, hence the fatal check.
  ASSERT_NE(decal + 1, load.end());
  EXPECT_EQ(decal[1], "core");
  // Load order differs from name order by one swap: canBuild, decal, core, effect becomes
  // canBuild, core, decal, effect, which is the block order.
  std::vector<std::string_view> swapped = load;
  std::iter_swap(swapped.begin() + (decal - load.begin()), swapped.begin() + (decal - load.begin()) + 1);
  EXPECT_EQ(swapped, block);  // otherwise by name
  EXPECT_EQ(translation.front(), "decal");
  // The check starts at the second name because decal stands first out of its alphabetical place.
  EXPECT_TRUE(std::is_sorted(translation.begin() + 1, translation.end()));
}

TEST(NodeTable, VocabulariesFollowTheOrdersAndTheLoadListStartsWithTheNodeModules) {
  auto load = nodeNames(NodeOrder::Load), block = nodeNames(NodeOrder::Block);
  // This check is fatal because the loop below uses positions of load as indexes into the
  // vocabularies.
  ASSERT_EQ(vocabulariesInLoadOrder().size(), load.size());
  for (size_t i = 0; i < load.size(); ++i) {
    EXPECT_EQ(vocabulariesInLoadOrder()[i]->name, load[i]);
    EXPECT_EQ(vocabulariesInBlockOrder()[i]->name, block[i]);
    EXPECT_EQ(loadList()[i], nodeModulePath(load[i]));
  }
  EXPECT_EQ(nodeModulePath("core"), "节点/core/core");
  EXPECT_EQ(detailsModulePath("core"), "节点/core/详情");
  // 17 node modules come first, which leaves 12 further entries, the last of them checked below.
  EXPECT_EQ(loadList().size(), 29u);
  EXPECT_EQ(loadList().back(), "对话框/公告");
}

TEST(Open, AMissingOrBrokenArchiveIsAnErrorNamingTheFile) {
  testing::ScratchDir dir("unitpack-open");
  const std::string missing = (dir / "none.zip").string(), broken = dir.write("broken.zip", "not a zip");
  // Three ways to fail: a path that does not exist, a file that is no archive, and a directory.
  for (const std::string& file : {missing, broken, dir.path().string()}) {
    OpenOptions o;
    o.archive = file;
    try {
      open(std::move(o));
      // Reached only when open returns. The failure is not fatal, so the remaining paths are still
      // tried.
      ADD_FAILURE() << file << " opened";
    } catch (const OpenError& e) {
      EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
    }
  }
}

TEST(Open, InstallsEveryModuleAndLoadsOnlyWhenAsked) {
  auto options = testing::testLoadOptions();
  // Without the load, modules are installed and can be looked up, but none has run.
  options.load = false;
  auto bare = open(std::move(options));
  EXPECT_TRUE(bare.host->modulesRun().empty());
  EXPECT_TRUE(bare.warnings.empty());
  EXPECT_EQ(bare.archiveFile, UNITPACK_TEST_ARCHIVE);
  for (const auto& path : loadList()) EXPECT_TRUE(bare.host->hasModule(path)) << path;
  for (const char* path : {"main", "其他/诊断", "全局/移动方式", "节点/core/详情"})
    EXPECT_TRUE(bare.host->hasModule(path));
  auto loaded = open(testing::testLoadOptions());
  EXPECT_EQ(loaded.host->modulesRun().size(), 47u);  // main, 17 node and 17 details modules, 12 others
}

}  // namespace
}  // namespace unitpack::package
