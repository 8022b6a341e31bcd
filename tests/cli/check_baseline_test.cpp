// `unitpack check --baseline FILE`: the findings accepted once (--update) are
// held back while their lines keep their text, wherever the lines move and
// whatever the messages' language; the SARIF report marks them, names files
// from the mod's root and fingerprints each result.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "host/uri.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace unitpack::cli {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;

const std::string kUnitEnd = "[graphics]\nimage: NONE\n[attack]\ncanAttack: false\n[movement]\nmovementType: LAND\n";
const std::string kCore = "[core]\nname: NAME\nprice: 1\nmaxHp: 1\nmass: 1\nradius: 1\n";
// A Chinese name with a space, as mods have them.
const std::string kTank = "units/坦 克.ini";

std::string unit(const std::string& name, const std::string& coreLines, const std::string& movementLines = "") {
  std::string core = kCore;
  core.replace(core.find("NAME"), 4, name);
  return core + coreLines + kUnitEnd + movementLines;
}

class CheckBaseline : public ::testing::Test {
 protected:
  CheckBaseline() {
    write("mod-info.txt", "[mod]\ntitle: t\n");
    // An error, a warning, and one more warning twice on two lines alike.
    write(kTank, unit("tank", "isBio: maybe\nmaxHP: 5\nfoo: 1\n", "foo: 1\n"));
    write("units/b.ini", unit("b", "maxHQ: 5\n"));
  }
  void write(const std::string& name, const std::string& text) {
    auto p = dir_.path() / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  std::string read(const std::string& name) {
    std::ifstream in(dir_.path() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  ProgramResult run(std::vector<std::string> args) {
    std::vector<std::string> all = {"--package", UNITPACK_TEST_ARCHIVE, "--prefs",
                                    (dir_.path() / "prefs.json").string()};
    all.insert(all.end(), args.begin(), args.end());
    // No settings file of the user's.
    std::vector<std::string> env = {"NO_COLOR=1", "XDG_CONFIG_HOME=" + (dir_.path() / "config").string()};
    return testing::runUnitpack({all, env, false, dir_.path().string(), {}});
  }
  ProgramResult update(std::vector<std::string> paths = {"units"}) {
    std::vector<std::string> args = {"check", "--lang", "en", "--baseline", "baseline.json", "--update"};
    args.insert(args.end(), paths.begin(), paths.end());
    return run(args);
  }
  ProgramResult check(const std::string& lang = "en") {
    return run({"check", "--lang", lang, "--baseline", "baseline.json", "units"});
  }
  nlohmann::json sarif(std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"check", "--sarif", "--lang", "en"};
    args.insert(args.end(), more.begin(), more.end());
    auto r = run(args);
    EXPECT_TRUE(r.code == 0 || r.code == 1) << r.err;
    return nlohmann::json::parse(r.out);
  }
  testing::ScratchDir dir_{"unitpack-baseline"};
};

TEST_F(CheckBaseline, HoldsBackWhatItAcceptedWhereverItsLinesMove) {
  ASSERT_EQ(run({"check", "units"}).code, 1);  // the error
  auto u = update();
  EXPECT_EQ(u.code, 0) << u.err;
  EXPECT_EQ(u.out, "");
  EXPECT_EQ(u.err, "baseline.json: the baseline holds 5 findings of 2 files\n");
  // Diff-friendly: one line an entry, sorted by file, code and fingerprint; the two alike counted once.
  std::istringstream lines(read("baseline.json"));
  std::vector<std::string> entries;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("{\"file\"") != std::string::npos) entries.push_back(line);
  }
  ASSERT_EQ(entries.size(), 4u) << read("baseline.json");
  EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end()));
  EXPECT_NE(entries[0].find("\"file\": \"units/b.ini\", \"code\": \"unknown-key\""), std::string::npos);
  EXPECT_NE(entries[1].find("\"file\": \"units/坦 克.ini\", \"code\": \"invalid-value\""), std::string::npos);
  auto doc = nlohmann::json::parse(read("baseline.json"));
  EXPECT_EQ(doc["unitpack_baseline"], 1);
  std::map<int, int> counts;
  for (const auto& e : doc["findings"]) ++counts[e["count"].get<int>()];
  EXPECT_EQ(counts, (std::map<int, int>{{1, 3}, {2, 1}}));

  const std::string held = "checked 2 files: 0 errors and 0 warnings; the baseline held back 5 findings\n";
  EXPECT_EQ(check().out, held);
  // Lines inserted above every finding, one of them indented and the file's ends now CRLF: still held back, in
  // either language.
  std::string moved = "# a comment\n\n\n" + unit("tank", "isBio: maybe\n   maxHP: 5\nfoo: 1\n", "foo: 1\n");
  std::string crlf;
  for (char c : moved) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  write(kTank, crlf);
  write("units/b.ini", "\n\n" + unit("b", "\nmaxHQ: 5\n"));
  auto r = check();
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, held);
  EXPECT_EQ(check("zh").out, "检查了 2 个文件：0 个错误、0 个警告；基线隐去了 5 个问题\n");

  // A third line alike is one more than the baseline holds: it is shown. A new error fails the check.
  write(kTank, unit("tank", "isBio: maybe\nmaxHP: 5\nfoo: 1\n", "foo: 1\n[action_1]\nfoo: 1\n"));
  r = check();
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out,
            "units/坦 克.ini:18:1: warning: [action_1] has no key foo; the game does not read it [unknown-key]\n" +
                held.substr(0, held.find(':')) + ": 0 errors and 1 warning; the baseline held back 5 findings\n");
  write("units/b.ini", unit("b", "maxHQ: 5\nisBio: perhaps\n"));
  EXPECT_EQ(check().code, 1);

  // A finding that is gone is counted, and --update drops it.
  write("units/b.ini", unit("b", ""));
  write(kTank, unit("tank", "isBio: maybe\nmaxHP: 5\nfoo: 1\n", "foo: 1\n"));
  EXPECT_EQ(check().out,
            "checked 2 files: 0 errors and 0 warnings; the baseline held back 4 findings, and 1 of its findings is no "
            "longer found (--update drops them)\n");
  EXPECT_EQ(check("zh").out,
            "检查了 2 个文件：0 个错误、0 个警告；基线隐去了 4 个问题，基线中另有 1 个问题已不再出现（--update "
            "会删去它们）\n");
  EXPECT_EQ(update().err, "baseline.json: the baseline holds 4 findings of 1 file\n");
  EXPECT_EQ(check().out, "checked 2 files: 0 errors and 0 warnings; the baseline held back 4 findings\n");
}

// The JSON report, like the text, holds only the findings the baseline does not.
TEST_F(CheckBaseline, TheJsonReportLeavesOutWhatIsHeldBack) {
  update();
  write("units/b.ini", unit("b", "maxHQ: 5\nmaxHZ: 5\n"));
  auto r = run({"--json", "check", "--baseline", "baseline.json", "units"});
  EXPECT_EQ(r.code, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["files"], 2);
  ASSERT_EQ(j["diagnostics"].size(), 1u);
  EXPECT_EQ(j["diagnostics"][0]["line"], 8);
}

// --update replaces the entries of the files it checks, keeps those of the
// others, and drops those of files that are gone.
TEST_F(CheckBaseline, UpdateRewritesOnlyTheFilesItChecks) {
  update();
  write("units/b.ini", unit("b", ""));
  write(kTank, unit("tank", "isBio: maybe\n"));
  EXPECT_EQ(update({"units/b.ini"}).err, "baseline.json: the baseline holds 4 findings of 1 file\n");
  EXPECT_EQ(read("baseline.json").find("units/b.ini"), std::string::npos);
  EXPECT_EQ(update({kTank}).err, "baseline.json: the baseline holds 1 finding of 1 file\n");
  write("units/c.ini", unit("c", "maxHQ: 5\n"));
  update({"units/c.ini"});
  fs::remove(dir_.path() / kTank);
  EXPECT_EQ(update({"units/c.ini"}).err, "baseline.json: the baseline holds 1 finding of 1 file\n");
  EXPECT_EQ(read("baseline.json").find("坦"), std::string::npos);
  // The files are named from the baseline's folder, wherever check runs.
  fs::create_directories(dir_.path() / "ci");
  auto r = run({"check", "--lang", "en", "--baseline", "ci/../baseline.json", (dir_.path() / "units").string()});
  EXPECT_EQ(r.out, "checked 2 files: 0 errors and 0 warnings; the baseline held back 1 finding\n");
}

TEST_F(CheckBaseline, ABaselineThatCannotBeReadIsBadInput) {
  struct Case {
    std::string text;  // of baseline.json; empty: no file
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {"", {"--baseline", "baseline.json"}, "baseline.json"},
      {"[1, 2", {"--baseline", "baseline.json"}, "baseline.json: not a JSON text"},
      {R"({"findings": []})", {"--baseline", "baseline.json"}, "baseline.json: not a baseline of unitpack check"},
      {R"({"unitpack_baseline": 2, "findings": []})", {"--baseline", "baseline.json"}, "another format (2;"},
      {R"({"unitpack_baseline": 1, "findings": [{"file": "units/b.ini", "code": "unknown-key", "count": 0}]})",
       {"--baseline", "baseline.json"},
       "baseline.json: finding 1 needs"},
      {"", {"--update"}, "--update writes the file that --baseline FILE names"},
      {"", {"--baseline", "baseline.json", "--update", "--sarif"}, "prints no report"},
      {"", {"--baseline", "no/such/folder.json", "--update"}, "no/such/folder.json"},
      {"", {"--baseline", ""}, "the baseline file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    fs::remove(dir_.path() / "baseline.json");
    if (!c.text.empty()) write("baseline.json", c.text);
    std::vector<std::string> args = {"check", "units"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = run(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // --update writes anew a file it cannot read, and says so.
  write("baseline.json", "[1, 2");
  auto r = update();
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.err.find("warning: baseline.json: not a JSON text"), std::string::npos) << r.err;
  EXPECT_EQ(nlohmann::json::parse(read("baseline.json"))["findings"].size(), 4u);
}

TEST_F(CheckBaseline, SarifNamesFilesFromTheModRootAndMarksTheBaseline) {
  auto log = sarif({"units"});
  const auto& run0 = log["runs"][0];
  const std::string root = host::fileUri(fs::absolute(dir_.path()).lexically_normal()) + "/";
  EXPECT_EQ(run0["originalUriBaseIds"]["SRCROOT"]["uri"], root);
  const auto& driver = run0["tool"]["driver"];
  EXPECT_EQ("unitpack " + driver["version"].get<std::string>() + "\n", run({"--version"}).out);
  EXPECT_TRUE(driver["informationUri"].get<std::string>().ends_with("README.md"));
  std::map<std::string, std::vector<std::string>> fingerprints;  // by file
  for (const auto& r : run0["results"]) {
    const auto& at = r["locations"][0]["physicalLocation"]["artifactLocation"];
    EXPECT_EQ(at["uriBaseId"], "SRCROOT");
    EXPECT_FALSE(r.contains("baselineState"));
    fingerprints[at["uri"]].push_back(r["partialFingerprints"]["unitpackLine/v1"]);
  }
  ASSERT_EQ(fingerprints.size(), 2u);
  const auto& tank = fingerprints["units/%E5%9D%A6%20%E5%85%8B.ini"];
  ASSERT_EQ(tank.size(), 4u);
  // The two findings alike share the fingerprint and are told apart by their number.
  std::string same = tank[3].substr(0, tank[3].find(':'));
  EXPECT_EQ(tank[2], same + ":1");
  EXPECT_EQ(tank[3], same + ":2");
  EXPECT_EQ(same.size(), 32u);
  EXPECT_EQ(same.find_first_not_of("0123456789abcdef"), std::string::npos);

  update();
  EXPECT_NE(read("baseline.json").find("\"fingerprint\": \"" + same + "\", \"count\": 2"), std::string::npos);
  write("units/b.ini", unit("b", ""));                                                 // its finding gone
  write(kTank, unit("tank", "isBio: maybe\nmaxHP: 5\nfoo: 1\nbar: 2\n", "foo: 1\n"));  // one new
  auto marked = sarif({"--baseline", "baseline.json", "units"});
  std::map<std::string, int> states;
  for (const auto& r : marked["runs"][0]["results"]) {
    ++states[r["baselineState"]];
    if (r["baselineState"] != "absent") continue;
    const auto& place = r["locations"][0]["physicalLocation"];
    EXPECT_EQ(place["artifactLocation"]["uri"], "units/b.ini");
    EXPECT_EQ(place["region"], (nlohmann::json{{"startLine", 1}, {"endLine", 13}}));
    EXPECT_EQ(r["ruleId"], "unknown-key");
  }
  EXPECT_EQ(states, (std::map<std::string, int>{{"absent", 1}, {"new", 1}, {"unchanged", 4}}));
}

// Each mod checked in one run is a base of its own.
TEST_F(CheckBaseline, SarifGivesEachModItsBase) {
  write("other mod/mod-info.txt", "[mod]\ntitle: o\n");
  write("other mod/u.ini", unit("u", "maxHQ: 5\n"));
  auto log = sarif({"units", "other mod"});
  const auto& bases = log["runs"][0]["originalUriBaseIds"];
  EXPECT_EQ(bases.size(), 2u);
  EXPECT_TRUE(bases["SRCROOT2"]["uri"].get<std::string>().ends_with("/other%20mod/"));
  const auto& last = log["runs"][0]["results"].back()["locations"][0]["physicalLocation"]["artifactLocation"];
  EXPECT_EQ(last, (nlohmann::json{{"uri", "u.ini"}, {"uriBaseId", "SRCROOT2"}}));
}

}  // namespace
}  // namespace unitpack::cli
