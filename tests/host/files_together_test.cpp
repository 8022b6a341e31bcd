// Several files written all or nothing (host::writeUserFiles): a failure
// before the renames or during them leaves every file as it was, the same
// file (inode) with the same bytes, and nothing staged is left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "host/files.h"
#include "support/scratch_dir.h"

namespace unitpack::host {
namespace {

namespace fs = std::filesystem;

// Bytes are read back through the test's own helper, so a check does not rest on the code under
// test.
std::string contentOf(const fs::path& p) { return testing::ScratchDir::read(p); }

// Gives 0 when the path cannot be stat'ed. Comparing inodes shows that the original file itself is
// at the path, which equal bytes alone would not show: a copy put back in its place has another
// inode.
ino_t inodeOf(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Four files exist on disk before each test, f0.ini to f3.ini, and a fifth path, new.ini, does
// not. paths therefore has five entries and inodes four, with index i meaning the same file in
// both. new.ini must stay last, since asBefore() takes paths.back() as the one file that has to be
// absent.
class FilesTogether : public ::testing::Test {
 protected:
  FilesTogether() {
    for (int i = 0; i < 4; ++i) {
      paths.push_back(dir_.path() / ("f" + std::to_string(i) + ".ini"));
      std::ofstream(paths.back(), std::ios::binary) << "old " << i << "\n";
      inodes.push_back(inodeOf(paths.back()));
    }
    paths.push_back(dir_.path() / "new.ini");  // made by the write
  }
  std::vector<FileWrite> writes() const {
    std::vector<FileWrite> out;
    for (size_t i = 0; i < paths.size(); ++i) out.push_back({paths[i], "new " + std::to_string(i) + "\n", {}});
    return out;
  }
  void asBefore() {
    // The bound i + 1 < size stops before new.ini, which has no recorded inode: with five paths
    // the loop covers 0 to 3.
    for (size_t i = 0; i + 1 < paths.size(); ++i) {
      EXPECT_EQ(contentOf(paths[i]), "old " + std::to_string(i) + "\n") << paths[i];
      EXPECT_EQ(inodeOf(paths[i]), inodes[i]) << "the same file is back at " << paths[i];
    }
    EXPECT_FALSE(fs::exists(paths.back()));
    onlyTheFiles();
  }
  // Looks for the marker of staged names and counts nothing, so a test may put other entries, such
  // as a pipe, in the folder.
  void onlyTheFiles() {
    for (const auto& e : fs::directory_iterator(dir_.path())) {
      EXPECT_EQ(e.path().filename().string().find(".unitpack-"), std::string::npos) << e.path();
    }
  }
  testing::ScratchDir dir_{"unitpack-files-together"};
  std::vector<fs::path> paths;
  std::vector<ino_t> inodes;
};

TEST_F(FilesTogether, AllAreWrittenAndSaidSo) {
  FilesResult r = writeUserFiles(writes());
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.written, paths);
  for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(contentOf(paths[i]), "new " + std::to_string(i) + "\n");
  onlyTheFiles();
}

TEST_F(FilesTogether, ARefusalBeforeTheRenamesWritesNothing) {
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string message;
  } cases[] = {
      {"a read-only file", [&] { ::chmod(paths[2].c_str(), 0444); }, "f2.ini: is read-only; not written"},
      {"a file named twice", [] {}, "is named twice"},
      {"a missing folder", [] {}, "does not exist"},
  };
  // The message doubles as the switch for the two cases that need an extra entry, so a changed
  // text must be changed in the conditions below too. The count in the refusal is of entries asked
  // for: 5 for the read-only file, 6 when an entry was added, even if it names a file twice.
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    auto w = writes();
    if (c.message == "is named twice") w.push_back(w[1]);
    if (c.message == "does not exist") w.push_back({dir_.path() / "no" / "such.ini", "x", {}});
    FilesResult r = writeUserFiles(w);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("none of the " + std::to_string(w.size()) + " files was written"), std::string::npos);
    EXPECT_TRUE(r.written.empty());
    // Checked while f2.ini is still read-only. Its mode is put back afterwards, or the next cases
    // could be refused for that reason and not their own.
    asBefore();
    ::chmod(paths[2].c_str(), 0644);
  }
  ::mkfifo((dir_.path() / "pipe").c_str(), 0644);
  auto w = writes();
  w.push_back({dir_.path() / "pipe", "x", {}});
  EXPECT_NE(writeUserFiles(w).message.find("is a FIFO; only regular files are written together"), std::string::npos);
  fs::remove(dir_.path() / "pipe");
  asBefore();
}

// Another program writes the fourth file just before its turn: the three
// already in place are put back.
TEST_F(FilesTogether, AFailureDuringTheRenamesIsRolledBack) {
  auto w = writes();
  for (auto& f : w) {
    // new.ini does not exist yet, so it has no stamp to compare and keeps its default options.
    if (fs::exists(f.path)) f.options.unchangedSince = readUserFile(f.path).stamp;
  }
  size_t reached = 0;
  // The function is told the index of the file whose turn has come. As reached is 3 at the end,
  // new.ini at index 4 never had its turn.
  FilesResult r = writeUserFiles(w, [&](size_t i) {
    reached = i;
    if (i == 3) {  // same bytes, another time
      // The first entry is the access time, the second the modification time, set to one second
      // after the epoch. Bytes and inode stay the same, so asBefore() still holds for f3.ini.
      timespec times[2] = {{0, UTIME_NOW}, {1, 0}};
      ::utimensat(AT_FDCWD, paths[3].c_str(), times, 0);
    }
  });
  EXPECT_EQ(reached, 3u);
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.message.find("f3.ini: changed while the files were being written"), std::string::npos) << r.message;
  EXPECT_TRUE(r.written.empty());
  EXPECT_TRUE(r.notRestored.empty());
  asBefore();
}

// Staged files hold no descriptor: many files are written under a small RLIMIT_NOFILE.
TEST_F(FilesTogether, ManyFilesNeedFewDescriptors) {
  std::vector<FileWrite> many;
  for (int i = 0; i < 300; ++i) many.push_back({dir_.path() / ("m" + std::to_string(i)), "text", {}});
  // The lowered limit applies to the child process alone. The child leaves with _exit, which skips
  // the exit handlers and stream buffers inherited from the test runner, and hands its result over
  // as the exit status. The list was built before the fork, so the parent can check the 300 files,
  // far more than the 32 descriptors allowed.
  pid_t pid = ::fork();
  if (pid == 0) {
    rlimit few{32, 32};
    ::setrlimit(RLIMIT_NOFILE, &few);
    ::_exit(writeUserFiles(many).ok() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (const auto& f : many) EXPECT_EQ(contentOf(f.path), "text");
}

}  // namespace
}  // namespace unitpack::host
