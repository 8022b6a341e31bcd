// The command line, run in-process with its output captured.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <zip.h>

#include "host/ui.h"
#include "model/codes.h"
#include "support/annotations.h"
#include "support/run_cli.h"
#include "support/scratch_dir.h"

namespace unitpack::cli {
namespace {

namespace fs = std::filesystem;

using Result = testing::CliResult;

// Gives a test its own scratch folder and preferences file, and run() to call the command on them.
// GoogleTest builds a new fixture for each test, so preferences written by one run are seen by
// later runs of the same test but by no other test. The command runs inside the test process, so a
// working folder or umask changed for it stays changed until the test puts it back.
class Cli : public ::testing::Test {
 protected:
  // The package archive with a text entry that is not UTF-8.
  std::string damagedArchive() {
    // The shared test archive is copied before it is changed, as the other tests read it. Call
    // this once per test: copy_file throws when damaged.zip is already there.
    std::string copy = (dir_ / "damaged.zip").string();
    fs::copy_file(UNITPACK_TEST_ARCHIVE, copy);
    int error = 0;
    zip_t* zip = zip_open(copy.c_str(), 0, &error);
    // The bytes FF and FE occur nowhere in UTF-8. The array is static because libzip reads the
    // buffer only when the archive is closed, so it must live that long.
    static const char kBad[] = "\xFF\xFE not text";
    // The length leaves out the closing NUL of the literal, and the last argument, 0, tells libzip
    // not to free the buffer.
    zip_source_t* source = zip_source_buffer(zip, kBad, sizeof kBad - 1, 0);
    // OVERWRITE replaces the entry of this name, where the call would otherwise fail on a
    // duplicate. On success the archive owns the source, so it is not freed here.
    EXPECT_GE(zip_file_add(zip, "其他/使用方法.txt", source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8), 0);
    // libzip puts the change on disk at zip_close; until then the file is still the plain copy.
    EXPECT_EQ(zip_close(zip), 0);
    return copy;
  }
  // Puts the package and preferences options before args, so args may start with further global
  // options or with the command. Pass withPackage as false when a case gives its own --package.
  // The preferences path is given on every call, so a test writes to the scratch folder.
  Result run(std::vector<std::string> args, bool withPackage = true) {
    std::vector<std::string> all;
    if (withPackage) all.insert(all.end(), {"--package", UNITPACK_TEST_ARCHIVE});
    all.insert(all.end(), {"--prefs", prefs_});
    all.insert(all.end(), args.begin(), args.end());
    return testing::runCli(all);
  }
  std::string file(const std::string& name, const std::string& text) { return dir_.write(name, text); }
  // FILE:LINE:COL of a marked point, as `complete` takes it (1-based, in characters).
  static std::string at(const std::string& file, const testing::TextPosition& p) {
    return file + ":" + std::to_string(p.line + 1) + ":" + std::to_string(p.column + 1);
  }
  // Must stay declared before prefs_, whose initializer uses it: members are initialized in the
  // order they are declared.
  testing::ScratchDir dir_{"unitpack-cli"};
  std::string prefs_ = (dir_ / "prefs.json").string();
};

TEST_F(Cli, DumpHasTheDocumentedShape) {
  auto r = run({"dump"});
  ASSERT_EQ(r.code, 0) << r.err;
  auto j = nlohmann::ordered_json::parse(r.out);
  // ordered_json keeps the keys as printed, so this comparison fixes their order as well as their
  // names; plain json would sort them.
  std::vector<std::string> keys;
  for (auto& [k, v] : j.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"preferences", "modules_run", "globals", "functions", "nodes",
                                            "node_keyword_sets", "global_keyword_sets", "details", "key_translations",
                                            "value_translations", "highlight_groups", "requests"}));
  EXPECT_EQ(j["preferences"]["1配置包版本"], 20);
  EXPECT_EQ(j["modules_run"][0], "main");
  EXPECT_EQ(j["globals"], nlohmann::ordered_json({{"nodeName", "turret"}}));
  EXPECT_EQ(j["nodes"][0],
            nlohmann::ordered_json({{"name", "action"}, {"english", "action_.*"}, {"chinese", "行为_.*"}}));
  EXPECT_EQ(j["nodes"].size(), 19u);
  auto g = j["highlight_groups"][0];
  // A braced list of two strings builds a JSON array, while the lists of pairs above build
  // objects.
  EXPECT_EQ(g["dark"], nlohmann::ordered_json({"#0ADFE4", "0"}));
  EXPECT_TRUE(g["colour"].is_null());
  EXPECT_TRUE(j["requests"].is_array());
}

// The same highlight group as in the dump above, in its other form: with version code 52 colour
// and flags are filled while dark and bold are null, and there dark is filled while colour is
// null.
TEST_F(Cli, DumpOfAnOldHostShowsTheSingleColourForm) {
  auto r = run({"--version-code", "52", "dump"});
  ASSERT_EQ(r.code, 0) << r.err;
  auto g = nlohmann::json::parse(r.out)["highlight_groups"][0];
  EXPECT_TRUE(g["bold"].is_null());
  EXPECT_TRUE(g["dark"].is_null());
  EXPECT_EQ(g["colour"], nlohmann::json({"#239382", "0"}));
  EXPECT_EQ(g["flags"], nlohmann::json({true, false}));
}

TEST_F(Cli, DumpOverwritesAnEarlierStamp) {
  // The name must be the one prefs_ points to, so that the command starts from stamp 3 and has to
  // raise it to 20.
  file("prefs.json", "{\"1配置包版本\": 3}");
  ASSERT_EQ(run({"dump"}).code, 0);
  std::ifstream in(prefs_);
  EXPECT_EQ(nlohmann::json::parse(in)["1配置包版本"], 20);
}

TEST_F(Cli, ADamagedPreferencesFileIsAWarningKeptAsideAndReplaced) {
  // The text stops after the colon, so it is not valid JSON and the stamp cannot be read from it.
  file("prefs.json", "{\"1配置包版本\": ");
  auto r = run({"dump"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.rfind("unitpack: warning: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(prefs_), std::string::npos) << r.err;
  std::ifstream kept(prefs_ + ".corrupt"), in(prefs_);
  // The damaged bytes are kept unchanged under the added suffix, while the file itself now holds a
  // fresh stamp.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "{\"1配置包版本\": ");
  EXPECT_EQ(nlohmann::json::parse(in)["1配置包版本"], 20);
  // The first run left a readable file behind, so a second run has nothing to warn of.
  EXPECT_TRUE(run({"dump"}).err.empty());  // reported once
}

TEST_F(Cli, DiagnoseAsJsonEvents) {
  auto unit = file("unit.ini", "[core]\nname: a\n");
  // Here --json follows the command; other tests put it first. Both places have to work.
  auto r = run({"diagnose", unit, "--json"});
  ASSERT_EQ(r.code, 1) << r.err;  // the diagnosis found something
  auto j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j["events"].size(), 1u);
  auto e = j["events"][0];
  EXPECT_EQ(e["kind"], "dialog");
  EXPECT_EQ(e["title"], "文件报错");
  EXPECT_EQ(e["buttons"], nlohmann::json::array());
  EXPECT_EQ(e["html"], false);
  EXPECT_EQ(e["closable"], true);
  // Only the leading newline of the content is fixed here, so the wording of the dialog may change
  // without breaking the test.
  EXPECT_EQ(e["content"].get<std::string>().substr(0, 1), "\n");
}

TEST_F(Cli, TipsAsJsonAndAsATerminalBox) {
  auto json = run({"--json", "tips"});
  ASSERT_EQ(json.code, 0) << json.err;
  auto e = nlohmann::json::parse(json.out)["events"][0];
  EXPECT_EQ(e["title"], "使用方法");
  EXPECT_EQ(e["buttons"], nlohmann::json::parse(R"([{"slot": 3, "label": "关闭"}])"));
  // The same tips without --json are drawn as a box: the button that was slot 3 in the JSON
  // becomes a bracketed label.
  auto box = run({"tips"});
  ASSERT_EQ(box.code, 0);
  EXPECT_NE(box.out.find("使用方法"), std::string::npos);
  EXPECT_NE(box.out.find("[ 关闭 ]"), std::string::npos);
  EXPECT_NE(box.out.find("┌"), std::string::npos);
}

// Needs neither the package nor a scratch folder, so it is a plain TEST that drives the sink
// directly.
TEST(TerminalBox, FitsTheTerminalsWidth) {
  std::ostringstream out;
  host::TerminalSink sink(out, 30);
  host::DialogEvent d;
  d.title = "使用方法";
  d.content =
      "一段很长的中文说明文字，写得比终端还要宽很多很多，需要折行才能放进框里\nshort line\n"
      "an English sentence that runs on for longer than the box";
  sink.dialog(d);
  std::istringstream lines(out.str());
  int rows = 0;
  // Width is counted in terminal columns, a Chinese character taking two, and borders and padding
  // count too. Each row must come to exactly 30, since a short one would leave the right border
  // ragged.
  for (std::string l; std::getline(lines, l); ++rows) EXPECT_EQ(host::displayWidth(l), 30u) << l;
  // The content has three lines as given, so more than eight rows shows that the long ones were
  // folded.
  EXPECT_GT(rows, 8);
  EXPECT_NE(out.str().find("short line"), std::string::npos);
  // "abc def" fills the seven columns exactly, and the blank at the break is dropped from both
  // lines.
  EXPECT_EQ(host::wrapToWidth("abc def ghi", 7), (std::vector<std::string>{"abc def", "ghi"}));
  // Four columns hold two Chinese characters, and the break needs no blank between them.
  EXPECT_EQ(host::wrapToWidth("中文中文", 4), (std::vector<std::string>{"中文", "中文"}));
  // A width of 0 means no limit, so the text stays in one piece.
  EXPECT_EQ(host::wrapToWidth("no limit at all", 0), (std::vector<std::string>{"no limit at all"}));
}

TEST_F(Cli, ToastOfACompleteFile) {
  // Holds what the package's diagnosis asks of a unit. No a.png is written to the scratch folder,
  // so the result also shows that the diagnosis does not ask for the image file itself.
  auto unit = file("unit.ini",
                   "[core]\nname: a\nprice: 1\nmaxHp: 1\nmass: 1\nradius: 1\n[graphics]\nimage: a.png\n"
                   "[attack]\ncanAttack: true\n[movement]\nmovementType: LAND\n");
  auto r = run({"--json", "diagnose", unit});
  EXPECT_EQ(nlohmann::json::parse(r.out),
            nlohmann::json::parse(R"({"events": [{"kind": "toast", "text": "没有问题"}]})"));
}

TEST_F(Cli, DiagnoseExitsByWhatThePackageShowed) {
  // A dialog (something missing) exits 1, the toast 0; a text the diagnosis
  // cannot read shows nothing, and the command says why.
  auto complete = file("complete.ini",
                       "[core]\nname: a\nprice: 1\nmaxHp: 1\nmass: 1\nradius: 1\n[graphics]\nimage: a.png\n"
                       "[attack]\ncanAttack: true\n[movement]\nmovementType: LAND\n");
  EXPECT_EQ(run({"diagnose", complete}).code, 0);
  EXPECT_EQ(run({"diagnose", file("partial.ini", "[core]\nname: a\n")}).code, 1);
  auto repeated = run({"--json", "diagnose", file("repeated.ini", "[core]\nname: a\n\nname: b\n"), "--literal"});
  EXPECT_EQ(repeated.code, 1);
  // The exit code is 1 although no event was shown: an empty list of events does not mean that the
  // unit passed.
  EXPECT_EQ(nlohmann::json::parse(repeated.out)["events"], nlohmann::json::array());
  EXPECT_NE(repeated.err.find(
                "repeated.ini:4: the diagnosis shows nothing: key name occurs twice in [core] (first on line 2)"),
            std::string::npos)
      << repeated.err;
}

TEST_F(Cli, BadInputIsOneClearLineAndExitTwo) {
  // The byte E9 followed by a newline is not valid UTF-8. Nine characters, "name: caf", come
  // before it on the second line, hence position 2:10 in the message expected below.
  std::string bad = file("latin1.ini", "[core]\nname: caf\xE9\n");
  fs::create_directories(dir_ / "folder.ini");
  std::string fifo = (dir_ / "fifo.ini").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // no writer: reading it would wait for ever
  std::string loop = (dir_ / "loop.ini").string();
  // The link names itself, relative to its own folder, so following it never reaches a file.
  fs::create_symlink("loop.ini", loop);
  std::string huge = file("huge.ini", "");
  // 2 << 30 bytes are 2048 MiB, twice the limit of 1024 MiB. The shift is done in uintmax_t
  // because the result does not fit a 32-bit int.
  fs::resize_file(huge, std::uintmax_t{2} << 30);  // sparse: nothing is written to disk
  std::string numberKey = file("key.toml", "notice.publisher_key = 5\n");
  std::string unit = file("unit.ini", "[core]\nname: a\n");
  std::string damaged = damagedArchive();
  // One refused call. mentions is a part of the message, so a case can leave out the scratch
  // folder's changing path; withPackage is false where args bring their own --package, which run()
  // would otherwise give twice.
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
    bool withPackage = true;
  };
  // The groups are unreadable or oversized files, option values out of range, damaged settings and
  // archives, wrong arguments, and empty paths or positions. For a new command that takes a path,
  // add its empty-path case here.
  const Case cases[] = {
      {{"diagnose", (dir_ / "missing.ini").string()}, "missing.ini: no such file"},
      {{"diagnose", (dir_ / "folder.ini").string()}, "folder.ini: is a directory"},
      {{"diagnose", bad}, "latin1.ini:2:10: the unit file is not UTF-8"},
      {{"diagnose", fifo}, "fifo.ini: is a FIFO, not a regular file"},
      {{"diagnose", "/dev/zero"}, "/dev/zero: is a character device, not a regular file"},
      {{"diagnose", loop}, "loop.ini: cannot read the unit file: a loop of symbolic links"},
      {{"diagnose", huge}, "huge.ini: is 2048 MiB, over the limit of 1024 MiB for a unit file"},
      {{"check", huge}, "huge.ini: is 2048 MiB, over the limit of 1024 MiB for a unit file"},
      {{"--version-code", "abc", "dump"}, "--version-code: takes a whole number from 0 to 2147483647, not abc"},
      {{"--version-code", "-1", "dump"}, "not -1"},
      {{"--version-code", "99999999999", "dump"}, "not 99999999999"},
      {{"--config", fifo, "dump"}, "fifo.ini: is a FIFO, not a regular file; give a regular config file"},
      {{"--config", "/dev/zero", "dump"}, "/dev/zero: is a character device"},
      {{"--config", numberKey, "dump"}, "key.toml:1: notice.publisher_key takes a string in quotes, not 5"},
      {{"--package", damaged, "dump"}, "damaged.zip: the package archive is damaged: 其他/使用方法.txt", false},
      {{"--package", (dir_ / "none.zip").string(), "dump"}, "none.zip: package archive not found", false},
      {{"--package", bad, "dump"}, "latin1.ini: cannot open the package archive", false},
      {{"frobnicate"}, "unknown command frobnicate; the commands are dump, diagnose"},
      {{"show"}, "FILE is required (unitpack help show explains the arguments)"},
      {{"translate", unit, "extra"}, "the following argument was not expected: extra"},
      // An empty path names no file, wherever a path is taken.
      {{"show", ""}, "FILE: an empty path names no file; give the path of a unit file"},
      {{"show", "--merged", ""}, "FILE: an empty path names no file"},
      {{"diagnose", ""}, "FILE: an empty path names no file"},
      {{"diagnose", "--literal", ""}, "FILE: an empty path names no file"},
      {{"check", unit, ""}, "PATH: an empty path names no file; give the path of a unit or template file, or a folder"},
      {{"translate", ""}, "FILE: an empty path names no file"},
      {{"translate", unit, "-o", ""}, "--output: an empty path names no file"},
      {{"highlight", ""}, "FILE: an empty path names no file"},
      {{"symbols", ""}, "PATH: an empty path names no file"},
      {{"show", "--root", "", unit}, "--root: an empty path names no file; give the path of the mod root folder"},
      {{"--config", "", "dump"}, "--config: an empty path names no file"},
      {{"--prefs", "", "dump"}, "--prefs: an empty path names no file"},
      {{"notice", "keygen", "--out", ""}, "--out: an empty path names no file"},
      {{"definition", ":1:1"}, ":1:1: the position names no file; give it as FILE:LINE:COL"},
      {{"references", ":1:1"}, ":1:1: the position names no file"},
      {{"rename", ":1:1", "x"}, ":1:1: the position names no file"},
      {{"complete", ":2:1"}, ":2:1: the position names no file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    auto r = run(c.args, c.withPackage);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    EXPECT_EQ(r.err.rfind("unitpack: ", 0), 0u) << r.err;
    // A single newline in stderr means that the message is one line, with no usage text after it.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  // Checked after the loop, so it covers the cases together: a refusal has to come before the
  // preferences are saved, even where the package itself is fine.
  EXPECT_FALSE(fs::exists(prefs_));  // nothing written on bad input
}

// A working folder removed under the command: what the file system refuses is
// bad input, never an internal error.
TEST_F(Cli, ARemovedWorkingFolderIsBadInput) {
  // The working folder belongs to the whole test process, so it is remembered here and restored
  // below before anything is checked; later tests would otherwise start in a folder that no longer
  // exists.
  fs::path before = fs::current_path();
  fs::path gone = dir_ / "gone";
  fs::create_directories(gone);
  // The order matters: the process enters the folder first and then removes it, which leaves it
  // with a working folder that has no path. The relative unit.ini then cannot be resolved.
  fs::current_path(gone);
  fs::remove(gone);
  auto r = run({"show", "unit.ini"});
  fs::current_path(before);
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("unitpack: the working folder cannot be read", 0), 0u) << r.err;
}

TEST_F(Cli, CompleteAsJsonNamesSectionNodeAndEachEntrysSource) {
  // Two points: one right after "isBio:", where a value is completed, and one on an empty line of
  // the same section, where a key is.
  const testing::Annotations marked("[turret_main]\nisBio:$value^\n$key^\n");
  auto unit = file("unit.ini", marked.code());
  auto r = run({"--json", "complete", at(unit, marked.point("value"))});
  ASSERT_EQ(r.code, 0) << r.err;
  auto j = nlohmann::ordered_json::parse(r.out);
  EXPECT_EQ(j["section"], "[turret_main]");
  // The section name turret_main is resolved to its node, turret, while section keeps the header
  // as written.
  EXPECT_EQ(j["node"], "turret");
  ASSERT_EQ(j["entries"].size(), 2u);
  EXPECT_EQ(j["entries"][0]["title"], "真");
  EXPECT_EQ(j["entries"][0]["source"], "global");
  EXPECT_EQ(j["entries"][0]["prefix"], "isBio:");
  // The field order is part of the output's shape, which is why j is parsed as ordered_json.
  std::vector<std::string> fields;
  for (auto& [k, v] : j["entries"][0].items()) fields.push_back(k);
  EXPECT_EQ(fields, (std::vector<std::string>{"title", "tip", "text", "version", "tag", "icon", "priority", "source",
                                              "prefix", "image"}));
  // An entry without an image still has the field, as null, so readers need not test whether it is
  // there.
  EXPECT_TRUE(j["entries"][0]["image"].is_null());
  auto keys = nlohmann::json::parse(run({"--json", "complete", at(unit, marked.point("key")), "--invoked"}).out);
  EXPECT_EQ(keys["entries"][0]["source"], "node");
  EXPECT_EQ(keys["entries"][0]["version"], "turret");
}

TEST_F(Cli, CompletionsAfterTheGlobalPrefixes) {
  const testing::Annotations marked(
      "[core]\nautoTrigger: if $if^\nx: not $not^\ny: if self.$self^\nimage: SHARED:$shared^\nmb$template^\n");
  auto unit = file("g.ini", marked.code());
  struct Case {
    std::string point;
    bool invoked;
    std::string firstTitle;
  };
  // The first title shows which list was chosen: after "if" it starts with not, after "not" it
  // moves on to self, and after SHARED: it gives the shared images. The template case starts from
  // the typed letters mb and asks with --invoked.
  const Case cases[] = {{"if", false, "not"},
                        {"not", false, "self"},
                        {"shared", false, "area_guide"},
                        {"template", true, "基础模板"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point);
    std::vector<std::string> args = {"--json", "complete", at(unit, marked.point(c.point))};
    if (c.invoked) args.push_back("--invoked");
    auto j = nlohmann::json::parse(run(args).out);
    // Stops the test here when nothing is offered, as the next line reads the first entry.
    ASSERT_FALSE(j["entries"].empty());
    EXPECT_EQ(j["entries"][0]["title"], c.firstTitle);
  }
  auto shared = nlohmann::json::parse(run({"--json", "complete", at(unit, marked.point("shared"))}).out)["entries"][0];
  // image is the path inside the package and icon the same path behind "zip:", so the two have to
  // change together.
  EXPECT_EQ(shared["image"], "shared/area_guide.png");
  EXPECT_EQ(shared["icon"], "zip:shared/area_guide.png");
  auto self = nlohmann::json::parse(run({"--json", "complete", at(unit, marked.point("self"))}).out)["entries"];
  // The count comes from the data in the test archive, and has to be updated when that archive
  // gains or loses an entry for self.
  EXPECT_EQ(self.size(), 73u);
  EXPECT_EQ(self[0]["version"], "self");
}

TEST_F(Cli, DetailsCardAndItsJson) {
  // The key asked for has no record of its own: the 2 is matched by the .* of the record's
  // pattern, so record_key returns the pattern, regex is true, and the card shows the place of the
  // number as #.
  auto r = run({"--json", "details", "core", "builtFrom_2_pos"});
  ASSERT_EQ(r.code, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["record_key"], "builtFrom_.*_pos");
  EXPECT_EQ(j["regex"], true);
  EXPECT_EQ(j["lines"][0], "英文:builtFrom_#_pos");
  auto card = run({"details", "core", "maxHp"});
  EXPECT_NE(card.out.find("中文"), std::string::npos);
  EXPECT_NE(card.out.find("编辑类型"), std::string::npos);
  // A known node without such a key exits 1, as a search that found nothing; an unknown node is
  // bad input and exits 2.
  EXPECT_EQ(run({"details", "core", "noSuchKey"}).code, 1);
}

TEST_F(Cli, DetailsTakesSectionTypesAsWrittenInFilesAndChineseKeys) {
  // type and key are what the user writes; node and english are what they must resolve to. leg and
  // arm share the node legorarm, turret_main loses its suffix, hiddenAction leads to action, and a
  // Chinese name may stand for the type, the key or both.
  struct Case {
    const char *type, *key, *node, *english;
  };
  const Case cases[] = {
      {"leg", "hidden", "legorarm", "hidden"}, {"arm", "hidden", "legorarm", "hidden"},
      {"turret_main", "x", "turret", "x"},     {"hiddenAction", "text", "action", "text"},
      {"核心", "最大生命值", "core", "maxHp"}, {"core", "生物单位", "core", "isBio"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.key);
    auto r = run({"--json", "details", c.type, c.key});
    ASSERT_EQ(r.code, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["node"], c.node);
    EXPECT_EQ(j["record_key"], c.english);
  }
}

// A key with no record gets the node's near keys, as the checks suggest a
// misspelt key, and those whose Chinese titles are near the words written.
TEST_F(Cli, DetailsSuggestsTheNearKeysWhenNoRecordApplies) {
  struct Case {
    const char *type, *key, *message;
  };
  // The answer follows the script of the question: for a Chinese word the title comes first with
  // the key in brackets, for a Latin one the reverse. delya is delay with two letters swapped, and
  // its message names the resolved node turret, not turret_main. noSuchKey is near nothing, so its
  // message ends without a suggestion.
  const Case cases[] = {
      {"core", "生命值", "no details record for 生命值 in core; did you mean 最大生命值 (maxHp)?"},
      {"核心", "最大生命", "no details record for 最大生命 in core; did you mean 最大生命值 (maxHp)?"},
      {"core", "maxhp", "no details record for maxhp in core; did you mean maxHp (最大生命值)?"},
      {"turret_main", "delya", "no details record for delya in turret; did you mean delay (炮塔开火间隔)?"},
      {"core", "noSuchKey", "no details record for noSuchKey in core"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.key);
    auto r = run({"details", c.type, c.key});
    // Not finding a record is exit 1 with an empty stdout, so a script can tell it from a card.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("unitpack: ") + c.message + "\n");
  }
}

// A type hint (参数 · 值类型) and the package's blank entry insert nothing:
// shown alone they say what the value takes, beside values they are left out.
TEST_F(Cli, CompletionLeavesOutEntriesThatInsertNothingBesideValues) {
  const testing::Annotations marked("[core]\nisBio: $bio^\n[turret_a]\nprojectile: $ref^\n");
  auto unit = file("hints.ini", marked.code());
  // Returns the titles offered at a marked point, in order.
  auto titles = [&](const char* point) {
    auto r = run({"--json", "complete", at(unit, marked.point(point)), "--invoked"});
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<std::string> out;
    // The parsed document needs a name of its own: looping over parse(...)["entries"] directly
    // would refer into a temporary that is gone before the first pass.
    const auto j = nlohmann::json::parse(r.out);
    for (const auto& e : j["entries"]) out.push_back(e["title"]);
    return out;
  };
  // isBio has real values, so the hint and the blank entry go; projectile has none in this file,
  // so both stay.
  EXPECT_EQ(titles("bio"), (std::vector<std::string>{"真", "假"}));
  EXPECT_EQ(titles("ref"), (std::vector<std::string>{"参数", " "})) << "nothing else to offer: the hint stays";
  auto shown = run({"complete", at(unit, marked.point("bio")), "--invoked"});
  // The printed count is taken after the entries are left out, so it has to agree with the two
  // titles above.
  EXPECT_NE(shown.out.find("2 entries"), std::string::npos) << shown.out;
}

TEST_F(Cli, HelpVersionAndUnknownCommands) {
  auto help = run({"help"});
  EXPECT_EQ(help.code, 0);
  for (const char* command : {"dump", "diagnose", "complete", "details", "translate", "lsp"}) {
    EXPECT_NE(help.out.find(command), std::string::npos) << command;
  }
  auto details = run({"help", "details"});
  EXPECT_EQ(details.code, 0);
  EXPECT_NE(details.out.find("NODE"), std::string::npos);
  auto version = run({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out.rfind("unitpack ", 0), 0u) << version.out;
  // An unknown word is refused alike as a command, after a global option and as a help topic. The
  // first element spells out its type because the list's element type cannot be deduced from bare
  // braces.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"frob"}, {"--json", "frob", "x"}, {"help", "frob"}}) {
    auto r = run(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("unknown command frob"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("dump, diagnose"), std::string::npos) << r.err;
  }
}

TEST_F(Cli, HelpExplainsEveryCheckCodeAndRefusesAnUnknownOne) {
  auto list = run({"help", "checks"});
  ASSERT_EQ(list.code, 0) << list.err;
  // Loops over the table of codes itself, so a code added there is tested without a change here
  // and fails until its texts and its line in the list are printed.
  for (const auto& c : model::kCodes) {
    const std::string id(c.id);
    // The blanks around the id keep a code from being found inside a longer one.
    EXPECT_NE(list.out.find("  " + id + " "), std::string::npos) << id;
    auto one = run({"help", id});
    ASSERT_EQ(one.code, 0) << id << ": " << one.err;
    // Both languages, the example and the fix, and the page of the code.
    for (std::string_view part : {c.en, c.zh, c.whyEn, c.whyZh, c.fixEn, c.fixZh}) {
      EXPECT_NE(one.out.find(part), std::string::npos) << id << " lacks " << part;
    }
    // The newline after the id makes sure that the reference ends there and is not that of a
    // longer code.
    EXPECT_NE(one.out.find("docs/checks.md#" + id + "\n"), std::string::npos) << one.out;
  }
  auto unknown = run({"help", "unknown-kee"});
  EXPECT_EQ(unknown.code, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_NE(unknown.err.find("(did you mean unknown-key?)"), std::string::npos) << unknown.err;
  // The message lists the known codes from the start of the table and still has to fit on one
  // line, which the count below checks.
  EXPECT_NE(unknown.err.find("missing-section, missing-key, "), std::string::npos) << unknown.err;
  EXPECT_EQ(std::count(unknown.err.begin(), unknown.err.end(), '\n'), 1) << unknown.err;
}

TEST_F(Cli, TranslateToStdoutToAFileAndInPlace) {
  // The CRLF line ends are deliberate: they have to survive both directions of the translation.
  std::string english = "[core]\r\nisBio: true\r\nmaxHp: 5\r\n";
  auto unit = file("unit.ini", english);
  auto zh = run({"translate", unit});
  ASSERT_EQ(zh.code, 0) << zh.err;
  EXPECT_NE(zh.out.find("[核心]\r\n"), std::string::npos);
  EXPECT_NE(zh.out.find(": 真\r\n"), std::string::npos);
  auto out = (dir_ / "out.ini").string();
  ASSERT_EQ(run({"translate", unit, "-o", out, "--lines", "1"}).code, 0);
  std::ifstream in(out, std::ios::binary);
  std::string partial((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(partial.substr(0, 10), "[核心]\r\n");
  EXPECT_NE(partial.find("isBio: true"), std::string::npos);
  auto chinese = file("zh.ini", zh.out);
  // With auto the Chinese text is recognized and turned back into English; the result must equal
  // the first input byte for byte.
  ASSERT_EQ(run({"translate", chinese, "--to", "auto", "--in-place"}).code, 0);
  std::ifstream back(chinese, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(back)), {}), english);
}

// The write rules of --in-place and -o, one kind of path each.
TEST_F(Cli, TranslateWritesByTheRulesOfEachKindOfPath) {
  const std::string english = "[core]\nisBio: true\n";
  const std::string chinese = "[核心]\n生物单位: 真\n";
  auto slurp = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  auto modeOf = [](const fs::path& p) {
    // The word struct is needed, as stat is also the name of the function called next. The mask
    // 07777 below keeps the permission bits and drops the file type.
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
  };
  // One call of translate. before prepares the folder, which at that point holds only a fresh
  // unit.ini, and after checks the result. An empty says sets no condition on stderr.
  struct Case {
    std::string name;
    std::vector<std::string> args;  // after "translate"; FILE is unit.ini
    std::function<void()> before;
    int code;
    std::string says;             // on stderr
    std::function<void()> after;  // further checks
  };
  const fs::path unit = dir_ / "unit.ini";
  // The cases with a second name show why --force is needed there: the translation goes to a new
  // file that takes over the name unit.ini, so other.ini keeps the English text. A link is
  // followed instead, and its target rewritten while the link stays. A forced write to a read-only
  // file leaves its mode at 0444.
  const Case cases[] = {
      {"-o - is standard output", {unit.string(), "-o", "-"}, [] {}, 0, "", [&] { EXPECT_FALSE(fs::exists("-")); }},
      {"in place through a link",
       {(dir_ / "link.ini").string(), "--in-place"},
       [&] { fs::create_symlink("unit.ini", dir_ / "link.ini"); },
       0,
       "",
       [&] {
         EXPECT_TRUE(fs::is_symlink(dir_ / "link.ini"));
         EXPECT_EQ(slurp(unit), chinese);
       }},
      {"in place with a second name",
       {unit.string(), "--in-place"},
       [&] { fs::create_hard_link(unit, dir_ / "other.ini"); },
       2,
       "unit.ini: has 2 names (hard links), which would keep the old text; not written (--force writes it anyway)",
       [&] { EXPECT_EQ(slurp(unit), english); }},
      {"a second name, forced",
       {unit.string(), "--in-place", "--force"},
       [&] { fs::create_hard_link(unit, dir_ / "other.ini"); },
       0,
       "",
       [&] {
         EXPECT_EQ(slurp(unit), chinese);
         EXPECT_EQ(slurp(dir_ / "other.ini"), english);
       }},
      {"a read-only file",
       {unit.string(), "--in-place"},
       [&] { ::chmod(unit.c_str(), 0444); },
       2,
       "unit.ini: is read-only; not written (--force writes it anyway)",
       [&] { EXPECT_EQ(slurp(unit), english); }},
      {"a read-only file, forced",
       {unit.string(), "--in-place", "--force"},
       [&] { ::chmod(unit.c_str(), 0444); },
       0,
       "",
       [&] {
         EXPECT_EQ(slurp(unit), chinese);
         EXPECT_EQ(modeOf(unit), 0444u);
       }},
      {"the mode is kept",
       {unit.string(), "--in-place"},
       [&] { ::chmod(unit.c_str(), 0640); },
       0,
       "",
       [&] { EXPECT_EQ(modeOf(unit), 0640u); }},
      {"-o into a missing folder",
       {unit.string(), "-o", (dir_ / "no" / "out.ini").string()},
       [] {},
       2,
       "the folder " + (dir_ / "no").string() + " does not exist; nothing written",
       [&] { EXPECT_FALSE(fs::exists(dir_ / "no")); }},
      {"-o onto a device",
       {unit.string(), "-o", "/dev/null"},
       [] {},
       0,
       "",
       [] { EXPECT_TRUE(fs::is_character_file("/dev/null")); }},
      {"-o onto a full device",
       {unit.string(), "-o", "/dev/full"},
       [] {},
       2,
       "/dev/full: cannot be written: No space left on device",
       [] { EXPECT_TRUE(fs::is_character_file("/dev/full")); }},
      {"-o onto the file read",
       {unit.string(), "-o", unit.string()},
       [] {},
       0,
       "",
       [&] { EXPECT_EQ(slurp(unit), chinese); }},
      {"-o onto a directory",
       {unit.string(), "-o", dir_.path().string()},
       [] {},
       2,
       "is a directory; nothing written",
       [] {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty folder, so links, modes and preferences left by the one
    // before have no effect on it.
    for (const auto& e : fs::directory_iterator(dir_.path())) fs::remove_all(e.path());
    file("unit.ini", english);
    c.before();
    // The names are taken after c.before(), so links it made count as already there, and before
    // the run, so a file the run leaves behind shows up as a difference.
    auto before = std::set<std::string>();
    for (const auto& e : fs::directory_iterator(dir_.path())) before.insert(e.path().filename().string());
    std::vector<std::string> args = {"translate"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = run(args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // Only a refusal must leave stdout empty: "-o -" succeeds by printing the translation there.
    if (c.code == 2) {
      EXPECT_EQ(r.out, "");
    }
    c.after();
    // No temporary file, and every name still what it was (the preferences may appear).
    std::set<std::string> now;
    for (const auto& e : fs::directory_iterator(dir_.path())) now.insert(e.path().filename().string());
    now.erase("prefs.json");
    EXPECT_EQ(now, before);
  }
  // -o - prints the translation.
  file("unit.ini", english);
  // The loop checked only that no file named "-" appears; this checks the text that is printed
  // instead.
  EXPECT_EQ(run({"translate", unit.string(), "-o", "-"}).out, chinese);
}

TEST_F(Cli, TranslateWritesStraightIntoAFifoAndGivesNewFilesTheUmask) {
  auto unit = file("unit.ini", "[core]\nisBio: true\n");
  fs::path fifo = dir_ / "out.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  // Opening a FIFO for writing waits until somebody opens it for reading. The command runs on this
  // thread, so the reader needs one of its own and has to start first.
  std::thread reader([&] {
    std::ifstream in(fifo, std::ios::binary);
    got.assign((std::istreambuf_iterator<char>(in)), {});
  });
  auto r = run({"translate", unit, "-o", fifo.string()});
  // got is written by the other thread and may be read only after the join.
  reader.join();
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(got, "[核心]\n生物单位: 真\n");
  // The path is still a FIFO: the text went through it, and no regular file was put in its place.
  EXPECT_TRUE(fs::is_fifo(fifo));

  // The umask is that of the whole process, so it is put back right after the run. With 077 a new
  // file of mode 0666 becomes 0600, the mode expected below.
  mode_t old = ::umask(077);
  r = run({"translate", unit, "-o", (dir_ / "new.ini").string()});
  ::umask(old);
  EXPECT_EQ(r.code, 0) << r.err;
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / "new.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// A lone CR ends a line and a BOM is no character, as the game reads files.
TEST_F(Cli, LoneCrsAndABomAreReadAsTheGameReadsThem) {
  auto unit = file("cr.ini",
                   "[core]\rname: a\rprice: 1\rmaxHp: 1\rmass: 1\rradius: 1\r[graphics]\rimage: a.png\r"
                   "[attack]\rcanAttack: true\r[movement]\rmovementType: LAND\r");
  auto r = run({"--json", "diagnose", unit});
  // The toast can appear only if each lone CR ended a line; read as one line, the file would lack
  // the sections and keys the diagnosis asks for.
  EXPECT_EQ(nlohmann::json::parse(r.out),
            nlohmann::json::parse(R"({"events": [{"kind": "toast", "text": "没有问题"}]})"));
  auto bom = file("bom.ini", "\xEF\xBB\xBFx OVER_CLIFF_WATER\n");
  auto spans = run({"--json", "highlight", bom});
  ASSERT_EQ(spans.code, 0) << spans.err;
  // "x" and a blank come before the word, so it starts in column 3; a counted BOM would make it 4.
  EXPECT_EQ(nlohmann::json::parse(spans.out)["spans"][0]["column"], 3);
  auto coloured = run({"highlight", bom});
  ASSERT_EQ(coloured.code, 0) << coloured.err;
  // 10;223;228 is #0ADFE4 in decimal, the dark colour of the first highlight group in the dump,
  // and the leading 1 is bold.
  EXPECT_NE(coloured.out.find("x \x1b[1;38;2;10;223;228mOVER_CLIFF_WATER\x1b[0m"), std::string::npos) << coloured.out;
}

TEST_F(Cli, HighlightSpansAsJson) {
  auto unit = file("unit.ini", "[movement]\nmovementType: OVER_CLIFF_WATER\n");
  auto r = run({"--json", "highlight", unit, "--theme", "light"});
  ASSERT_EQ(r.code, 0) << r.err;
  auto spans = nlohmann::json::parse(r.out)["spans"];
  ASSERT_EQ(spans.size(), 1u);
  // "movementType: " is 14 characters long, so the value starts in column 15, and its length is
  // 16. The light theme was asked for, so the colour differs from that of the run below, which
  // gives no theme and gets the dark one.
  EXPECT_EQ(spans[0], nlohmann::json::parse(R"({"line": 2, "column": 15, "length": 16, "colour": "#259939",
      "bold": true, "italic": false, "strikethrough": false, "underline": false})"));
  auto coloured = run({"highlight", unit});
  EXPECT_NE(coloured.out.find("\x1b[1;38;2;10;223;228mOVER_CLIFF_WATER\x1b[0m"), std::string::npos);
}

// The spans are written as the lines come, in the layout of every other --json answer.
TEST_F(Cli, HighlightWritesItsJsonAsPrintJsonWould) {
  // The three texts cover what could upset a list written piece by piece: no lines, lines without
  // a span, and several spans, two of them on one line, with CRLF and no newline at the end.
  const std::string texts[] = {"", "[core]\nname: a\n", "[movement]\r\nmovementType: NONE\r\nx: LAND NONE\ny: NONE"};
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    auto r = run({"--json", "highlight", file("unit.ini", text)});
    ASSERT_EQ(r.code, 0) << r.err;
    // Parsing the output and printing it again with an indent of 2 must give the same bytes.
    // ordered_json is needed, as plain json would sort the keys and differ.
    EXPECT_EQ(r.out, nlohmann::ordered_json::parse(r.out).dump(2) + "\n");
  }
}

TEST_F(Cli, EditorCommandsRejectBadInputWithExitTwo) {
  auto unit = file("unit.ini", "[core]\nname: a\n");
  auto latin = file("latin1.ini", "[core]\nname: caf\xE9\n");
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  };
  const Case cases[] = {
      {{"complete", unit + ":9:1"}, "line 9 is past the end"},
      {{"complete", unit + ":2:30"}, "column 30 is past the end of line 2"},
      {{"complete", unit + ":0:1"}, "LINE and COL are numbers from 1"},
      {{"complete", unit}, "FILE:LINE:COL"},
      {{"complete", latin + ":1:1"}, "latin1.ini:2:10"},
      {{"details", "nonode", "name"}, "unknown node nonode"},
      {{"translate", latin}, "not UTF-8"},
      {{"translate", unit, "--to", "fr"}, "--to takes zh, en or auto"},
      {{"translate", unit, "--lines", "3-1"}, "--lines takes A or A-B"},
      {{"translate", unit, "--lines", "2-9"}, "unit.ini:9: past the end"},
      {{"translate", unit, "-o", "x", "--in-place"}, "not both"},
      {{"highlight", unit, "--theme", "blue"}, "--theme takes dark or light"},
      {{"highlight", (dir_ / "none.ini").string()}, "none.ini: no such file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    auto r = run(c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace unitpack::cli
