// show, check and diagnose from the command line: formats, numbering, exit codes.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "host/files.h"
#include "support/run_cli.h"
#include "support/scratch_dir.h"

namespace unitpack::cli {
namespace {

namespace fs = std::filesystem;

// Each test gets a small mod in a scratch directory, adds the files it is about with write, runs
// the command line over them with run, and judges the exit code and what was printed. Units that
// copy ROOT:base.ini state little more than the keys under test. For check, 0 means nothing worse
// than a warning, 1 an error among the findings, 2 a path that does not exist.
class ModCli : public ::testing::Test {
 protected:
  ModCli() {
    write("mod-info.txt", "[mod]\ntitle: t\n");
    write("base.ini",
          "[core]\ndont_load: true\nprice: 1\nmaxHp: 1\nmass: 1\nradius: 1\n[graphics]\nimage: NONE\n"
          "[attack]\ncanAttack: false\n[movement]\nmovementType: LAND\n");
  }
  std::string write(const std::string& name, const std::string& text) {
    auto p = dir_.path() / name;
    fs::create_directories(p.parent_path());
    // Binary mode keeps line ends and stray bytes as the test wrote them. The unnamed stream
    // closes at the end of the statement, so the file is complete before the program reads it.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  testing::CliResult run(std::vector<std::string> args) {
    // These options go before the command, and a test's own --json can follow them. Preferences
    // and an empty config are kept in the scratch directory; the config is written anew at each
    // run and is not the unitpack.toml with which some tests set severities.
    std::vector<std::string> all = {"--package", UNITPACK_TEST_ARCHIVE,   "--prefs", (dir_ / "prefs.json").string(),
                                    "--config",  write("config.toml", "")};
    all.insert(all.end(), args.begin(), args.end());
    return testing::runCli(all);
  }
  // Built before the constructor's body runs, which already writes into it.
  testing::ScratchDir dir_{"unitpack-modcli"};
};

TEST_F(ModCli, ShowMergedGivesEachKeyItsOrigin) {
  auto unit = write("units/a.ini", "[core]\ncopyFrom: ROOT:base.ini\nname: a\nprice: 5\n");
  auto text = run({"show", unit, "--merged"});
  ASSERT_EQ(text.code, 0) << text.err;
  EXPECT_NE(text.out.find("price: 5"), std::string::npos);
  EXPECT_NE(text.out.find("# base.ini:5"), std::string::npos);
  auto json = run({"--json", "show", unit, "--merged"});
  auto j = nlohmann::json::parse(json.out);
  // The copied file comes before the file that copies it, so the later layer is the one whose
  // value stands.
  EXPECT_EQ(j["layers"], nlohmann::json::parse(R"(["base.ini", "units/a.ini"])"));
  // Without --merged the copyFrom is not followed: the unit is its only layer.
  auto literal = nlohmann::json::parse(run({"--json", "show", unit}).out);
  EXPECT_EQ(literal["layers"].size(), 1u);
}

TEST_F(ModCli, CheckPrintsCompilerLinesAndExitsByWhatItFound) {
  // Column in code points: the key stands after a Chinese comment-free value.
  write("units/bad.ini", "[core]\ncopyFrom: ROOT:base.ini\nname: 坦克\ndisplayText: 坦克\nmaxHP: 5\nisBio: maybe\n");
  write("units/good.ini", "[core]\ncopyFrom: ROOT:base.ini\nname: b\n");
  auto r = run({"check", (dir_.path() / "units").string(), "--lang", "en"});
  // The bad value of isBio makes this 1; the unknown key is only a warning and would leave it at
  // 0.
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.out.find("bad.ini:5:1: warning: [core] has no key maxHP; the game does not read it; did you mean maxHp? "
                       "[unknown-key]"),
            std::string::npos)
      << r.out;
  // Column 8 is where the value starts, after the seven characters of "isBio: ".
  EXPECT_NE(r.out.find("bad.ini:6:8: error:"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("good.ini"), std::string::npos);
  auto clean = run({"check", (dir_.path() / "units" / "good.ini").string()});
  EXPECT_EQ(clean.code, 0) << clean.out;
  // Without --lang en the summary is in Chinese here, and it is printed even when nothing was
  // found.
  EXPECT_EQ(clean.out, "检查了 1 个文件：0 个错误、0 个警告\n");
  EXPECT_EQ(run({"check", (dir_.path() / "nothere").string()}).code, 2);
}

// What real mods write passes; a minVersion that is no version is said where a key needs one.
TEST_F(ModCli, CheckTakesTheFormsRealModsWriteAndSaysWhenMinVersionIsNone) {
  write("units/real.ini",
        "[core]\ncopyFrom: ROOT:base.ini\nname: r\nbuiltFrom_1_name: IGNORE\naction_1_iconExtraImage: NONE\n"
        "[projectile_1]\nmutatorDaze_ifUnitWithTags: armoured\n[resource_gold]\ndisplayName_zh: 金\n"
        "[action_a]\nshowMessageToAllPlayers_zh: 你好\nteleportTo: self\n");
  // mod-info.txt has no minVersion yet, so keys that need a certain game version pass without a
  // word.
  auto real = run({"check", (dir_.path() / "units").string(), "--lang", "en"});
  EXPECT_EQ(real.code, 0) << real.out;
  EXPECT_EQ(real.out.find("warning:"), std::string::npos) << real.out;
  EXPECT_EQ(real.out.find("error:"), std::string::npos) << real.out;

  write("mod-info.txt", "[mod]\ntitle: t\nminVersion: 1.15 beta\n");
  auto none = run({"check", (dir_.path() / "units").string(), "--lang", "en"});
  EXPECT_EQ(none.code, 0) << none.out;
  EXPECT_NE(none.out.find("real.ini:5:1: warning: minVersion \"1.15 beta\" on line 3 of mod-info.txt is no game "
                          "version (such as 1.15 or 1.15p9): the versions keys need are not checked "
                          "(action_1_iconExtraImage needs 1.14) [unreadable-version]"),
            std::string::npos)
      << none.out;
  EXPECT_EQ(none.out.find("unreadable-version", none.out.find("unreadable-version") + 1), std::string::npos);
  write("mod-info.txt", "[mod]\ntitle: t\nminVersion: v1.15\n");
  auto old = run({"check", (dir_.path() / "units").string(), "--lang", "en"});
  EXPECT_NE(old.out.find("real.ini:12:1: warning: the key teleportTo needs game version 1.15p11"), std::string::npos)
      << old.out;
}

TEST_F(ModCli, CheckJsonSarifAndSettings) {
  write("units/bad.ini", "[core]\ncopyFrom: ROOT:base.ini\nname: a\nmaxHP: 5\n");
  auto units = (dir_.path() / "units").string();
  auto j = nlohmann::json::parse(run({"--json", "check", units}).out);
  EXPECT_EQ(j["files"], 1);
  ASSERT_EQ(j["diagnostics"].size(), 1u);
  auto d = j["diagnostics"][0];
  EXPECT_EQ(d["line"], 4);
  EXPECT_EQ(d["column"], 1);
  EXPECT_EQ(d["end_line"], 4);
  // The end is exclusive: maxHP fills columns 1 to 5.
  EXPECT_EQ(d["end_column"], 6);
  EXPECT_EQ(d["severity"], "warning");
  EXPECT_EQ(d["code"], "unknown-key");

  // Written a file at a time, each report is the text a whole dump(2) gives.
  write("units/worse.ini", "[core]\ncopyFrom: ROOT:base.ini\nname: 坦克\nmaxHP: 5\nisBio: maybe\n");
  // The first list spells out its type so that the second, a bare brace list, can take the same
  // one.
  for (const auto& args : {std::vector<std::string>{"--json", "check", units}, {"check", "--sarif", units}}) {
    std::string out = run(args).out;
    // ordered_json keeps the keys in the order they were printed; plain json would sort them and
    // the texts could differ. With two files that have findings, the joins between files are
    // compared too.
    EXPECT_EQ(out, nlohmann::ordered_json::parse(out).dump(2) + "\n") << args.back();
  }
  // Its isBio error would keep the exit code at 1 whatever unknown-key is set to, and the summary
  // below expects a single file.
  fs::remove(dir_.path() / "units" / "worse.ini");

  auto s = nlohmann::json::parse(run({"check", "--sarif", units}).out);
  EXPECT_EQ(s["version"], "2.1.0");
  auto result = s["runs"][0]["results"][0];
  EXPECT_EQ(result["ruleId"], "unknown-key");
  EXPECT_EQ(result["locations"][0]["physicalLocation"]["region"]["startLine"], 4);
  // ruleIndex must point at the entry of the rules table that has the same id as ruleId.
  EXPECT_EQ(s["runs"][0]["tool"]["driver"]["rules"][result["ruleIndex"].get<int>()]["id"], "unknown-key");

  // Settings in the mod root hold for the units folder beneath it. Raised to an error, the same
  // finding turns the exit code from 0 to 1.
  write("unitpack.toml", "[checks]\nunknown-key = \"error\"\n");
  EXPECT_EQ(run({"check", units}).code, 1);
  write("unitpack.toml", "[checks]\nunknown-key = \"off\"\n");
  auto off = run({"check", units});
  EXPECT_EQ(off.code, 0);
  // A check that is off leaves no finding, but the file still counts as checked.
  EXPECT_EQ(off.out, "检查了 1 个文件：0 个错误、0 个警告\n");
}

TEST_F(ModCli, PathsLeadWhereTheGameFindsThemAndAnUnreadableByteIsPlaced) {
  // ROOT:/ and ROOT:\ lead to the mod root, for the checks as for navigation.
  auto unit = write("units/u.ini", "[core]\ncopyFrom: ROOT:/base.ini, ROOT:\\Base.ini\nname: u\n");
  auto r = run({"check", unit, "--lang", "en"});
  EXPECT_EQ(r.code, 1) << r.out;
  // rfind with position 0 asks whether the output starts with this line, so nothing was reported
  // before it, not even for ROOT:/base.ini. That path fills columns 11 to 24; after the comma and
  // the blank the second starts at 27.
  EXPECT_EQ(r.out.rfind(
                unit + ":2:27: error: the copyFrom file ROOT:\\Base.ini is ROOT:base.ini in other letter case: Windows "
                       "finds it, Android and Linux do not [letter-case]\n",
                0),
            0u)
      << r.out;
  auto definition = run({"definition", unit + ":2:14"});
  EXPECT_EQ(definition.code, 0) << definition.err;
  EXPECT_EQ(definition.out.rfind((dir_.path() / "base.ini").string() + ":1:1: definition", 0), 0u) << definition.out;
  write("unitpack.toml", "[checks]\nletter-case = \"warning\"\n");
  EXPECT_EQ(run({"check", unit}).code, 0) << "a mod made for Windows alone may lower it";

  // The first byte that is not UTF-8, on line 2 after twelve characters (two Chinese ones among them).
  write("units/latin1.ini", "[core]\nname: 坦克 caf\xE9\n");
  auto scanned = run({"check", (dir_.path() / "units").string(), "--lang", "en"});
  // letter-case is still lowered to a warning, so u.ini in the same folder no longer causes a 1;
  // the unreadable file does.
  EXPECT_EQ(scanned.code, 1);
  EXPECT_NE(scanned.out.find("latin1.ini:2:13: error: this byte is not UTF-8: the file is not UTF-8 text (save it as "
                             "UTF-8) [file-unreadable]"),
            std::string::npos)
      << scanned.out;
}

TEST_F(ModCli, ANamedFileIsReadPastTheLimitOfAScannedOne) {
  // One byte over what a scan of the folder reads: named, the file is read whole.
  auto big = write("units/big.ini", "");
  fs::resize_file(big, host::kMaxUserFileBytes + 1);  // sparse
  auto named = run({"check", big});
  // Findings in the content are allowed, so 0 and 1 both pass; 2 would mean the file was not taken
  // at all.
  EXPECT_LT(named.code, 2) << named.err;
  EXPECT_EQ(named.out.find("over the limit"), std::string::npos) << named.out;
  auto scanned = run({"check", (dir_.path() / "units").string(), "--lang", "en"});
  // In a scan, a file that is too large is a finding like others, with a place and exit code 1,
  // and does not stop the command with 2.
  EXPECT_EQ(scanned.code, 1);
  // The limit is 67108864 bytes. Rounded, the size reads the same as the limit, so the exact count
  // is given as well.
  EXPECT_NE(scanned.out.find("big.ini:1:1: error: cannot read the file: " + big +
                             ": is 64.0 MiB (67108865 bytes), over the limit of 64 MiB for a unit file"),
            std::string::npos)
      << scanned.out;
}

TEST_F(ModCli, DiagnoseJudgesTheMergedUnitOrTheLiteralText) {
  auto unit = write("units/a.ini", "[core]\ncopyFrom: ROOT:base.ini\nname: a\n");
  auto merged = run({"--json", "diagnose", unit});
  // The base says dont_load: true, yet the unit that copies it is judged: the mark does not pass
  // to the copier. The merged keys are enough for a toast and a 0, while the literal text alone
  // gives a dialog and a 1.
  EXPECT_EQ(merged.code, 0) << merged.out;
  EXPECT_EQ(nlohmann::json::parse(merged.out)["events"][0]["kind"], "toast");
  auto literal = run({"--json", "diagnose", unit, "--literal"});
  EXPECT_EQ(literal.code, 1);
  EXPECT_EQ(nlohmann::json::parse(literal.out)["events"][0]["kind"], "dialog");
}

// diagnose judges what the game loads as a unit, as check does: a dont_load
// base or a template is said to be none and passes; --literal judges the text.
TEST_F(ModCli, DiagnoseSaysWhenTheGameLoadsNoUnitFromTheFile) {
  // Lacks keys such as maxHp, so its literal text fails. substr(7) below cuts off "[core]" and its
  // line end, which lets a case put its own line first in the same section.
  const std::string partial = "[core]\nname: half\nprice: 1\n";
  struct NotAUnit {
    // said is a piece of the English reason, looked for in both the text and the JSON.
    std::string file, text, said;
  } cases[] = {
      {"units/base.ini", "[core]\ndont_load: true\n" + partial.substr(7), "a base that says dont_load: true"},
      {"units/common.template", partial, "a .template file"},
      {"units/game.ini", "[core]\ncopyFrom: CORE:tank.ini\n" + partial.substr(7), "a file of the game itself"},
      {"units/lost.ini", "[core]\ncopyFrom: gone.ini\n" + partial.substr(7), "does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto path = write(c.file, c.text);
    auto text = run({"diagnose", path});
    EXPECT_EQ(text.code, 0) << text.err;
    EXPECT_EQ(text.out.find(path + ": "), 0u) << text.out;  // in Chinese, then in English
    // The second line, in the other language, starts with the path again.
    EXPECT_NE(text.out.find("\n" + path + ": "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(c.said), std::string::npos) << text.out;
    auto json = nlohmann::json::parse(run({"--json", "diagnose", path}).out);
    // The list is present but empty, and not_judged gives the reason in each language, so a reader
    // of the JSON can tell "not judged" from "nothing found".
    EXPECT_EQ(json["events"], nlohmann::json::array());
    EXPECT_NE(json["not_judged"]["en"].get<std::string>().find(c.said), std::string::npos);
    EXPECT_FALSE(json["not_judged"]["zh"].get<std::string>().empty());
    // The same file under --literal is judged after all and fails for its missing keys.
    auto literal = run({"--json", "diagnose", path, "--literal"});
    EXPECT_EQ(literal.code, 1);
    EXPECT_EQ(nlohmann::json::parse(literal.out)["events"][0]["kind"], "dialog");
  }
}

}  // namespace
}  // namespace unitpack::cli
