// The host's file reader and writer: every kind of path, in a scratch folder.
#include "host/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/scratch_dir.h"

namespace unitpack::host {
namespace {

namespace fs = std::filesystem;
using Failure = WriteResult::Failure;

// Reads to the end of file without converting line ends. On a FIFO the open waits for a writer and
// the read lasts until the writer closes, which the FIFO test below uses.
std::string contentOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// lstat describes a link itself, not the file it leads to. The struct starts zeroed, so a failed
// call records a test failure and returns zeros instead of garbage.
struct stat statOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st;
}

WriteOptions forced() {
  WriteOptions o;
  o.force = true;
  return o;
}
// Creates a file or refuses; the mode 0600 applies to the file it makes.
WriteOptions onlyNew() {
  WriteOptions o;
  o.createOnly = true;
  o.newFileMode = 0600;
  return o;
}
// The stamp comes from an earlier read of the same file. With force set, the write goes ahead even
// if the file no longer matches it.
WriteOptions unchangedSince(const FileStamp& stamp, bool force = false) {
  WriteOptions o;
  o.unchangedSince = stamp;
  o.force = force;
  return o;
}
// The kind is the wording that turns up in messages, as in "is a directory, not a unit file".
ReadOptions readOptions(size_t maxBytes, bool utf8 = true) {
  ReadOptions o;
  o.maxBytes = maxBytes;
  o.utf8 = utf8;
  o.kind = "unit file";
  return o;
}

// Sets the umask for one test and restores it.
class UmaskScope {
 public:
  // The umask belongs to the whole process, so the old value must come back even when an ASSERT
  // returns early from the test; the destructor sees to that.
  explicit UmaskScope(mode_t mask) : old_(::umask(mask)) {}
  ~UmaskScope() { ::umask(old_); }

 private:
  mode_t old_;
};

class Files : public ::testing::Test {
 protected:
  // The names in the scratch folder: no temporary file may stay behind.
  std::set<std::string> names() const {
    // A set makes the comparison independent of the order in which the folder is listed. Links
    // appear under their own names and are not followed.
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_.path())) out.insert(e.path().filename().string());
    return out;
  }
  // GoogleTest builds a new fixture for each test, so tests do not share this member.
  testing::ScratchDir dir_{"unitpack-files"};
};

TEST_F(Files, ReadingRefusesWhatIsNotARegularFileBeforeReadingIt) {
  dir_.write("unit.ini", "[core]\r\nname: a\rprice: 5\n");
  dir_.write("latin1.ini", "[core]\rname: caf\xE9\n");
  fs::create_directory(dir_ / "folder");
  // The target is a relative name, resolved from the folder that holds the link; no such file is
  // made there.
  fs::create_symlink("missing.ini", dir_ / "dangling");
  fs::create_symlink("loop", dir_ / "loop");
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);  // no writer: opening it must not wait
  using F = ReadResult::Failure;
  struct Case {
    fs::path path;
    F failure;
    std::string says;
  };
  const Case cases[] = {
      {dir_ / "unit.ini", F::None, ""},
      {dir_ / "none.ini", F::Missing, "none.ini: no such file"},
      {dir_ / "dangling", F::Missing, "dangling: a symbolic link to a missing file"},
      {dir_ / "loop", F::Unreadable, "loop: cannot read the unit file: a loop of symbolic links"},
      {dir_ / "unit.ini" / "x", F::Unreadable, "a part of the path is not a folder"},
      {dir_ / "folder", F::Directory, "folder: is a directory, not a unit file"},
      {dir_ / "fifo", F::NotRegular, "fifo: is a FIFO, not a regular file; give a regular unit file"},
      {"/dev/zero", F::NotRegular, "/dev/zero: is a character device, not a regular file"},
      // CR alone ends a line, as the game reads it.
      {dir_ / "latin1.ini", F::NotUtf8, "latin1.ini:2:10: the unit file is not UTF-8 text (save it as UTF-8)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ReadResult r = readUserFile(c.path, readOptions(kMaxUserFileBytes));
    EXPECT_EQ(r.failure, c.failure) << r.message;
    // An empty expected text is found in any message, so for the readable file this check always
    // holds.
    EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
    if (!r.ok()) {
      EXPECT_EQ(r.bytes, "");
    }
  }
  EXPECT_EQ(readUserFile(dir_ / "unit.ini").bytes, "[core]\r\nname: a\rprice: 5\n");
}

TEST_F(Files, ReadingIsBoundedAndDecidesUtf8Early) {
  // One limit of 4096 against 5000 bytes: the message has to give both numbers, the real size and
  // the limit.
  auto big = dir_.write("big.ini", std::string(5000, 'a'));
  ReadResult r = readUserFile(big, readOptions(4096));
  EXPECT_EQ(r.failure, ReadResult::Failure::TooLarge);
  EXPECT_NE(r.message.find("big.ini: is 5000 bytes, over the limit of 4096 bytes for a unit file"), std::string::npos)
      << r.message;
  // A multi-byte character cut by the reader's chunks is still one character.
  std::string text = std::string(65535, 'a') + "中" + "\xFF";
  // The Chinese character takes three bytes, the first being byte 65536, so it straddles the 64
  // KiB mark. It counts as column 65536, which puts the bad byte at column 65537; counting bytes
  // would report 65539.
  r = readUserFile(dir_.write("split.ini", text));
  EXPECT_EQ(r.failure, ReadResult::Failure::NotUtf8);
  EXPECT_NE(r.message.find(":1:65537:"), std::string::npos) << r.message;
  // Bytes that need not be UTF-8 are read as they are.
  EXPECT_TRUE(readUserFile(dir_.write("bytes", "\xFF\xFE"), readOptions(kMaxUserFileBytes, false)).ok());
}

TEST_F(Files, ANewFileGetsTheUmaskAndNeedsItsFolder) {
  // Must be in force before the write. A new file's usual 0666 less 077 leaves the 0600 expected
  // below.
  UmaskScope mask(077);
  ASSERT_TRUE(writeUserFile(dir_ / "new.ini", "abc").ok());
  EXPECT_EQ(contentOf(dir_ / "new.ini"), "abc");
  EXPECT_EQ(statOf(dir_ / "new.ini").st_mode & 07777, 0600u);

  WriteResult r = writeUserFile(dir_ / "no" / "such" / "out.ini", "abc");
  EXPECT_EQ(r.failure, Failure::Failed);
  EXPECT_NE(r.message.find("the folder " + (dir_ / "no" / "such").string() + " does not exist"), std::string::npos)
      << r.message;
  // The first absent folder is still absent, so the failed write did not create part of the path
  // on its way.
  EXPECT_FALSE(fs::exists(dir_ / "no"));

  // A link to a name that does not exist yet makes the file it names.
  fs::create_symlink("made.ini", dir_ / "to-made");
  ASSERT_TRUE(writeUserFile(dir_ / "to-made", "via link").ok());
  EXPECT_TRUE(fs::is_symlink(dir_ / "to-made"));
  EXPECT_EQ(contentOf(dir_ / "made.ini"), "via link");
  EXPECT_EQ(names(), (std::set<std::string>{"new.ini", "to-made", "made.ini"}));
}

TEST_F(Files, ReplacingKeepsWhatThePathIs) {
  const std::string old = "old\n", fresh = "new\n";
  struct Case {
    std::string name;
    // A function and not a ready path, because the loop empties the folder before each case and
    // the files must be made after that.
    std::function<fs::path()> make;  // the path written; the file that holds the bytes is "target"
    WriteOptions options;
    Failure failure;
    std::string says;
    bool targetGetsIt;
  };
  // Serves both as a whole case and as the first step of others. It captures the old content by
  // reference, which outlives the table.
  auto target = [&] { return fs::path(dir_.write("target", old)); };
  const Case cases[] = {
      {"a plain file", target, {}, Failure::None, "", true},
      {"a symbolic link",
       [&] {
         target();
         fs::create_symlink("target", dir_ / "link");
         return dir_ / "link";
       },
       {},
       Failure::None,
       "",
       true},
      {"a chain of links",
       [&] {
         target();
         fs::create_symlink("target", dir_ / "link1");
         // The first link holds a relative name and the second a full path, so following the chain
         // has to cope with both.
         fs::create_symlink(dir_ / "link1", dir_ / "link2");
         return dir_ / "link2";
       },
       {},
       Failure::None,
       "",
       true},
      {"a hard link",
       [&] {
         target();
         // Replacing one of two names would leave the other with the old content, so without force
         // the write is refused.
         fs::create_hard_link(dir_ / "target", dir_ / "other");
         return dir_ / "target";
       },
       {},
       Failure::Refused,
       "has 2 names (hard links)",
       false},
      {"a read-only file",
       [&] {
         auto p = target();
         fs::permissions(p, fs::perms::owner_read);
         return p;
       },
       {},
       Failure::Refused,
       "is read-only",
       false},
      {"a read-only file, forced",
       [&] {
         auto p = target();
         fs::permissions(p, fs::perms::owner_read);
         return p;
       },
       forced(), Failure::None, "", true},
      {"only new files", target, onlyNew(), Failure::Refused, "already exists; not overwritten", false},
      {"a symbolic link loop",
       [&] {
         fs::create_symlink("loop", dir_ / "loop");
         return dir_ / "loop";
       },
       {},
       Failure::Failed,
       "a loop of symbolic links",
       false},
      {"a directory",
       [&] {
         fs::create_directory(dir_ / "folder");
         return dir_ / "folder";
       },
       {},
       Failure::Failed,
       "is a directory",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty folder at the same path. Otherwise a link or read-only file
    // from the case before would get in the way of making the next one.
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
    fs::path path = c.make();
    // Taken after the case has made its files and before the write, so a name that appears, goes
    // or stays behind later shows up as a difference.
    auto before = names();
    // The loop and directory cases have no target, so the checks on content and mode are left out
    // for them. The mode is noted before the write, to show that a forced write leaves a read-only
    // file read-only.
    bool hadTarget = fs::exists(dir_ / "target");
    mode_t mode = hadTarget ? statOf(dir_ / "target").st_mode : 0;
    WriteResult r = writeUserFile(path, fresh, c.options);
    EXPECT_EQ(r.failure, c.failure) << r.message;
    EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
    if (hadTarget) {
      EXPECT_EQ(contentOf(dir_ / "target"), c.targetGetsIt ? fresh : old);
      EXPECT_EQ(statOf(dir_ / "target").st_mode, mode);  // the mode is kept
    }
    EXPECT_EQ(names(), before);  // links stay links; nothing left behind
  }
}

TEST_F(Files, AFileChangedSinceItWasReadIsRefused) {
  auto p = dir_.write("unit.ini", "a\n");
  FileStamp read = readUserFile(p).stamp;
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes it, so
  // the appended line is in the file before the write is tried.
  std::ofstream(p, std::ios::app) << "a line appended by another program\n";
  WriteResult r = writeUserFile(p, "translated\n", unchangedSince(read));
  EXPECT_EQ(r.failure, Failure::Refused);
  EXPECT_NE(r.message.find("changed since it was read"), std::string::npos) << r.message;
  EXPECT_EQ(contentOf(p), "a\na line appended by another program\n");
  // Uses the same outdated stamp with force, so the other program's line is now overwritten.
  EXPECT_TRUE(writeUserFile(p, "translated\n", unchangedSince(read, true)).ok());
  EXPECT_EQ(contentOf(p), "translated\n");
  // Unchanged: written.
  read = readUserFile(p).stamp;
  EXPECT_TRUE(writeUserFile(p, "again\n", unchangedSince(read)).ok());
}

// A forced write gives a.ini new content under its own name, while b.ini keeps the old file. The
// two are no longer links to the same content afterwards.
TEST_F(Files, HardLinksAreSplitOnlyWhenForced) {
  auto p = dir_.write("a.ini", "old");
  fs::create_hard_link(p, dir_ / "b.ini");
  ASSERT_TRUE(writeUserFile(p, "new", forced()).ok());
  EXPECT_EQ(contentOf(dir_ / "a.ini"), "new");
  EXPECT_EQ(contentOf(dir_ / "b.ini"), "old");
}

TEST_F(Files, OwnerGroupAndModeAreKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  auto p = dir_.write("theirs.ini", "old");
  ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
  // Comes after chown, since changing the owner can clear the set-group-ID bit, the leading 2 in
  // 02640.
  ASSERT_EQ(::chmod(p.c_str(), 02640), 0);
  ASSERT_TRUE(writeUserFile(p, "new").ok());
  struct stat st = statOf(p);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  // The mask 07777 keeps the special bits in the comparison; with 0777 the loss of set-group-ID
  // would go unnoticed.
  EXPECT_EQ(st.st_mode & 07777, 02640u);
  EXPECT_EQ(contentOf(p), "new");
}

TEST_F(Files, FifosAndDevicesAreWrittenStraightInto) {
  fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  // Opening a FIFO for writing normally waits until someone opens it for reading, so the reader
  // needs a thread of its own. It ends when the writer closes, and the join must come before got
  // is looked at.
  std::thread reader([&] { got = contentOf(fifo); });
  WriteResult r = writeUserFile(fifo, "through the pipe\n");
  reader.join();
  EXPECT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(got, "through the pipe\n");
  EXPECT_TRUE(fs::is_fifo(fifo));

  // Still being a character device afterwards shows that the write went into the device and did
  // not put a regular file in its place.
  EXPECT_TRUE(writeUserFile("/dev/null", "gone").ok());
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // Every write to /dev/full fails with "no space left", which gives a write error without filling
  // a disk.
  r = writeUserFile("/dev/full", "no room");
  EXPECT_EQ(r.failure, Failure::Failed);
  EXPECT_NE(r.message.find("/dev/full: cannot be written: No space left on device"), std::string::npos) << r.message;
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST_F(Files, NothingIsLeftBehindWhenTheWriteFails) {
  auto p = dir_.write("unit.ini", "old");
  // The producer fails half way.
  EXPECT_THROW(writeUserFile(p,
                             [](const ByteSink& sink) {
                               // Hands over 200000 bytes before throwing, so the failure comes
                               // after output has begun. The exception must reach the caller, and
                               // the old content must remain.
                               sink(std::string(200000, 'x'));
                               throw std::runtime_error("the producer failed");
                             }),
               std::runtime_error);
  EXPECT_EQ(contentOf(p), "old");
  // A file-size limit (ulimit -f) is an error, not the end of the process.
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit small = old;
  // Lowers the soft limit alone. The hard limit stays, so the process may raise the soft one again
  // without special rights. Writing past the limit raises SIGXFSZ, which by default ends the
  // process, unless it is ignored or handled and the write fails instead.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  WriteResult r = writeUserFile(p, std::string(100000, 'y'));
  // Restored before any result is checked, so the small limit cannot affect output written by the
  // test run itself.
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
  EXPECT_EQ(r.failure, Failure::Failed);
  EXPECT_NE(r.message.find("File too large"), std::string::npos) << r.message;
  EXPECT_EQ(contentOf(p), "old");
  // Covers both failures above: neither the throwing producer nor the size limit may leave a
  // temporary file.
  EXPECT_EQ(names(), (std::set<std::string>{"unit.ini"}));
}

TEST_F(Files, OnlyNewRefusesAnythingInTheWay) {
  // The link leads to a name that does not exist. An ordinary write would follow it and create
  // that file, as with to-made above; with createOnly the link itself counts as something in the
  // way, so elsewhere must not appear.
  fs::create_symlink(dir_ / "elsewhere", dir_ / "planted");
  WriteResult r = writeUserFile(dir_ / "planted", "secret", onlyNew());
  EXPECT_EQ(r.failure, Failure::Refused);
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
  ASSERT_TRUE(writeUserFile(dir_ / "key", "secret", onlyNew()).ok());
  EXPECT_EQ(statOf(dir_ / "key").st_mode & 07777, 0600u);
}

}  // namespace
}  // namespace unitpack::host
