// A sweep of many mods in one `check` lets each mod go once its files are
// written: 20 copies of a mod are checked within twice the memory of one.
// Asserted with RLIMIT_DATA, never by timing: the least limit under which
// one copy is checked is found by halving, and the sweep must then pass
// under twice that limit. (A run that keeps every mod, as --diff does, needs
// between four and five times one copy's limit here.)
//
// RLIMIT_DATA counts the heap and every private writable mapping, thread
// stacks among them; a malloc arena reserves its 64 MiB without write access
// and counts only as it is used. So the threads are fixed (--jobs 1: one
// scan at a time on one thread beside the main one, in both runs alike) and
// malloc keeps one arena (MALLOC_ARENA_MAX=1), so that both runs count the
// same stacks and the limit measures what the mods hold.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/bounded_run.h"
#include "support/scratch_dir.h"

namespace unitpack::cli {
namespace {

namespace fs = std::filesystem;
using testing::Bounds;
using testing::runBounded;

// One unit file of the mod: a few hundred lines (with findings: a misspelt
// key, a missing section) so that each copy holds texts, parses and findings.
std::string unitText(int i) {
  std::string n = std::to_string(i);
  std::string t = "[core]\nname: unit" + n + "\nprice: " + std::to_string(100 + i) +
                  "\nmaxHp: 400\nmass: 3000\ntechLevel: 1\nbuildSpeed: 2s\nmaxHP: 1\ncopyFrom: base.ini\n"
                  "[graphics]\nimage: NONE\ntotal_frames: 1\n[attack]\ncanAttack: true\nmaxAttackRange: 300\n";
  for (int t2 = 0; t2 < 12; ++t2) {
    std::string k = std::to_string(t2);
    t += "[turret_" + k + "]\nx: 0\ny: " + k + "\nprojectile: " + k + "\nbarrelX: 2\nturnSpeed: 3\n";
    t += "[projectile_" + k + "]\ndirectDamage: " + std::to_string(10 + t2) + "\nspeed: 5\nlife: 90\n";
  }
  for (int a = 0; a < 8; ++a) {
    t += "[action_" + std::to_string(a) + "]\ntext: act " + std::to_string(a) + "\nprice: 10\nconvertTo: unit" +
         std::to_string((i + a) % 50) + "\n";
  }
  return t;
}

class SweepMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::addressSpaceIsBounded()) {
      GTEST_SKIP() << "the address sanitizer's shadow counts against RLIMIT_DATA";
    }
    // One malloc arena for every thread of the child (it inherits this).
    ::setenv("MALLOC_ARENA_MAX", "1", 1);
    for (int c = 0; c < kCopies; ++c) {
      fs::path mod = dir_ / ("copy" + std::to_string(c));
      fs::create_directories(mod / "units");
      dir_.write("copy" + std::to_string(c) + "/mod-info.txt", "[mod]\ntitle: sweep\n");
      dir_.write("copy" + std::to_string(c) + "/units/base.ini", "[core]\ndont_load: true\nmaxHp: 1\n");
      for (int i = 0; i < kUnits; ++i) {
        dir_.write("copy" + std::to_string(c) + "/units/u" + std::to_string(i) + ".ini", unitText(i));
      }
      mods_.push_back(mod.string());
    }
  }
  void TearDown() override { ::unsetenv("MALLOC_ARENA_MAX"); }

  testing::BoundedResult check(const std::vector<std::string>& mods, size_t data) {
    std::vector<std::string> args = {"--prefs", (dir_ / "prefs.json").string(), "check", "--jobs", "1"};
    args.insert(args.end(), mods.begin(), mods.end());
    Bounds bounds;
    bounds.data = data;
    bounds.cpuSeconds = 300;  // a guard, far past what a run takes
    return runBounded(args, bounds);
  }

  // Checked as without a limit: the same exit and the same report.
  static bool same(const testing::BoundedResult& r, const testing::BoundedResult& free) {
    return r.signal == 0 && r.exitCode == free.exitCode && r.outBytes == free.outBytes;
  }

  static constexpr int kCopies = 20;
  static constexpr int kUnits = 300;
  testing::ScratchDir dir_{"unitpack-sweep-memory"};
  std::vector<std::string> mods_;
};

TEST_F(SweepMemory, TwentyCopiesOfAModAreCheckedWithinTwiceTheMemoryOfOne) {
  const std::vector<std::string> one = {mods_.front()};
  auto free = check(one, 0);
  ASSERT_EQ(free.signal, 0) << free.describe();
  ASSERT_EQ(free.exitCode, 1) << free.describe();  // it finds the misspelt key
  // The least limit (to 1 MiB) under which one copy is checked as without one.
  size_t fails = 0, passes = size_t{1} << 30;
  ASSERT_TRUE(same(check(one, passes), free)) << check(one, passes).describe();
  while (passes - fails > (size_t{1} << 20)) {
    size_t mid = fails + (passes - fails) / 2;
    (same(check(one, mid), free) ? passes : fails) = mid;
  }
  auto sweep = check(mods_, 2 * passes);
  EXPECT_EQ(sweep.signal, 0) << sweep.describe();
  EXPECT_EQ(sweep.exitCode, 1) << "one copy needs " << (passes >> 20) << " MiB; 20 copies fail within "
                               << (2 * passes >> 20) << " MiB: " << sweep.describe();
  // Every copy was checked: the last one's findings are at the report's end.
  EXPECT_NE(sweep.outEnd.find("copy" + std::to_string(kCopies - 1) + "/units/u"), std::string::npos)
      << sweep.outEnd.substr(0, 2000);
}

}  // namespace
}  // namespace unitpack::cli
