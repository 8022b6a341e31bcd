// What `unitpack check` prints, run as a user runs it: the text on a terminal
// and through a pipe, the colours and when they are off, the notes left out
// and summed up, the closing line and its language (the language server's
// too), the exit code; and the other commands' refusal of an empty path.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "cli/check_fixes.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace unitpack::cli {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::ProgramRun;

const std::string kUnitEnd = "[graphics]\nimage: NONE\n[attack]\ncanAttack: false\n[movement]\nmovementType: LAND\n";

class CheckOutput : public ::testing::Test {
 protected:
  CheckOutput() {
    write("mod-info.txt", "[mod]\ntitle: t\n");
    // An error, a warning and a note; then a unit with notes alone (two old forms, a key repeated alike).
    write("units/a.ini",
          "[core]\nname: a\nprice: 1\nmaxHp: 1\nmass: 1\nradius: 1\nisBio: maybe\nmaxHP: 5\ncanBuild_1_name: a\n" +
              kUnitEnd);
    write("units/b.ini",
          "[core]\nname: b\nprice: 1\nmaxHp: 1\nmass: 1\nmass: 1\nradius: 1\ncanBuild_1_name: a\ncanBuild_2_name: b\n" +
              kUnitEnd);
  }
  std::string write(const std::string& name, const std::string& text) {
    auto p = dir_.path() / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  // unitpack with this test's package, preferences and (empty) settings, in the mod's folder.
  ProgramResult run(std::vector<std::string> args, std::vector<std::string> env = {}, bool terminal = false) {
    std::vector<std::string> all = {"--package", UNITPACK_TEST_ARCHIVE, "--prefs", (dir_ / "prefs.json").string()};
    if (!config_.empty()) all.insert(all.end(), {"--config", config_});
    all.insert(all.end(), args.begin(), args.end());
    // No NO_COLOR and a terminal that shows colours, unless the case says otherwise.
    auto named = [&](const std::string& name) {
      return std::any_of(env.begin(), env.end(),
                         [&](const std::string& e) { return e.substr(0, e.find('=')) == name; });
    };
    if (!named("NO_COLOR")) env.push_back("NO_COLOR");
    if (!named("TERM")) env.push_back("TERM=xterm");
    return testing::runUnitpack({all, env, terminal, dir_.path().string(), {}});
  }
  testing::ScratchDir dir_{"unitpack-checkout"};
  std::string config_;
};

constexpr const char* kError =
    "units/a.ini:7:8: error: isBio 的值 “maybe” 不是布尔值（true 或 false） [invalid-value]\n";
constexpr const char* kWarning =
    "units/a.ini:8:1: warning: [core] 中没有参数 maxHP，游戏不会读它；是不是 maxHp？ [unknown-key]\n";

TEST_F(CheckOutput, APipeGetsPlainLinesWithoutNotesThenTheirSumUpInChinese) {
  auto r = run({"check", "units"});
  EXPECT_EQ(r.code, 1) << r.err;  // an error
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, std::string(kError) + kWarning +
                       "检查了 2 个文件：1 个错误、1 个警告；另有 4 条提示（old-form 3、duplicate-key 1）未显示，"
                       "--notes 显示它们\n");
  auto en = run({"check", "units", "--lang", "en"});
  EXPECT_EQ(en.out.substr(en.out.rfind('\n', en.out.size() - 2) + 1),
            "checked 2 files: 1 error and 1 warning, and 4 notes (old-form 3, duplicate-key 1); --notes shows them\n");
}

TEST_F(CheckOutput, TheSeverityShownAndTheExitCode) {
  struct Case {
    std::vector<std::string> args;
    int code;
    size_t lines;  // of findings, before the closing line
    std::string closing;
  };
  const Case cases[] = {
      {{"check", "units", "--notes"}, 1, 6, "checked 2 files: 1 error, 1 warning and 4 notes\n"},
      {{"check", "units", "--severity", "note"}, 1, 6, "checked 2 files: 1 error, 1 warning and 4 notes\n"},
      {{"check", "units", "--severity", "warning"},
       1,
       2,
       "checked 2 files: 1 error and 1 warning, and 4 notes (old-form 3, duplicate-key 1); --notes shows them\n"},
      {{"check", "units", "--severity", "error"},
       1,
       1,
       "checked 2 files: 1 error, and 1 warning (unknown-key 1) and 4 notes (old-form 3, duplicate-key 1); --notes "
       "shows them\n"},
      // Notes alone: exit 0, and nothing but the closing line.
      {{"check", "units/b.ini"},
       0,
       0,
       "checked 1 file: 0 errors and 0 warnings, and 3 notes (old-form 2, duplicate-key 1); --notes shows them\n"},
  };
  for (const auto& c : cases) {
    auto args = c.args;
    args.insert(args.end(), {"--lang", "en"});
    SCOPED_TRACE(::testing::PrintToString(args));
    auto r = run(args);
    EXPECT_EQ(r.code, c.code) << r.err;
    size_t closing = r.out.rfind('\n', r.out.size() - 2) + 1;  // 0 when it is the only line
    EXPECT_EQ(r.out.substr(closing), c.closing);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), static_cast<long>(c.lines + 1)) << r.out;
  }
  // A warning alone does not fail the check.
  write("units/a.ini", "[core]\nname: a\nprice: 1\nmaxHp: 1\nmass: 1\nradius: 1\nmaxHP: 5\n" + kUnitEnd);
  EXPECT_EQ(run({"check", "units"}).code, 0);
  for (const auto& bad : std::vector<std::vector<std::string>>{
           {"--severity", "info"}, {"--color", "sometimes"}, {"--lang", "fr"}, {"--notes", "--severity", "error"}}) {
    auto args = bad;
    args.insert(args.begin(), {"check", "units"});
    auto r = run(args);
    EXPECT_EQ(r.code, 2) << ::testing::PrintToString(bad);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("unitpack: --", 0), 0u) << r.err;
  }
}

TEST_F(CheckOutput, ColourOnATerminalUnlessNoColorOrAsked) {
  const std::string colouredError = "\033[1munits/a.ini:7:8:\033[0m \033[1;31merror:\033[0m ";
  struct Case {
    const char* what;
    std::vector<std::string> args, env;
    bool terminal, coloured;
  };
  const Case cases[] = {
      {"a terminal", {}, {}, true, true},
      {"NO_COLOR on a terminal", {}, {"NO_COLOR=1"}, true, false},
      {"an empty NO_COLOR", {}, {"NO_COLOR="}, true, true},
      {"a dumb terminal", {}, {"TERM=dumb"}, true, false},
      {"--color never on a terminal", {"--color", "never"}, {}, true, false},
      {"a pipe", {}, {}, false, false},
      {"--color always through a pipe", {"--color", "always"}, {}, false, true},
      {"--color always over NO_COLOR", {"--colour", "always"}, {"NO_COLOR=1"}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"check", "units"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = run(args, c.env, c.terminal);
    EXPECT_EQ(r.code, 1);
    if (c.coloured) {
      EXPECT_NE(r.out.find(colouredError), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("\033[1;35mwarning:\033[0m"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("\033[1;31m1 个错误\033[0m"), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(r.out.find('\033'), std::string::npos) << r.out;
      EXPECT_NE(r.out.find(kError), std::string::npos) << r.out;
    }
  }
}

TEST_F(CheckOutput, TheLanguageFromTheSettingsFileAndTheProgressLineInIt) {
  for (int i = 0; i < 60; ++i) {
    write("many/u" + std::to_string(i) + ".ini", "[core]\nname: u" + std::to_string(i) + "\nmaxHP: 1\n");
  }
  auto zh = run({"check", "many", "--color", "never"}, {}, true);
  EXPECT_NE(zh.out.find("正在检查 "), std::string::npos) << zh.out;
  EXPECT_EQ(zh.out.find("checking"), std::string::npos) << zh.out;
  config_ = write("config.toml", "lang = \"en\"\n\n[checks]\nmissing-key = \"off\"\n");
  auto en = run({"check", "many", "--color", "never"}, {}, true);
  EXPECT_NE(en.out.find("checking "), std::string::npos) << en.out;
  EXPECT_NE(en.out.find("u0.ini:3:1: warning: [core] has no key maxHP"), std::string::npos) << en.out;
  EXPECT_NE(en.out.find("checked 60 files: "), std::string::npos) << en.out;
  // --lang wins over the file.
  EXPECT_NE(run({"check", "units", "--lang", "zh"}).out.find(kError), std::string::npos);
  config_ = write("config.toml", "lang = \"fr\"\n");
  auto bad = run({"check", "units"});
  EXPECT_EQ(bad.code, 2);
  EXPECT_EQ(bad.err, "unitpack: " + config_ + ":1: lang takes \"zh\" or \"en\", not \"fr\"\n");
}

// The settings file's lang is the language server's too, until the editor gives one.
TEST_F(CheckOutput, TheSettingsFileLanguageIsTheLanguageServersToo) {
  auto frame = [](const nlohmann::json& m) {
    std::string body = m.dump();
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  std::string uri = "file://" + (dir_ / "units" / "a.ini").string();
  std::string input =
      frame({{"jsonrpc", "2.0"},
             {"id", 1},
             {"method", "initialize"},
             {"params", {{"capabilities", nlohmann::json::object()}}}}) +
      frame({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", nlohmann::json::object()}}) +
      frame({{"jsonrpc", "2.0"},
             {"method", "textDocument/didOpen"},
             {"params",
              {{"textDocument",
                {{"uri", uri}, {"languageId", "ini"}, {"version", 1}, {"text", "[core]\nmaxHP: 1\n"}}}}}}) +
      frame({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "shutdown"}}) + frame({{"jsonrpc", "2.0"}, {"method", "exit"}});
  auto lsp = [&] {
    std::vector<std::string> args = {"--package", UNITPACK_TEST_ARCHIVE, "--prefs", (dir_ / "prefs.json").string()};
    if (!config_.empty()) args.insert(args.end(), {"--config", config_});
    args.push_back("lsp");
    return testing::runUnitpack({args, {}, false, dir_.path().string(), input});
  };
  auto zh = lsp();
  EXPECT_EQ(zh.code, 0) << zh.err;
  EXPECT_NE(zh.out.find("[core] 中没有参数 maxHP"), std::string::npos) << zh.out;
  config_ = write("config.toml", "lang = \"en\"\n");
  auto en = lsp();
  EXPECT_EQ(en.code, 0) << en.err;
  EXPECT_NE(en.out.find("[core] has no key maxHP"), std::string::npos) << en.out;
}

// JSON and SARIF hold every finding, notes included, whatever the text shows.
TEST_F(CheckOutput, JsonAndSarifHoldEveryFinding) {
  auto json = run({"--json", "check", "units", "--severity", "error"});
  EXPECT_EQ(json.code, 1);
  auto j = nlohmann::json::parse(json.out);
  EXPECT_EQ(j["files"], 2);
  std::multiset<std::string> severities;
  for (const auto& d : j["diagnostics"]) severities.insert(d["severity"]);
  EXPECT_EQ(severities, (std::multiset<std::string>{"error", "warning", "note", "note", "note", "note"}));
  auto sarif = nlohmann::json::parse(run({"check", "units", "--sarif", "--color", "always"}).out);
  EXPECT_EQ(sarif["runs"][0]["results"].size(), 6u);
}

// A translated file, written by the command, finds what its English form finds.
TEST_F(CheckOutput, ATranslatedFileFindsWhatItsEnglishFormFinds) {
  write("units/b.ini", "[core]\nname: b\ndont_load: true\n[turret_1]\nx: 1\ny: a\ncanShoot: true\n");
  auto found = [&](const std::string& folder) {
    auto r = run({"--json", "check", folder});
    EXPECT_EQ(r.code, 1) << r.err;
    std::multiset<std::string> out;
    auto report = nlohmann::json::parse(r.out);
    for (const auto& d : report["diagnostics"]) {
      out.insert(fs::path(d["file"].get<std::string>()).filename().string() + ":" +
                 std::to_string(d["line"].get<int>()) + ": " + d["code"].get<std::string>());
    }
    return out;
  };
  fs::create_directories(dir_ / "zh");
  ASSERT_EQ(run({"translate", "units/a.ini", "--to", "zh", "-o", "zh/a.ini"}).code, 0);
  ASSERT_EQ(run({"translate", "units/b.ini", "--to", "zh", "-o", "zh/b.ini"}).code, 0);
  std::ifstream in(dir_ / "zh" / "b.ini");
  std::string translated((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(translated.find("X: 1\nY: a\n"), std::string::npos) << translated;
  EXPECT_NE(translated.find(": 真"), std::string::npos) << translated;
  auto english = found("units");
  EXPECT_EQ(english.count("b.ini:6: invalid-value"), 1u) << ::testing::PrintToString(english);
  EXPECT_EQ(found("zh"), english);
}

// An empty path names no file: bad input, one line, never an internal error.
TEST_F(CheckOutput, ASweepOfManyModsReportsEachModsFilesInTheOrderNamed) {
  // Twelve mods (more than are scanned at once), each with one unknown key; the
  // first mod named twice, and named again through one of its files.
  std::vector<std::string> args = {"check", "--lang", "en", "--color", "never"};
  for (int i = 0; i < 12; ++i) {
    const std::string mod = "sweep/m" + std::to_string(i);
    write(mod + "/mod-info.txt", "[mod]\ntitle: t\n");
    write(mod + "/u.ini",
          "[core]\nname: u" + std::to_string(i) + "\nprice: 1\nmaxHp: 1\nmass: 1\nradius: 1\nmaxHP: 2\n" + kUnitEnd);
    args.push_back(mod);
  }
  args.push_back("sweep/m0");
  args.push_back("sweep/m0/u.ini");
  auto r = run(args);
  EXPECT_EQ(r.code, 0) << r.err;
  std::vector<std::string> files;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("has no key maxHP") != std::string::npos) files.push_back(line.substr(0, line.find(':')));
  }
  ASSERT_EQ(files.size(), 12u) << r.out;
  for (int i = 0; i < 12; ++i) EXPECT_EQ(files[i], "sweep/m" + std::to_string(i) + "/u.ini");
  args.insert(args.begin(), "--json");
  auto json = nlohmann::json::parse(run(args).out);
  EXPECT_EQ(json["files"], 12);
  EXPECT_EQ(json["diagnostics"].size(), 12u);
}

// --fix and --diff: each code that offers a fix, before and after, the bytes
// on disk; a fix that is not certain, or that would make the file read
// otherwise, is left.
TEST_F(CheckOutput, FixWritesTheCertainFixesAllOrNothingAndDiffWritesNone) {
  const std::string head = "[core]\nname: f\nprice: 1\nmaxHp: 1\nmass: 1\nradius: 1\n";
  const std::string unit = head + kUnitEnd;  // a complete unit, for the sections a case adds
  struct FixCase {
    std::string code, before, after;                               // u.ini of the case's folder
    std::vector<std::pair<std::string, std::string>> others = {};  // other files there, which stay as they are
  };
  const std::vector<FixCase> cases = {
      {"unknown-key (one near)", head + "tecLevel: 2\n" + kUnitEnd, head + "techLevel: 2\n" + kUnitEnd},
      {"unknown-key (several near): left", head + "explodeOnDeathGroundCollosion: true\n" + kUnitEnd,
       head + "explodeOnDeathGroundCollosion: true\n" + kUnitEnd},
      {"full-width-colon", head + "tech\xEF\xBC\x9A 1\r\n" + kUnitEnd, head + "tech: 1\r\n" + kUnitEnd},
      {"equals-separator", head + "isBio=true\n" + kUnitEnd, head + "isBio:true\n" + kUnitEnd},
      {"equals-separator and unknown-key on one line", head + "tecLevel=2\n" + kUnitEnd,
       head + "techLevel:2\n" + kUnitEnd},
      {"unknown-section", unit + "[turet_1]\nx: 1\n", unit + "[turret_1]\nx: 1\n"},
      {"unknown-section onto a header the file has: left", head + "[movment]\nmovementType: LAND\n" + kUnitEnd,
       head + "[movment]\nmovementType: LAND\n" + kUnitEnd},
      {"renamed onto a key the section has: left", head + "maxHP: 2\nmaxHp: 3\n" + kUnitEnd,
       head + "maxHP: 2\nmaxHp: 3\n" + kUnitEnd},
      {"unknown-function (one near)", unit + "[action_a]\nautoTrigger: if self.isFlyin()\n",
       unit + "[action_a]\nautoTrigger: if self.isFlying()\n"},
      {"unknown-argument (one near)", unit + "[action_a]\nautoTrigger: if self.hp(lesThan=5)\n",
       unit + "[action_a]\nautoTrigger: if self.hp(lessThan=5)\n"},
      {"unknown-unit (one near)",
       unit + "[action_a]\nspawnUnits: flameTurett\n",
       unit + "[action_a]\nspawnUnits: flameTurret\n",
       {{"turret.ini", "[core]\nname: flameTurret\ndont_load: true\n"}}},
      {"letter-case of a section", unit + "[action_a]\nplayAnimation: Deploy\n[animation_deploy]\n",
       unit + "[action_a]\nplayAnimation: deploy\n[animation_deploy]\n"},
      {"letter-case of a file",
       "[core]\ncopyFrom: base.ini\nname: g\n",
       "[core]\ncopyFrom: Base.ini\nname: g\n",
       {{"Base.ini", "[core]\ndont_load: true\n"}}},
      // Offered in the editor, never applied: whether the game finds "base" as base.template is not known.
      {"copy-extension: left",
       "[core]\ncopyFrom: base\nname: g\n",
       "[core]\ncopyFrom: base\nname: g\n",
       {{"base.template", "[core]\ndont_load: true\n"}}},
      // The inserted value is only an example.
      {"missing-key: left", "[core]\nname: f\n" + kUnitEnd, "[core]\nname: f\n" + kUnitEnd},
      // The newer form is another section, not the same key renamed: no fix.
      {"old-form: left", unit + "[core]\ncanBuild_1_name: f\n", unit + "[core]\ncanBuild_1_name: f\n"},
  };
  auto read = [](const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::vector<std::string> paths;
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string folder = "fix/" + std::to_string(i) + "/";
    paths.push_back(write(folder + "u.ini", cases[i].before));
    for (const auto& [name, text] : cases[i].others) write(folder + name, text);
  }
  auto unchangedOthers = [&] {
    for (size_t i = 0; i < cases.size(); ++i) {
      for (const auto& [name, text] : cases[i].others) {
        EXPECT_EQ(read((dir_.path() / "fix" / std::to_string(i) / name).string()), text) << cases[i].code;
      }
    }
  };
  auto diff = run({"check", "fix", "--diff", "--lang", "en"});
  EXPECT_EQ(diff.code, 1);
  EXPECT_NE(diff.out.find("-tecLevel: 2\n+techLevel: 2\n"), std::string::npos) << diff.out;
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(read(paths[i]), cases[i].before) << "--diff wrote";

  auto fixed = run({"check", "fix", "--fix", "--lang", "en", "--color", "never"});
  EXPECT_NE(fixed.err.find("fixed 11 findings in 10 files"), std::string::npos) << fixed.err;
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(read(paths[i]), cases[i].after) << cases[i].code;
  unchangedOthers();
  // Then the check runs again and reports what remains, as a check of the fixed files does.
  auto remains = run({"check", "fix", "--lang", "en", "--color", "never"});
  EXPECT_EQ(fixed.out, remains.out);
  EXPECT_EQ(fixed.code, remains.code);
  EXPECT_NE(remains.out.find("explodeOnDeathGroundCollosion"), std::string::npos) << remains.out;
  EXPECT_EQ(remains.out.find("tecLevel"), std::string::npos) << remains.out;

  auto again = run({"check", "fix", "--fix", "--lang", "en"});
  EXPECT_EQ(again.err.find("fixed"), std::string::npos) << "a second --fix changes nothing";
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(read(paths[i]), cases[i].after) << cases[i].code;
  EXPECT_EQ(run({"check", "fix", "--diff"}).out, "");

  // Five files to fix; the third cannot be written: all five stay as they were.
  std::vector<std::string> five;
  for (int i = 0; i < 5; ++i)
    five.push_back(write("five/u" + std::to_string(i) + ".ini", head + "tecLevel: 2\n" + kUnitEnd));
  fs::permissions(five[2], fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  auto failed = run({"check", "five", "--fix", "--lang", "en"});
  EXPECT_EQ(failed.code, 2);
  EXPECT_NE(failed.err.find("u2.ini"), std::string::npos) << failed.err;
  EXPECT_NE(failed.err.find("read-only"), std::string::npos) << failed.err;
  EXPECT_NE(failed.err.find("none of the 5 files was written"), std::string::npos) << failed.err;
  for (const auto& p : five) EXPECT_EQ(read(p), head + "tecLevel: 2\n" + kUnitEnd) << p;
}

// patch and git take a file name in a diff's header up to a tab, else up to
// its first blank: a name with one ends in a tab, as diff and git write it.
TEST_F(CheckOutput, TheDiffEndsANameThatHoldsABlankWithATab) {
  const std::string fixable = "[core]\nname: f\nprice: 1\nmaxHp: 1\nmass: 1\nradius: 1\ntecLevel: 2\n" + kUnitEnd;
  write("named/\xE5\x9D\xA6 \xE5\x85\x8B.ini", fixable);  // 坦 克.ini
  write("named/plain.ini", fixable);
  auto diff = run({"check", "named", "--diff"});
  EXPECT_EQ(diff.code, 1);
  EXPECT_NE(diff.out.find("--- named/\xE5\x9D\xA6 \xE5\x85\x8B.ini\t\n+++ named/\xE5\x9D\xA6 \xE5\x85\x8B.ini\t\n@@ "),
            std::string::npos)
      << diff.out;
  EXPECT_NE(diff.out.find("--- named/plain.ini\n+++ named/plain.ini\n@@ "), std::string::npos) << diff.out;
}

// The fixes of five files, the third changed since it was checked: none is
// written, and the message names that file.
TEST_F(CheckOutput, FixesWriteNothingWhenAFileChangedSinceItWasChecked) {
  std::vector<FixedFile> files;
  for (int i = 0; i < 5; ++i) {
    const std::string before = "[core]\nname: u" + std::to_string(i) + "\ntecLevel: 1\n";
    const std::string path = write("changed/u" + std::to_string(i) + ".ini", before);
    files.push_back({path, "changed/u" + std::to_string(i) + ".ini", before, "[core]\nname: u\ntechLevel: 1\n", 1});
  }
  const std::string meanwhile = "[core]\nname: edited\n";
  write("changed/u2.ini", meanwhile);
  try {
    writeFixedFiles(files);
    ADD_FAILURE() << "a file changed since it was checked was fixed";
  } catch (const UsageError& e) {
    EXPECT_EQ(e.message, "changed/u2.ini: changed since it was checked; nothing was fixed");
  }
  auto read = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(read(files[i].path), i == 2 ? meanwhile : files[i].before);
}

// A unitpack.toml applies to the files under its folder, the nearest alone:
// a subfolder's replaces the root's there (it adds nothing to it); one that
// does not parse is a warning and counts as none; each mod of a sweep has its own.
TEST_F(CheckOutput, TheNearestUnitpackTomlAppliesToTheFilesUnderIt) {
  const std::string faults = "[core]\nname: u\nprice: 1\nmaxHp: 1\nmass: 1\nradius: 1\ntecLevel: 1\nx: 1\n" + kUnitEnd +
                             "[turret_1]\nx: 1\nx: 2\n";  // unknown-key and duplicate-key, warnings by default
  write("unitpack.toml", "[checks]\nunknown-key = \"error\"\nduplicate-key = \"off\"\n");
  write("top/u.ini", faults);
  write("sub/unitpack.toml", "[checks]\nunknown-key = \"off\"\n");
  write("sub/deeper/u.ini", faults);
  write("broken/unitpack.toml", "[checks\n");
  write("broken/u.ini", faults);
  write("other/mod-info.txt", "[mod]\ntitle: other\n");
  write("other/unitpack.toml", "[checks]\nunknown-key = \"note\"\n");
  write("other/u.ini", faults);
  auto r = run({"--json", "check", "top", "sub", "broken", "other", "--notes"});
  std::map<std::string, std::string> told;  // "FOLDER CODE" → severity
  const auto report = nlohmann::json::parse(r.out);
  for (const auto& d : report["diagnostics"]) {
    const std::string file = fs::path(d["file"].get<std::string>()).begin()->string();  // as named: relative
    told[file + " " + d["code"].get<std::string>()] = d["severity"];
  }
  EXPECT_EQ(told, (std::map<std::string, std::string>{{"top unknown-key", "error"},
                                                      {"sub duplicate-key", "warning"},
                                                      {"broken unknown-key", "error"},
                                                      {"other unknown-key", "note"},
                                                      {"other duplicate-key", "warning"}}))
      << r.out;
  EXPECT_NE(r.err.find("unitpack: warning: " + (dir_.path() / "broken" / "unitpack.toml").string() + ":"),
            std::string::npos)
      << r.err;
}

TEST_F(CheckOutput, AnEmptyPathIsBadInputInEveryCommand) {
  const std::vector<std::vector<std::string>> commands = {{"show", ""},           {"show", "--merged", ""},
                                                          {"diagnose", ""},       {"check", ""},
                                                          {"translate", ""},      {"symbols", ""},
                                                          {"definition", ":1:1"}, {"references", ":1:1"},
                                                          {"rename", ":1:1", "x"}};
  for (const auto& args : commands) {
    SCOPED_TRACE(::testing::PrintToString(args));
    auto r = run(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("unitpack: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.err.find("an empty path names no file") != std::string::npos ||
                r.err.find("the position names no file") != std::string::npos)
        << r.err;
  }
}

}  // namespace
}  // namespace unitpack::cli
