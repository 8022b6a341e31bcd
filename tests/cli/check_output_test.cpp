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
#include <set>
#include <sstream>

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

// --fix and --diff: each fixable code before and after, the bytes on disk.
TEST_F(CheckOutput, FixWritesTheCertainFixesAllOrNothingAndDiffWritesNone) {
  const std::string head = "[core]\nname: f\nprice: 1\nmaxHp: 1\nmass: 1\nradius: 1\n";
  struct FixCase {
    std::string code, before, after;
  };
  const std::vector<FixCase> cases = {
      {"unknown-key (one near)", head + "tecLevel: 2\n", head + "techLevel: 2\n"},
      {"unknown-key (several near): left", head + "explodeOnDeathGroundCollosion: true\n",
       head + "explodeOnDeathGroundCollosion: true\n"},
      {"full-width-colon", head + "tech\xEF\xBC\x9A 1\r\n", head + "tech: 1\r\n"},
      {"equals-separator", head + "isBio=true\n", head + "isBio:true\n"},
      {"unknown-section", head + "[turet_1]\nx: 1\n", head + "[turret_1]\nx: 1\n"},
      {"unknown-section onto a header the file has: left", head + "[movment]\nmovementType: LAND\n",
       head + "[movment]\nmovementType: LAND\n"},
      {"renamed onto a key the section has: left", head + "maxHP: 2\nmaxHp: 3\n", head + "maxHP: 2\nmaxHp: 3\n"},
  };
  std::vector<std::string> paths;
  for (size_t i = 0; i < cases.size(); ++i) {
    paths.push_back(write("fix/u" + std::to_string(i) + ".ini", cases[i].before + kUnitEnd));
  }
  auto read = [](const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  auto diff = run({"check", "fix", "--diff", "--lang", "en"});
  EXPECT_EQ(diff.code, 1);
  EXPECT_NE(diff.out.find("-tecLevel: 2\n+techLevel: 2\n"), std::string::npos) << diff.out;
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(read(paths[i]), cases[i].before + kUnitEnd) << "--diff wrote";

  auto fixed = run({"check", "fix", "--fix", "--lang", "en", "--color", "never"});
  EXPECT_NE(fixed.err.find("fixed 4 findings in 4 files"), std::string::npos) << fixed.err;
  EXPECT_NE(fixed.out.find("explodeOnDeathGroundCollosion"), std::string::npos) << "what remains is reported";
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(read(paths[i]), cases[i].after + kUnitEnd) << cases[i].code;
  auto again = run({"check", "fix", "--fix", "--lang", "en"});
  EXPECT_EQ(again.err.find("fixed"), std::string::npos) << "a second --fix changes nothing";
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
  for (const auto& p : five) EXPECT_EQ(read(p), head + "tecLevel: 2\n" + kUnitEnd) << p;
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
