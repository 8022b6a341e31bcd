/*
 * Checks a small store of named values kept in a JSON file: loading, editing, and writing back
 * without losing what others put there. A Preferences object reads its file when it is made,
 * edit() collects puts, and commit() brings them into the object and the file. Most tests open a
 * second object on the same path, since only that shows what reached the disk. Load trouble is
 * told by loadProblem(), a failed write by commit() and lastError().
 */
#include "host/preferences.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/scratch_dir.h"

namespace unitpack::host {
namespace {

namespace fs = std::filesystem;

class PreferencesFile : public ::testing::Test {
 protected:
  // Reads the raw bytes without going through Preferences. A file that cannot be opened gives an
  // empty text.
  static std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The stream is a temporary that closes at the end of the statement, so the text is in the file
  // before the next line runs.
  static void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
  testing::ScratchDir dir_{"unitpack-prefs"};
};

TEST_F(PreferencesFile, CommitStoresAndANewHandleReadsIt) {
  // The folder sub does not exist yet; the commit has to make it.
  fs::path file = dir_ / "sub" / "prefs.json";
  {
    Preferences prefs(file);
    EXPECT_TRUE(prefs.edit().putInt("1配置包版本", 20).putString("theme", "dark").commit());
  }
  Preferences again(file);
  EXPECT_EQ(again.getInt("1配置包版本"), 20);
  EXPECT_EQ(again.values()["theme"], "dark");
  EXPECT_FALSE(again.loadProblem());
}

// Every load stores the same version stamp: only a commit that changes a value
// (or a file that does not hold the values yet) writes the file.
TEST_F(PreferencesFile, ACommitThatChangesNothingLeavesTheFileAlone) {
  fs::path file = dir_ / "prefs.json";
  ASSERT_TRUE(Preferences(file).edit().putInt("1配置包版本", 20).commit());
  // The spacing is part of the test: comparing the exact text afterwards shows whether the file
  // was written again, even with equal values. The later change to 21 does write it, and must
  // carry the key hand along.
  write(file, "{\"1配置包版本\": 20, \"hand\": 1}");  // written by hand: kept as it is
  Preferences prefs(file);
  EXPECT_TRUE(prefs.edit().putInt("1配置包版本", 20).commit());
  EXPECT_EQ(read(file), "{\"1配置包版本\": 20, \"hand\": 1}");
  EXPECT_TRUE(prefs.edit().putInt("1配置包版本", 21).commit());
  EXPECT_EQ(Preferences(file).getInt("1配置包版本"), 21);
  EXPECT_EQ(Preferences(file).getInt("hand"), 1);
}

TEST_F(PreferencesFile, PutsWithoutCommitAreNotStored) {
  fs::path file = dir_ / "prefs.json";
  Preferences prefs(file);
  // The edit is dropped at the end of the statement, so neither the file nor the object it came
  // from sees the put.
  prefs.edit().putInt("a", 1);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(prefs.getInt("a"));
}

TEST_F(PreferencesFile, CorruptFileIsReportedKeptAsideAndReplaced) {
  fs::path file = dir_ / "prefs.json";
  // An object cut short, valid JSON that is not an object, and text that is no JSON.
  for (const char* corrupt : {"{\"1配置包版本\": 2", "[1, 2]", "not json"}) {
    SCOPED_TRACE(corrupt);
    write(file, corrupt);
    Preferences prefs(file);
    ASSERT_TRUE(prefs.loadProblem());
    EXPECT_NE(prefs.loadProblem()->find(file.string()), std::string::npos);
    // Read before any commit: the copy is already made when the file is loaded.
    EXPECT_EQ(read(file.string() + ".corrupt"), corrupt);  // nothing lost
    EXPECT_TRUE(prefs.edit().putInt("1配置包版本", 20).commit());
    EXPECT_EQ(Preferences(file).getInt("1配置包版本"), 20);
    // Without this the next round would find the name taken and its copy would get a numbered
    // name, as the next test shows.
    fs::remove(file.string() + ".corrupt");
  }
}

TEST_F(PreferencesFile, ASecondCorruptFileKeepsTheFirstCopy) {
  fs::path file = dir_ / "prefs.json";
  write(file, "first");
  Preferences(file).edit().putInt("a", 1).commit();
  write(file, "second");
  Preferences second(file);
  // The name prefs.json.corrupt is held by the first copy, so the second one gets .1 and both
  // texts remain.
  EXPECT_NE(second.loadProblem()->find("prefs.json.corrupt.1"), std::string::npos) << *second.loadProblem();
  EXPECT_EQ(read(file.string() + ".corrupt"), "first");
  EXPECT_EQ(read(file.string() + ".corrupt.1"), "second");
}

TEST_F(PreferencesFile, WhatIsNotOursToWriteIsLeftAsItIs) {
  fs::create_directory(dir_ / "folder");
  write(dir_ / "folder" / "inside", "x");
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  write(dir_ / "readonly.json", "{\"a\": 1}");
  fs::permissions(dir_ / "readonly.json", fs::perms::owner_read);
  struct Case {
    fs::path file;
    std::string says;
  };
  // /dev/zero never reaches an end when read, and a FIFO without a writer blocks whoever opens it
  // for reading, so the kind of file has to be looked at before its content.
  const Case cases[] = {
      {dir_ / "folder", "is a directory"},
      {dir_ / "fifo", "is a FIFO"},
      {"/dev/zero", "is a character device"},
      {dir_ / "readonly.json", "is read-only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Preferences prefs(c.file);
    EXPECT_FALSE(prefs.edit().putInt("b", 2).commit());
    // Some of these are noticed on loading and others on writing, so both messages are joined and
    // searched together.
    std::string said = prefs.loadProblem().value_or("") + prefs.lastError();
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(prefs.getInt("b"), 2);  // kept in memory for this run
  }
  EXPECT_EQ(read(dir_ / "folder" / "inside"), "x");
  EXPECT_TRUE(fs::is_fifo(dir_ / "fifo"));
  EXPECT_EQ(read(dir_ / "readonly.json"), "{\"a\": 1}");
  // A folder is not a corrupt file, so it is not set aside under another name either.
  EXPECT_FALSE(fs::exists(dir_ / "folder.corrupt"));
}

TEST_F(PreferencesFile, ALinkedFileIsWrittenThroughItsLink) {
  fs::create_directory(dir_ / "dotfiles");
  write(dir_ / "dotfiles" / "prefs.json", "{\"a\": 1}");
  fs::create_symlink(dir_ / "dotfiles" / "prefs.json", dir_ / "prefs.json");
  Preferences prefs(dir_ / "prefs.json");
  EXPECT_EQ(prefs.getInt("a"), 1);
  ASSERT_TRUE(prefs.edit().putInt("b", 2).commit()) << prefs.lastError();
  // Renaming a new file onto the link's own path would have replaced the link, so the write must
  // go to the file it points to.
  EXPECT_TRUE(fs::is_symlink(dir_ / "prefs.json"));
  EXPECT_EQ(Preferences(dir_ / "dotfiles" / "prefs.json").getInt("b"), 2);
}

TEST_F(PreferencesFile, ACommitKeepsWhatAnotherProgramWroteMeanwhile) {
  fs::path file = dir_ / "prefs.json";
  write(file, "{\"a\": 1}");
  // This object loads before theirs is written and so knows only a. Its commit must bring its own
  // change into the file as it is now; writing out just what it loaded would lose theirs.
  Preferences mine(file);
  ASSERT_TRUE(Preferences(file).edit().putInt("theirs", 7).commit());
  ASSERT_TRUE(mine.edit().putInt("mine", 8).commit());
  Preferences after(file);
  EXPECT_EQ(after.getInt("a"), 1);
  EXPECT_EQ(after.getInt("theirs"), 7);
  EXPECT_EQ(after.getInt("mine"), 8);
}

TEST_F(PreferencesFile, TheWriteKeepsTheModeAndLeavesNoTemporaryFiles) {
  fs::path file = dir_ / "prefs.json";
  write(file, "{}");
  // Read and write for the owner alone, narrower than a newly made file commonly gets, so a lost
  // mode would show.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(Preferences(file).edit().putInt("a", 1).commit());
  EXPECT_EQ(Preferences(file).getInt("a"), 1);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_.path())) ++entries;
  // The one entry is prefs.json itself.
  EXPECT_EQ(entries, 1);
}

TEST_F(PreferencesFile, UnwritableFolderIsReportedNotSwallowed) {
  // A regular file stands where the folder would have to be, so making the folder fails whatever
  // rights the user running the test has.
  fs::path blocker = dir_ / "file";
  write(blocker, "x");
  Preferences prefs(blocker / "prefs.json");  // a folder that cannot exist
  EXPECT_FALSE(prefs.edit().putInt("a", 1).commit());
  EXPECT_FALSE(prefs.lastError().empty());
}

TEST(PreferencesDefault, LivesUnderXdgConfigHome) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // Copied, because the pointer from getenv may no longer be valid once setenv has changed the
  // variable.
  std::string saved = old ? old : "";
  ::setenv("XDG_CONFIG_HOME", "/tmp/xdg-test", 1);
  EXPECT_EQ(Preferences::defaultFile(), fs::path("/tmp/xdg-test/unitpack/preferences.json"));
  // A variable that was unset is removed again and not left empty. The check above is an EXPECT,
  // so this part runs even when it fails.
  if (old) {
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
}  // namespace unitpack::host
