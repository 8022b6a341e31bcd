// The checks over the shared corpus of real mods: completeness is never
// raised for a file that inherits what it needs or that the game does not
// load as a unit, and every file is read.
#include <gtest/gtest.h>

#include <set>

#include "model/report.h"
#include "support/corpus.h"

namespace unitpack::model {
namespace {

TEST(CorpusChecks, CompletenessOnlyWhereTheMergedUnitLacksWhatTheGameNeeds) {
  auto corpus = testing::corpusDir();
  if (!corpus) GTEST_SKIP() << "no corpus";
  std::set<std::string> incomplete;
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(*corpus / "units")) {
    if (!entry.is_directory()) continue;
    Mod mod(entry.path());
    mod.scan(4);
    std::vector<std::pair<const Mod*, const ModFile*>> all;
    for (const auto* f : mod.files()) all.emplace_back(&mod, f);
    files += all.size();
    for (const auto& f : checkFiles(all, {}, 4)) {
      EXPECT_NE(f.code, "file-unreadable") << f.file->path;
      if (f.code != "missing-key" && f.code != "missing-section") continue;
      EXPECT_TRUE(f.file->loadedAsUnit()) << f.file->path << " is no unit the game loads";
      MergedUnit u = merge(mod, *f.file);
      EXPECT_FALSE(u.inheritsFromGame) << f.file->path;
      EXPECT_TRUE(u.problems.empty()) << f.file->path;
      incomplete.insert(f.file->path.filename().string());
    }
  }
  EXPECT_EQ(files, 307u);
  // The one unit of the corpus that lacks what the game requires, in itself and in all it inherits.
  EXPECT_EQ(incomplete, (std::set<std::string>{"red.ini"}));
}

}  // namespace
}  // namespace unitpack::model
