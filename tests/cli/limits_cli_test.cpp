// What a file of a mod can make the model do, tried as an attacker would, on
// the real executable under resource limits: each input once took gigabytes,
// minutes or the stack. Each run must end by itself within the limits, with
// its findings at file:line:col, and never by a signal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "model/merge.h"
#include "support/bounded_run.h"
#include "support/scratch_dir.h"

namespace unitpack::cli {
namespace {

namespace fs = std::filesystem;
using testing::Bounds;
using testing::runBounded;

// Far below what the attacks took before they were bounded (24 GB, 1.9 GB, minutes of processor time).
constexpr Bounds kBounds{size_t{2} << 30, 120, 0};

class LimitsCli : public ::testing::Test {
 protected:
  LimitsCli() { write("mod-info.txt", "[mod]\ntitle: t\n"); }
  std::string write(const std::string& name, const std::string& text) {
    auto p = dir_.path() / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  testing::BoundedResult run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--prefs", (dir_ / "prefs.json").string()});
    auto r = runBounded(args, kBounds);
    EXPECT_EQ(r.signal, 0) << r.describe();
    return r;
  }
  testing::ScratchDir dir_{"unitpack-limits"};
};

// The layers line of show --merged.
std::string layersOf(const std::string& shown) {
  size_t at = shown.find("# layers:");
  return at == std::string::npos ? std::string() : shown.substr(at, shown.find('\n', at) - at);
}

// @define values that each use the one before ten times: 10 bytes, 100, …
std::string tenfoldDefines(int levels, const std::string& uses) {
  std::string t = "[core]\nname: a\n[turret_1]\n@define a0: xxxxxxxxxx\n";
  for (int i = 1; i < levels; ++i) {
    t += "@define a" + std::to_string(i) + ": ";
    for (int j = 0; j < 10; ++j) t += "${a" + std::to_string(i - 1) + "}";
    t += "\n";
  }
  return t + uses;
}

TEST_F(LimitsCli, DefinesThatGrowTenfoldAreRefusedPastTheirBound) {
  struct Case {
    const char* what;
    std::string text;
    std::string where;  // the first refusal
  };
  std::string manyUses;  // 2,000 keys of 50 KB each: within the bound of a value, not of the unit
  for (int i = 0; i < 2000; ++i) manyUses += "k" + std::to_string(i) + ": ${a3}${a3}${a3}${a3}${a3}\n";
  const Case cases[] = {
      {"one value", tenfoldDefines(12, "x: ${a11}\n"), "u0.ini:8:13: "},
      {"many values", tenfoldDefines(4, manyUses), ":"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string name = "u" + std::to_string(n++) + ".ini";
    std::string path = write(name, c.text);
    auto shown = run({"show", path, "--merged"});
    EXPECT_EQ(shown.exitCode, 0) << shown.describe();
    EXPECT_LT(shown.outBytes, model::kMaxDefinedTotal + 3 * c.text.size() + (size_t{1} << 20));
    auto checked = run({"check", path, "--lang", "en"});
    EXPECT_EQ(checked.exitCode, 1) << checked.describe();
    EXPECT_NE(checked.out.find(c.where), std::string::npos) << checked.out.substr(0, 2000);
    EXPECT_NE(checked.out.find("with ${…} replaced would pass 64 KiB"), std::string::npos);
    EXPECT_NE(checked.out.find("[define-too-large]"), std::string::npos);
  }
}

// Each file copies the next two: 2^60 paths through 60 files.
TEST_F(LimitsCli, ACopyFromDiamondLayersEachFileOnce) {
  constexpr int kFiles = 60;
  for (int i = 0; i < kFiles; ++i) {
    std::string sources;
    for (int j : {i + 1, i + 2}) {
      if (j < kFiles) sources += (sources.empty() ? "" : ", ") + ("f" + std::to_string(j) + ".ini");
    }
    write("f" + std::to_string(i) + ".ini", "[core]\n" + (sources.empty() ? "" : "copyFrom: " + sources + "\n") + "k" +
                                                std::to_string(i) + ": " + std::to_string(i) + "\n");
  }
  auto shown = run({"show", (dir_ / "f0.ini").string(), "--merged"});
  ASSERT_EQ(shown.exitCode, 0) << shown.describe();
  std::string layers = layersOf(shown.out);
  for (int i = 0; i < kFiles; ++i) {
    std::string name = " f" + std::to_string(i) + ".ini";
    size_t at = layers.find(name);
    EXPECT_NE(at, std::string::npos) << name;
    EXPECT_EQ(layers.find(name, at + 1), std::string::npos) << name << " layered twice: " << layers;
    EXPECT_NE(shown.out.find("k" + std::to_string(i) + ": "), std::string::npos);
  }
  EXPECT_LT(layers.find(" f59.ini"), layers.find(" f58.ini")) << "a file's sources come before it";
  auto checked = run({"check", dir_.path().string()});
  EXPECT_EQ(checked.exitCode, 1) << checked.describe();
}

// Each template pulls in the next two, 40 levels deep, in one file.
TEST_F(LimitsCli, AnAtCopyFromSectionDiamondIsPulledInOnce) {
  constexpr int kLevels = 40;
  std::string t = "[core]\nname: a\n";
  for (int i = 0; i < kLevels; ++i) {
    t += "[template_s" + std::to_string(i) + "]\n@copyFromSection: template_s" + std::to_string(i + 1) +
         ", template_s" + std::to_string(i + 2) + "\nk" + std::to_string(i) + ": " + std::to_string(i) + "\n";
  }
  t += "[template_s" + std::to_string(kLevels) + "]\n[template_s" + std::to_string(kLevels + 1) + "]\nlast: 1\n";
  t += "[turret_1]\n@copyFromSection: template_s0\n";
  std::string path = write("u.ini", t);
  auto shown = run({"show", path, "--merged"});
  ASSERT_EQ(shown.exitCode, 0) << shown.describe();
  std::string turret = shown.out.substr(shown.out.find("[turret_1]"));
  for (int i = 0; i < kLevels; ++i) EXPECT_NE(turret.find("\nk" + std::to_string(i) + ": "), std::string::npos) << i;
  EXPECT_NE(turret.find("\nlast: 1"), std::string::npos);
}

// A chain of 50,000 files, each copying the next: the stack once overflowed,
// and checking it was quadratic. It is followed 64 files deep and said so.
TEST_F(LimitsCli, ALongCopyFromChainIsBoundedAndChecksInTime) {
  constexpr int kFiles = 50000;
  for (int i = 0; i < kFiles; ++i) {
    write("c" + std::to_string(i) + ".ini",
          "[core]\n" + (i + 1 < kFiles ? "copyFrom: c" + std::to_string(i + 1) + ".ini\n" : std::string()) + "name: c" +
              std::to_string(i) + "\n");
  }
  std::string first = (dir_ / "c0.ini").string();
  auto shown = run({"show", first, "--merged"});
  EXPECT_EQ(shown.exitCode, 0) << shown.describe();
  std::string layers = layersOf(shown.out);
  EXPECT_NE(layers.find(" c63.ini"), std::string::npos) << layers;
  EXPECT_EQ(layers.find(" c64.ini"), std::string::npos) << "followed 64 files deep: " << layers;
  auto diagnosed = run({"diagnose", first});
  EXPECT_EQ(diagnosed.exitCode, 1) << diagnosed.describe();
  // The whole chain under the processor-time limit: quadratic work would take hours.
  auto checked = run({"check", dir_.path().string(), "--lang", "en"});
  EXPECT_EQ(checked.exitCode, 1) << checked.describe();
  EXPECT_NE(checked.out.find("c0.ini:2:11: error: the copyFrom chain is deeper than 64 files (followed up to "
                             "c64.ini) [inheritance-too-deep]"),
            std::string::npos)
      << checked.out.substr(0, 2000);
  EXPECT_EQ(checked.out.find("c49936.ini:2:11"), std::string::npos) << "a chain within the bound is not reported";
}

TEST_F(LimitsCli, ACopyFromCycleIsReportedInEachOfItsFiles) {
  write("a.ini", "[core]\ncopyFrom: b.ini\nname: a\n");
  write("b.ini", "[core]\nname: b\ncopyFrom: c.ini\n");
  write("c.ini", "[core]\ncopyFrom: a.ini, d.ini\nname: c\n");
  write("d.ini", "[core]\nname: d\n");
  write("e.ini", "[core]\ncopyFrom: a.ini\nname: e\n");  // copies the cycle, is not in it
  auto checked = run({"check", dir_.path().string(), "--lang", "en"});
  EXPECT_EQ(checked.exitCode, 1) << checked.describe();
  for (const char* at : {"a.ini:2:11: error: copyFrom b.ini", "b.ini:3:11: error: copyFrom c.ini",
                         "c.ini:2:11: error: copyFrom a.ini"}) {
    EXPECT_NE(checked.out.find(at), std::string::npos) << at << "\n" << checked.out;
  }
  size_t cycles = 0;
  for (size_t at = checked.out.find("[inheritance-cycle]"); at != std::string::npos;
       at = checked.out.find("[inheritance-cycle]", at + 1)) {
    ++cycles;
  }
  EXPECT_EQ(cycles, 3u) << checked.out;
  EXPECT_EQ(checked.out.find("e.ini:2:11"), std::string::npos);
}

}  // namespace
}  // namespace unitpack::cli
