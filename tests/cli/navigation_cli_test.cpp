// definition, references, symbols and rename from the command line: the
// compiler-style lines and their JSON, exit codes, and a rename that writes
// only when asked, byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/run_cli.h"
#include "support/scratch_dir.h"

namespace unitpack::cli {
namespace {

namespace fs = std::filesystem;

// Three files that refer to each other give the commands something to follow: heavy.ini copies
// base.template and reads the memory it defines, and factory.ini lists heavy among what it builds.
// Tests pass FILE:LINE:COL positions in these files and compare whole output lines, so a change to
// the texts here shifts the numbers in the tests. Lines and columns count from 1, columns in
// characters. Exit code 1 stands for nothing found at a valid place, 2 for a request that is
// refused.
class NavigationCli : public ::testing::Test {
 protected:
  NavigationCli() {
    write("mod-info.txt", "[mod]\ntitle: t\n");
    base = write("units/base.template",
                 "[core]\ndefineUnitMemory: number charge\n[turret_main]\nprojectile: shell\n[projectile_shell]\n"
                 "directDamage: 5\n");
    // CRLF line ends and a byte-order mark, which a rename must keep.
    heavy = write("units/heavy.ini",
                  "\xEF\xBB\xBF[core]\r\nname: heavy\r\ncopyFrom: base.template\r\n[turret_main]\r\n"
                  "canShoot: if memory.charge > 2\r\n");
    factory = write("units/factory.ini", "[core]\nname: 工厂\n[canBuild_1]\nname: 坦克, heavy\n");
  }
  std::string write(const std::string& name, const std::string& text) {
    auto p = dir_.path() / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  // Reads the bytes as they are, so that line ends and the byte-order mark take part in the
  // comparison. A file that cannot be opened reads as empty.
  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  testing::CliResult run(const std::vector<std::string>& args) { return testing::runCli(args); }
  testing::ScratchDir dir_{"unitpack-navcli"};
  // The paths as write returned them, which are also what the output lines start with.
  std::string base, heavy, factory;
};

TEST_F(NavigationCli, DefinitionCountsColumnsInCharactersAndSaysWhatItFound) {
  // "heavy" stands after two Chinese characters: column 11, byte 13.
  auto r = run({"definition", factory + ":4:12"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The target is the value, at column 7, not the key name before it.
  EXPECT_EQ(r.out, heavy + ":2:7: definition: name: heavy\n");
  auto j = nlohmann::json::parse(run({"--json", "definition", factory + ":4:12"}).out);
  // Whole objects are compared, so a field too many fails as well. The end column 12 is one past
  // the last letter.
  EXPECT_EQ(j["definitions"][0],
            nlohmann::json({{"file", heavy}, {"line", 2}, {"column", 7}, {"end_line", 2}, {"end_column", 12}}));
  // The memory a unit reads, declared by the file it copies; the copied file itself.
  EXPECT_EQ(run({"definition", heavy + ":5:22"}).out, base + ":2:26: definition: defineUnitMemory: number charge\n");
  // On the file name in copyFrom the answer is the file itself, and no line of text follows the
  // word definition.
  EXPECT_EQ(run({"definition", heavy + ":3:12"}).out, base + ":1:1: definition\n");

  // Column 15 is the number 5 of directDamage. The place is valid but leads nowhere: exit code 1,
  // with the message kept out of standard output.
  auto none = run({"definition", base + ":6:15"});
  EXPECT_EQ(none.code, 1);
  EXPECT_TRUE(none.out.empty());
  EXPECT_NE(none.err.find(base + ":6:15: no definition here"), std::string::npos) << none.err;
}

TEST_F(NavigationCli, BadPositionsAreUsageErrorsThatNameThePlace) {
  struct Case {
    std::string position, message;
  } cases[] = {
      {factory + ":4", "FILE:LINE:COL"},
      {factory + ":0:1", "numbers from 1"},
      {factory + ":9:1", "past the end of the file (5 lines)"},
      {factory + ":4:17", "past the end of line 4 (15 characters)"},
      {(dir_.path() / "missing.ini").string() + ":1:1", "missing.ini"},
  };
  for (const auto& c : cases) {
    for (const char* command : {"definition", "references", "rename"}) {
      std::vector<std::string> args = {command, c.position};
      // rename also takes a new name; with it, the position is the only thing wrong.
      if (std::string(command) == "rename") args.push_back("x");
      auto r = run(args);
      EXPECT_EQ(r.code, 2) << command << " " << c.position;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      // The part before the first colon is the path, which the message must name.
      EXPECT_NE(r.err.find(c.position.substr(0, c.position.find(':'))), std::string::npos) << r.err;
    }
  }
}

TEST_F(NavigationCli, ReferencesListDeclarationsAndUsesAcrossFiles) {
  auto r = run({"references", base + ":2:26"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The use is placed at memory, column 14, where the whole memory.charge begins; a rename edits
  // only charge, at column 21.
  EXPECT_EQ(r.out, base + ":2:26: declaration: defineUnitMemory: number charge\n" + heavy +
                       ":5:14: reference: canShoot: if memory.charge > 2\n");
  auto j = nlohmann::json::parse(run({"--json", "references", base + ":5:3"}).out);
  EXPECT_EQ(j["symbol"], nlohmann::json({{"kind", "section"}, {"name", "projectile_shell"}}));
  ASSERT_EQ(j["references"].size(), 2u);
  EXPECT_EQ(j["references"][0]["declaration"], false);
  EXPECT_EQ(j["references"][1]["declaration"], true);
  EXPECT_EQ(run({"references", base + ":3:1"}).code, 0) << "the turret_main header";
  auto none = run({"references", factory + ":2:1"});
  EXPECT_EQ(none.code, 1) << "a file that no file copies";
  EXPECT_NE(none.err.find("no references"), std::string::npos);
}

TEST_F(NavigationCli, SymbolsOfAFolderOrAFileFilteredByAQuery) {
  auto units = run({"symbols", dir_.path().string(), "HEA"});
  ASSERT_EQ(units.code, 0) << units.err;
  // The query HEA finds heavy, so letter case does not matter.
  EXPECT_EQ(units.out, heavy + ":2:7: unit: heavy\n");
  auto file = run({"symbols", base});
  // The template has no name key, so it yields sections but no unit. Column 2 is the section's
  // name, after the bracket.
  EXPECT_EQ(file.out, base + ":1:2: section: core\n" + base + ":3:2: section: turret_main\n" + base +
                          ":5:2: section: projectile_shell\n");
  auto j = nlohmann::json::parse(run({"--json", "symbols", factory}).out);
  // The two characters of the name take columns 7 and 8, so the end is 9.
  EXPECT_EQ(j["symbols"][0], nlohmann::json({{"kind", "unit"},
                                             {"name", "工厂"},
                                             {"file", factory},
                                             {"line", 2},
                                             {"column", 7},
                                             {"end_line", 2},
                                             {"end_column", 9}}));
  // A query that matches nothing is 1, a path that does not exist is 2.
  EXPECT_EQ(run({"symbols", dir_.path().string(), "nothing-like-it"}).code, 1);
  EXPECT_EQ(run({"symbols", (dir_.path() / "nothere").string()}).code, 2);
}

TEST_F(NavigationCli, RenameShowsTheEditsAndWritesThemOnlyWhenAsked) {
  std::string heavyBefore = read(heavy), baseBefore = read(base);
  auto shown = run({"rename", base + ":2:26", "energy"});
  ASSERT_EQ(shown.code, 0) << shown.err;
  EXPECT_EQ(shown.out, base + ":2:26: charge -> energy\n" + heavy + ":5:21: charge -> energy\n");
  // The summary goes to standard error, which leaves standard output to the edits alone.
  EXPECT_NE(shown.err.find("2 edits in 2 files; --apply writes them"), std::string::npos) << shown.err;
  EXPECT_EQ(read(heavy), heavyBefore);
  EXPECT_EQ(read(base), baseBefore);

  // The name it already has gives no edits, and that is a success, even with --apply.
  auto same = run({"rename", base + ":2:26", "charge", "--apply"});
  EXPECT_EQ(same.code, 0);
  EXPECT_TRUE(same.out.empty());
  EXPECT_NE(same.err.find("nothing to change"), std::string::npos) << same.err;
  EXPECT_EQ(read(base), baseBefore);

  auto applied = run({"rename", base + ":2:26", "energy", "--apply"});
  ASSERT_EQ(applied.code, 0) << applied.err;
  // Only the word itself is replaced: the byte-order mark and each CRLF are still there.
  EXPECT_EQ(read(heavy),
            "\xEF\xBB\xBF[core]\r\nname: heavy\r\ncopyFrom: base.template\r\n[turret_main]\r\n"
            "canShoot: if memory.energy > 2\r\n");
  EXPECT_EQ(read(base),
            "[core]\ndefineUnitMemory: number energy\n[turret_main]\nprojectile: shell\n"
            "[projectile_shell]\ndirectDamage: 5\n");

  // A unit's name, as JSON: its own [core] name and the factory's build entry.
  auto j = nlohmann::json::parse(run({"--json", "rename", heavy + ":2:8", "tank2", "--apply"}).out);
  EXPECT_EQ(j["symbol"], nlohmann::json({{"kind", "unit"}, {"name", "heavy"}}));
  EXPECT_EQ(j["applied"], true);
  ASSERT_EQ(j["edits"].size(), 2u);
  EXPECT_EQ(j["edits"][0]["old"], "heavy");
  // The first edit is the factory's build entry, at column 11; the unit's own name would be at
  // column 7.
  EXPECT_EQ(j["edits"][0]["column"], 11);
  EXPECT_EQ(read(factory), "[core]\nname: 工厂\n[canBuild_1]\nname: 坦克, tank2\n");

  // On a reference, a new name in its own form: slug on `projectile: shell` names [projectile_slug].
  auto fromReference = run({"--json", "rename", base + ":4:14", "slug"});
  ASSERT_EQ(fromReference.code, 0) << fromReference.err;
  auto r = nlohmann::json::parse(fromReference.out);
  EXPECT_EQ(r["new_name"], "projectile_slug");
  std::vector<std::pair<std::string, std::string>> edits;
  for (const auto& e : r["edits"]) edits.emplace_back(e["old"], e["new"]);
  // Each place keeps its form: the use changes from shell to slug, the header from the full name
  // to the full name. No --apply is given, so base.template stays as it was for this check.
  EXPECT_EQ(edits, (std::vector<std::pair<std::string, std::string>>{{"shell", "slug"},
                                                                     {"projectile_shell", "projectile_slug"}}));
  EXPECT_NE(fromReference.err.find("section projectile_shell -> projectile_slug: 2 edits in 1 file"), std::string::npos)
      << fromReference.err;
}

TEST_F(NavigationCli, RenameRefusesBadNamesAndUnwritableFilesWritingNothing) {
  std::string before = read(base);
  // A refused name is 2; a place with nothing that can be renamed is 1, here the key directDamage.
  struct Case {
    std::string position, newName;
    int code;
    std::string message;
  } cases[] = {
      {base + ":5:3", "projectile shell", 2, "blanks"},
      {base + ":5:3", "turret_shell", 2, "starts with projectile_"},
      {base + ":2:26", "9lives", 2, "letters, digits and underscores"},
      {base + ":6:3", "x", 1, "no section, unit name or unit memory"},
  };
  // --apply is given each time, so a refusal has to come before anything is written. The file
  // stays the same, which also keeps the positions right for the next case.
  for (const auto& c : cases) {
    auto r = run({"rename", c.position, c.newName, "--apply"});
    EXPECT_EQ(r.code, c.code) << c.newName;
    EXPECT_NE(r.err.find(c.position + ": "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(read(base), before);
  }
  ::chmod(base.c_str(), 0444);
  auto refused = run({"rename", base + ":5:3", "projectile_ball", "--apply"});
  // The file is now read-only: the rename is refused, names --force as the way on, and leaves the
  // content alone.
  EXPECT_EQ(refused.code, 2);
  EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
  EXPECT_EQ(read(base), before);
  auto forced = run({"rename", base + ":5:3", "projectile_ball", "--apply", "--force"});
  EXPECT_EQ(forced.code, 0) << forced.err;
  // With --force the read-only file is written after all, the header and its use together.
  EXPECT_NE(read(base).find("[projectile_ball]"), std::string::npos);
  EXPECT_NE(read(base).find("projectile: ball"), std::string::npos);
}

TEST_F(NavigationCli, HelpListsTheNavigationCommands) {
  auto r = run({"help"});
  for (const char* command : {"definition", "references", "symbols", "rename"}) {
    // The two blanks before and the one after match an entry in the list of commands, not the word
    // in running text.
    EXPECT_NE(r.out.find("  " + std::string(command) + " "), std::string::npos) << command;
  }
  auto rename = run({"help", "rename"});
  EXPECT_NE(rename.out.find("--apply"), std::string::npos);
}

}  // namespace
}  // namespace unitpack::cli
