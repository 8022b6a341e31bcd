// Reading and writing the user's files, the way editors and `sed -i` users
// expect. Every file the system reads from the user (unit files, preferences,
// settings, keys, scripts) and every file it writes goes through here.
//
// Reading never blocks and never runs away: only regular files are read (a
// FIFO, a device or a socket is refused before a byte is read), at most a
// bounded number of bytes, and a text that must be UTF-8 is refused at its
// first bad byte.
//
// Writing never changes what a path is:
// - a symbolic link is written through: its target gets the new bytes;
// - a FIFO or a character device is written straight into;
// - a regular file is replaced atomically (a temporary file in the same
//   folder, then a rename), keeping its owner, group and mode. A file that is
//   read-only, has other names (hard links), cannot keep its owner, or changed
//   since it was read is refused unless the caller forces it;
// - a new file gets the mode 0666 less the umask (or a mode the caller gives);
//   a missing folder is refused, never created;
// - on any failure nothing is left behind: the temporary file has no name
//   until it is complete (O_TMPFILE where the file system has it).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/text.h"

namespace unitpack::host {

// What a file was when it was read: a replacement checks that it still is.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
  bool sameFile(const FileStamp& o) const { return device == o.device && inode == o.inode; }
  bool operator==(const FileStamp& o) const;
};

// The largest unit file the system reads: far above any real one.
constexpr size_t kMaxUserFileBytes = size_t{64} << 20;

struct ReadOptions {
  size_t maxBytes = kMaxUserFileBytes;
  bool utf8 = true;           // refuse a text that is not UTF-8 (file:line:col)
  std::string kind = "file";  // how messages name it: "unit file", "preferences file"
};

struct ReadResult {
  enum class Failure { None, Missing, Directory, NotRegular, Unreadable, TooLarge, NotUtf8 };
  Failure failure = Failure::None;
  std::string message;             // one line naming the file and what is wrong
  std::optional<TextPosition> at;  // NotUtf8: where the first byte that is not UTF-8 stands
  std::string bytes;
  FileStamp stamp;
  bool ok() const { return failure == Failure::None; }
};

// Reads a whole regular file, within the bounds of `options`.
ReadResult readUserFile(const std::filesystem::path& path, const ReadOptions& options = {});

// The text of a unit file (UTF-8, within the usual bound); nullopt with the
// one-line message in `error`.
std::optional<std::string> readUserText(const std::filesystem::path& path, std::string& error,
                                        const std::string& kind = "unit file");

struct WriteOptions {
  // Refuse when the file is no longer the one read (another program wrote it).
  std::optional<FileStamp> unchangedSince;
  // Replace a read-only file, one changed since it was read, one with other
  // names (which keep the old text) or one whose owner cannot be kept.
  bool force = false;
  // Only make a new file: an existing file or link of that name is an error.
  bool createOnly = false;
  // The mode of a new file before the umask; nullopt: 0666.
  std::optional<mode_t> newFileMode;
};

// Gives bytes to the writer; returns false when they could not be written.
using ByteSink = std::function<bool(std::string_view)>;
// Produces the file's bytes into the sink. It may throw: nothing is written then.
using Producer = std::function<void(const ByteSink&)>;

struct WriteResult {
  enum class Failure {
    None,
    Refused,  // a rule kept the file as it was; `force` overrides it
    Failed,   // the file could not be written; nothing changed
  };
  Failure failure = Failure::None;
  std::string message;  // one line naming the file and the reason
  bool ok() const { return failure == Failure::None; }
};

// Writes the bytes the producer gives to `path` by the rules above.
WriteResult writeUserFile(const std::filesystem::path& path, const Producer& produce, const WriteOptions& options = {});
WriteResult writeUserFile(const std::filesystem::path& path, std::string_view bytes, const WriteOptions& options = {});

// Several files written all or nothing (a rename across a mod, the fixes of
// a check): every new text is staged beside its file under a hidden name
// and every rule of writeUserFile is checked first; then each file, checked
// again to be what was read, is renamed into place, the old one kept under a
// hidden name until all are in place. A failure before the renames leaves
// every file as it was; a failure during them puts back the files already
// replaced. Only regular files (through links) and new files in existing
// folders are written; nothing stays behind but the files written.
struct FileWrite {
  std::filesystem::path path;
  std::string bytes;
  WriteOptions options;  // unchangedSince, force, newFileMode (createOnly is not taken)
};

struct FilesResult {
  WriteResult::Failure failure = WriteResult::Failure::None;
  std::string message;                         // one line naming the file and the reason
  std::vector<std::filesystem::path> written;  // as given: all of them, or none
  // Files a failed rollback could not put back (each line names the file
  // and where its old text is kept); empty whenever the failure left nothing changed.
  std::vector<std::string> notRestored;
  bool ok() const { return failure == WriteResult::Failure::None; }
};

// For tests: called just before the i-th file is renamed into place.
using BeforeRename = std::function<void(size_t)>;

FilesResult writeUserFiles(const std::vector<FileWrite>& writes, const BeforeRename& beforeRename = {});

// The process's umask, read without changing it.
mode_t currentUmask();

}  // namespace unitpack::host
