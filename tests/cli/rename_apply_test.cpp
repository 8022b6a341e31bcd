// rename --apply writes every file of the rename or none: a file that may not
// be written, or that another program writes meanwhile, leaves the whole mod
// as it was, byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/run_cli.h"
#include "support/scratch_dir.h"

namespace unitpack::cli {
namespace {

namespace fs = std::filesystem;

// A unit and the five factories that build it: renaming it edits six files.
class RenameApply : public ::testing::Test {
 protected:
  RenameApply() {
    write("mod-info.txt", "[mod]\ntitle: t\n");
    files.push_back(write("a_tank.ini", "[core]\nname: tank\n"));
    for (int i = 1; i <= 5; ++i) {
      files.push_back(write("f" + std::to_string(i) + ".ini",
                            "[core]\nname: factory" + std::to_string(i) + "\n[canBuild_1]\nname: tank\n"));
    }
    for (const auto& f : files) before.push_back(read(f));
  }
  std::string write(const std::string& name, const std::string& text) { return dir_.write(name, text); }
  static std::string read(const std::string& p) { return testing::ScratchDir::read(p); }
  testing::CliResult rename() {
    return testing::runCli({"--package", UNITPACK_TEST_ARCHIVE, "--prefs", (dir_ / "prefs.json").string(), "rename",
                            files[0] + ":2:7", "heavy", "--apply"});
  }
  // How many of the files hold the new name.
  size_t renamed(size_t skip = SIZE_MAX) {
    size_t n = 0;
    for (size_t i = 0; i < files.size(); ++i) n += i != skip && read(files[i]).find("heavy") != std::string::npos;
    return n;
  }
  // Nothing but the files themselves (no staged or kept copy) stands in the folder.
  void onlyTheFiles() {
    for (const auto& e : fs::directory_iterator(dir_.path())) {
      EXPECT_EQ(e.path().filename().string().find(".unitpack-"), std::string::npos) << e.path();
    }
  }
  testing::ScratchDir dir_{"unitpack-rename-apply"};
  std::vector<std::string> files, before;
};

TEST_F(RenameApply, AFileThatMayNotBeWrittenLeavesEveryFileAsItWas) {
  ::chmod(files[2].c_str(), 0444);
  auto refused = rename();
  EXPECT_EQ(refused.code, 2);
  EXPECT_NE(refused.err.find(files[2] + ": is read-only; not written"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("none of the 6 files was written"), std::string::npos) << refused.err;
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(read(files[i]), before[i]) << files[i];
  onlyTheFiles();
  ::chmod(files[2].c_str(), 0644);
  auto applied = rename();
  ASSERT_EQ(applied.code, 0) << applied.err;
  EXPECT_NE(applied.err.find("6 edits in 6 files, written"), std::string::npos) << applied.err;
  EXPECT_EQ(renamed(), files.size());
  struct stat st {};
  ASSERT_EQ(::stat(files[2].c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u) << "each file keeps its mode";
  onlyTheFiles();
}

// Another program rewrites one file (same bytes, new time) all the while:
// each run writes all six files or none of them.
TEST_F(RenameApply, AFileRewrittenMeanwhileLeavesAllOrNothing) {
  constexpr size_t kRewritten = 3;
  std::atomic<bool> stop{false};
  std::thread other([&] {
    while (!stop) {
      std::ofstream(files[kRewritten], std::ios::binary) << before[kRewritten];
      std::this_thread::yield();
    }
  });
  int written = 0, refusedRuns = 0;
  for (int run = 0; run < 60; ++run) {
    for (size_t i = 0; i < files.size(); ++i) {
      if (i != kRewritten) std::ofstream(files[i], std::ios::binary) << before[i];
    }
    auto r = rename();
    size_t n = renamed(kRewritten);
    if (r.code == 0) {
      ++written;
      EXPECT_EQ(n, files.size() - 1) << "run " << run << " said it wrote every file";
    } else {
      ++refusedRuns;
      EXPECT_EQ(r.code, 2) << r.err;
      EXPECT_EQ(n, 0u) << "run " << run << " left " << n << " files renamed: " << r.err;
    }
  }
  stop = true;
  other.join();
  onlyTheFiles();
  EXPECT_EQ(written + refusedRuns, 60);
}

}  // namespace
}  // namespace unitpack::cli
