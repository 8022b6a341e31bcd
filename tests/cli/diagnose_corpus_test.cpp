// diagnose and check over every file of the shared corpus of real mods: both
// judge completeness on what the game loads as a unit, by one rule, so they
// report the same missing sections and keys for every file, and where check
// judges none, diagnose says why and passes.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "support/corpus.h"
#include "support/run_cli.h"
#include "support/scratch_dir.h"

namespace unitpack::cli {
namespace {

namespace fs = std::filesystem;

// What check reports missing in each file, by the diagnosis's own lines ("[core] 节点缺少 mass 参数").
std::map<std::string, std::set<std::string>> checkedMissing(const std::vector<std::string>& options,
                                                            const fs::path& mod) {
  std::vector<std::string> args = options;
  args.insert(args.end(), {"--json", "check", "--root", mod.string(), mod.string()});
  auto r = testing::runCli(args);
  EXPECT_LT(r.code, 2) << r.err;
  std::map<std::string, std::set<std::string>> out;
  const auto report = nlohmann::json::parse(r.out);
  for (const auto& d : report["diagnostics"]) {
    if (d["code"] != "missing-key" && d["code"] != "missing-section") continue;

    std::string message = d["message"];
    out[fs::absolute(d["file"].get<std::string>()).lexically_normal().string()].insert(
        message.substr(0, message.find("：")));
  }
  return out;
}

TEST(DiagnoseCorpus, DiagnoseAndCheckAgreeOnTheCompletenessOfEveryFile) {
  auto corpus = testing::corpusDir();
  if (!corpus) GTEST_SKIP() << "no corpus";
  testing::ScratchDir dir("unitpack-diagnose-corpus");
  const std::vector<std::string> options = {"--package", UNITPACK_TEST_ARCHIVE,
                                            "--prefs",   (dir.path() / "prefs.json").string(),
                                            "--config",  (dir.path() / "none.toml").string()};
  std::ofstream(dir.path() / "none.toml") << "";
  size_t files = 0, judged = 0, incomplete = 0;
  for (const char* part : {"units", "mods"}) {
    for (const auto& mod : fs::directory_iterator(*corpus / part)) {
      if (!mod.is_directory()) continue;
      auto checked = checkedMissing(options, mod.path());
      for (const auto& entry : fs::recursive_directory_iterator(mod.path())) {
        std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".ini" && ext != ".template")) continue;
        const std::string path = entry.path().lexically_normal().string();
        SCOPED_TRACE(path);
        ++files;
        std::vector<std::string> args = options;
        args.insert(args.end(), {"--json", "diagnose", "--root", mod.path().string(), path});
        auto r = testing::runCli(args);
        ASSERT_LT(r.code, 2) << r.err;
        auto shown = nlohmann::json::parse(r.out);
        const std::set<std::string>& found = checked[path];
        if (shown.contains("not_judged")) {
          EXPECT_EQ(r.code, 0);
          EXPECT_TRUE(found.empty()) << "check judged what diagnose says it does not";
          continue;
        }
        ++judged;
        std::set<std::string> missing;
        for (const auto& e : shown["events"]) {
          if (e["kind"] != "dialog") continue;
          std::istringstream lines(e["content"].get<std::string>());
          for (std::string line; std::getline(lines, line);) {
            if (!line.empty()) missing.insert(line);
          }
        }
        EXPECT_EQ(r.code, missing.empty() ? 0 : 1);
        EXPECT_EQ(missing, found);
        incomplete += missing.empty() ? 0 : 1;
      }
    }
  }
  EXPECT_EQ(files, 307u + 1342u);
  EXPECT_GT(judged, 0u);
  EXPECT_GT(incomplete, 0u);
}

}  // namespace
}  // namespace unitpack::cli
