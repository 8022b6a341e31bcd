#include "host/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <random>
#include <set>

#include "host/text.h"

namespace unitpack::host {

namespace fs = std::filesystem;

namespace {

constexpr size_t kChunk = size_t{64} << 10;
constexpr int kMaxLinkHops = 40;

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

FileStamp stampOf(const struct stat& st) {
  FileStamp s;
  s.device = st.st_dev;
  s.inode = st.st_ino;
  s.size = st.st_size;
  s.modified = st.st_mtim;
  s.changed = st.st_ctim;
  return s;
}

// What a file that is not a regular file is, for messages.
std::string kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "directory";
  if (S_ISFIFO(mode)) return "FIFO";
  if (S_ISCHR(mode)) return "character device";
  if (S_ISBLK(mode)) return "block device";
  if (S_ISSOCK(mode)) return "socket";
  return "special file";
}

std::string reason(int error) {
  switch (error) {
    case ENOENT: return "no such file";
    case ELOOP: return "a loop of symbolic links";
    case ENOTDIR: return "a part of the path is not a folder";
    case EACCES: return "permission denied";
    default: return std::strerror(error);
  }
}

// A size as people read it: bytes below 1 MiB, whole MiB, else MiB rounded
// with the exact bytes beside them (a file one byte over a limit of 64 MiB
// must not read as 64.0 MiB against 64.0 MiB).
std::string sizeText(uintmax_t bytes) {
  constexpr uintmax_t kMiB = uintmax_t{1} << 20;
  if (bytes < kMiB) return std::to_string(bytes) + " bytes";
  if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / static_cast<double>(kMiB));
  return std::string(text) + " (" + std::to_string(bytes) + " bytes)";
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes and reports the close's own error (a late write failure on some file systems).
  int close() {
    int r = fd_ >= 0 ? ::close(fd_) : 0;
    fd_ = -1;
    return r == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Buffers what a producer gives and writes it to a file descriptor.
class FdWriter {
 public:
  explicit FdWriter(int fd) : fd_(fd) { buffer_.reserve(kChunk); }
  bool write(std::string_view bytes) {
    if (error_) return false;
    if (buffer_.size() + bytes.size() > kChunk && !flush()) return false;
    if (bytes.size() >= kChunk) return writeAll(bytes);
    buffer_.append(bytes);
    return true;
  }
  bool flush() {
    if (error_) return false;
    bool ok = writeAll(buffer_);
    buffer_.clear();
    return ok;
  }
  int error() const { return error_; }

 private:
  bool writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error_ = n < 0 ? errno : EIO;
        return false;
      }
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }
  int fd_;
  int error_ = 0;
  std::string buffer_;
};

// Runs the producer into the descriptor; 0 or the errno of the failed write.
int produceInto(int fd, const Producer& produce) {
  FdWriter writer(fd);
  produce([&](std::string_view bytes) { return writer.write(bytes); });
  writer.flush();
  return writer.error();
}

// A write beyond a file-size limit (ulimit -f) must fail with EFBIG, not end
// the process and leave a partial file.
void ignoreFileSizeSignal() {
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

std::string randomSuffix() {
  static std::mutex mutex;
  static std::mt19937_64 random{std::random_device{}()};
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::lock_guard<std::mutex> lock(mutex);
  std::string s;
  for (int i = 0; i < 8; ++i) s += kLetters[random() % (sizeof kLetters - 1)];
  return s;
}

// The hidden name of a file the writer makes beside `base`.
std::string hiddenNameOf(const std::string& base, const std::string& suffix) {
  return "." + base + ".unitpack-" + suffix;
}

void syncFolder(const fs::path& dir) {
  Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

// The file that will become the new content. It has no name while it is
// written (O_TMPFILE), or a hidden one removed on every failure, so that
// nothing is ever left behind.
class TempFile {
 public:
  TempFile(fs::path dir, std::string base) : dir_(std::move(dir)), base_(std::move(base)) {}
  ~TempFile() {
    fd_.reset();
    if (!name_.empty()) ::unlink(name_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // 0 or the errno.
  int open() {
    int fd = ::open(dir_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      fd_.reset(fd);
      return 0;
    }
    // File systems without O_TMPFILE: a hidden name beside the file.
    std::string name = (dir_ / hiddenName("XXXXXX")).string();
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    fd_.reset(fd);
    name_ = name;
    return 0;
  }
  int fd() const { return fd_.get(); }

  // Closes the complete file and gives it a hidden name beside its target,
  // which the caller then owns (renames or removes). 0 or the errno.
  int release(std::string& name) {
    if (name_.empty() && !nameUnnamed()) return errno;
    if (int e = fd_.close()) return e;
    name = std::move(name_);
    name_.clear();
    return 0;
  }

  // Gives the complete file the name `target`: replacing what is there, or
  // (replace false) only when there is nothing. 0 or the errno.
  int publish(const fs::path& target, bool replace) {
    if (name_.empty()) {
      if (!replace) return linkUnnamed(target) ? 0 : errno;
      if (!nameUnnamed()) return errno;
    }
    int r = replace ? ::rename(name_.c_str(), target.c_str()) : ::link(name_.c_str(), target.c_str());
    if (r != 0) return errno;
    if (replace) name_.clear();  // the name is the target's now
    return 0;
  }

 private:
  std::string hiddenName(const std::string& suffix) const { return hiddenNameOf(base_, suffix); }
  // Links the unnamed file under `name` (through /proc, or by descriptor with the privilege for it).
  bool linkUnnamed(const fs::path& name) {
    std::string proc = "/proc/self/fd/" + std::to_string(fd_.get());
    if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != ENOENT) return false;
    return ::linkat(fd_.get(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
  }
  // A hidden name for the unnamed file, to rename over the target.
  bool nameUnnamed() {
    for (int attempt = 0; attempt < 16; ++attempt) {
      std::string name = (dir_ / hiddenName(randomSuffix())).string();
      if (linkUnnamed(name)) {
        name_ = name;
        return true;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }
  fs::path dir_;
  std::string base_;
  Fd fd_;
  std::string name_;  // empty while the file has no name
};

}  // namespace

bool FileStamp::operator==(const FileStamp& o) const {
  return sameFile(o) && size == o.size && sameTime(modified, o.modified) && sameTime(changed, o.changed);
}

mode_t currentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  // Without /proc: set and restore (not thread-safe, but nothing else changes it).
  mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

ReadResult readUserFile(const fs::path& path, const ReadOptions& options) {
  using Failure = ReadResult::Failure;
  ReadResult r;
  auto fail = [&](Failure failure, const std::string& why) {
    r.failure = failure;
    r.message = path.string() + ": " + why;
    r.bytes.clear();
    return r;
  };
  // Named at the first byte that is not UTF-8, as a compiler names a position.
  auto notUtf8 = [&](const auto& bad) {
    r.failure = Failure::NotUtf8;
    r.at = bad;
    r.message = path.string() + ":" + std::to_string(bad.line) + ":" + std::to_string(bad.column) + ": the " +
                options.kind + " is not UTF-8 text (save it as UTF-8)";
    r.bytes.clear();
    return r;
  };
  // O_NONBLOCK: opening a FIFO without a writer must not wait for one.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    int e = errno;
    struct stat link {};
    if (e == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      return fail(Failure::Missing, "a symbolic link to a missing file");
    }
    if (e == ENOENT) return fail(Failure::Missing, "no such file");
    return fail(Failure::Unreadable, "cannot read the " + options.kind + ": " + reason(e));
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0)
    return fail(Failure::Unreadable, "cannot read the " + options.kind + ": " + reason(errno));
  if (S_ISDIR(st.st_mode)) return fail(Failure::Directory, "is a directory, not a " + options.kind);
  if (!S_ISREG(st.st_mode)) {
    return fail(Failure::NotRegular,
                "is a " + kindOf(st.st_mode) + ", not a regular file; give a regular " + options.kind);
  }
  const std::string tooLarge =
      "over the limit of " + sizeText(options.maxBytes) + " for a " + options.kind + "; nothing was read";
  if (static_cast<uintmax_t>(st.st_size) > options.maxBytes) {
    return fail(Failure::TooLarge, "is " + sizeText(static_cast<uintmax_t>(st.st_size)) + ", " + tooLarge);
  }
  r.stamp = stampOf(st);
  r.bytes.reserve(static_cast<size_t>(st.st_size));
  Utf8Scanner utf8;
  char chunk[kChunk];
  for (;;) {
    ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(Failure::Unreadable, "cannot read the " + options.kind + ": " + reason(errno));
    if (n == 0) break;
    if (r.bytes.size() + static_cast<size_t>(n) > options.maxBytes) return fail(Failure::TooLarge, "grew " + tooLarge);
    r.bytes.append(chunk, static_cast<size_t>(n));
    if (!options.utf8) continue;
    if (auto bad = utf8.scan(r.bytes, false)) return notUtf8(*bad);
  }
  if (options.utf8) {
    if (auto bad = utf8.scan(r.bytes, true)) return notUtf8(*bad);
  }
  return r;
}

std::optional<std::string> readUserText(const fs::path& path, std::string& error, const std::string& kind) {
  ReadOptions options;
  options.kind = kind;
  ReadResult r = readUserFile(path, options);
  if (!r.ok()) {
    error = r.message;
    return std::nullopt;
  }
  return std::move(r.bytes);
}

std::optional<std::string> readUserFile(const std::string& path, std::string& error) {
  return readUserText(path, error);
}

namespace {

using Failure = WriteResult::Failure;

WriteResult failed(const fs::path& path, const std::string& why) {
  return {Failure::Failed, path.string() + ": " + why};
}
WriteResult refused(const fs::path& path, const std::string& why) {
  return {Failure::Refused, path.string() + ": " + why};
}

// Follows a chain of symbolic links that ends at a missing name, to the name
// the new file gets.
std::optional<fs::path> endOfLinks(fs::path p, int& error) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) {
      if (errno == ENOENT) return p;
      error = errno;
      return std::nullopt;
    }
    if (!S_ISLNK(st.st_mode)) return p;
    std::error_code ec;
    fs::path target = fs::read_symlink(p, ec);
    if (ec) {
      error = ec.value();
      return std::nullopt;
    }
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  error = ELOOP;
  return std::nullopt;
}

// Writes into a FIFO or a character device as it is: there is nothing to replace.
WriteResult writeStraight(const fs::path& path, const Producer& produce) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return failed(path, "cannot be written: " + reason(errno));
  if (int e = produceInto(fd.get(), produce)) return failed(path, "cannot be written: " + reason(e));
  if (int e = fd.close()) return failed(path, "cannot be written: " + reason(e));
  return {};
}

// Writes the complete content into a new unnamed file in `dir`, with `mode`
// and (when given) the owner and group. 0 or the errno; `what` says which step failed.
int fillTemp(TempFile& temp, const Producer& produce, mode_t mode, const struct stat* owner, std::string& what) {
  if (int e = temp.open()) {
    what = "cannot make a temporary file in its folder";
    return e;
  }
  if (int e = produceInto(temp.fd(), produce)) {
    what = "cannot be written";
    return e;
  }
  if (owner && (owner->st_uid != ::geteuid() || owner->st_gid != ::getegid()) &&
      ::fchown(temp.fd(), owner->st_uid, owner->st_gid) != 0) {
    what = "owner";
    return errno;
  }
  // After the owner: changing the owner clears the set-user-ID bits.
  if (::fchmod(temp.fd(), mode) != 0 || ::fsync(temp.fd()) != 0) {
    what = "cannot be written";
    return errno;
  }
  return 0;
}

WriteResult writeNew(const fs::path& target, const Producer& produce, const WriteOptions& options) {
  fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) {
    if (errno == ENOENT) return failed(target, "the folder " + dir.string() + " does not exist; nothing written");
    return failed(target, "cannot be written: " + reason(errno));
  }
  if (!S_ISDIR(st.st_mode)) return failed(target, dir.string() + " is not a folder; nothing written");
  TempFile temp(dir, target.filename().string());
  std::string what;
  mode_t mode = options.newFileMode.value_or(0666) & ~currentUmask() & 07777;
  if (int e = fillTemp(temp, produce, mode, nullptr, what)) return failed(target, what + ": " + reason(e));
  // A name that appeared meanwhile is not ours to replace.
  if (int e = temp.publish(target, /*replace=*/false)) {
    if (e == EEXIST) return refused(target, "was made by another program meanwhile; not overwritten");
    return failed(target, "cannot be written: " + reason(e));
  }
  syncFolder(dir);
  return {};
}

// The rules a regular file's replacement is refused by, unless forced.
std::optional<WriteResult> refusal(const fs::path& path, const fs::path& real, const struct stat& st,
                                   const WriteOptions& options) {
  if (options.force) return std::nullopt;
  if (options.unchangedSince && !(stampOf(st) == *options.unchangedSince)) {
    return refused(path, "changed since it was read (another program wrote it); not written");
  }
  if ((st.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, real.c_str(), W_OK, AT_EACCESS) != 0) {
    return refused(path, "is read-only; not written");
  }
  if (st.st_nlink > 1) {
    return refused(path, "has " + std::to_string(st.st_nlink) +
                             " names (hard links), which would keep the old text; not written");
  }
  return std::nullopt;
}

// The replacement of a regular file `st` made complete in `temp`, with its mode and owner.
std::optional<WriteResult> fillReplacement(const fs::path& path, TempFile& temp, const Producer& produce,
                                           const struct stat& st, const WriteOptions& options) {
  std::string what;
  int e = fillTemp(temp, produce, st.st_mode & 07777, &st, what);
  if (!e) return std::nullopt;
  if (what != "owner") return failed(path, what + ": " + reason(e));
  if (!options.force) {
    return refused(path, "belongs to another user or group, which a new copy could not keep; not written");
  }
  if (::fchmod(temp.fd(), st.st_mode & 07777) != 0 || ::fsync(temp.fd()) != 0) {
    return failed(path, "cannot be written: " + reason(errno));
  }
  return std::nullopt;
}

WriteResult replaceRegular(const fs::path& path, const struct stat& st, const Producer& produce,
                           const WriteOptions& options) {
  std::error_code ec;
  fs::path real = fs::canonical(path, ec);  // through every link: the target keeps its name and place
  if (ec) return failed(path, "cannot be written: " + ec.message());
  FileStamp before = stampOf(st);
  if (auto no = refusal(path, real, st, options)) return *no;
  TempFile temp(real.parent_path(), real.filename().string());
  if (auto no = fillReplacement(path, temp, produce, st, options)) return *no;
  struct stat now {};
  if (!options.force && (::stat(real.c_str(), &now) != 0 || !(stampOf(now) == before))) {
    return refused(path, "changed while it was being written (another program wrote it); not written");
  }
  if (int e = temp.publish(real, /*replace=*/true)) return failed(path, "cannot be replaced: " + reason(e));
  syncFolder(real.parent_path());
  return {};
}

}  // namespace

WriteResult writeUserFile(const fs::path& path, const Producer& produce, const WriteOptions& options) {
  ignoreFileSizeSignal();
  if (path.empty()) return {Failure::Failed, "an empty file name"};
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    int e = errno;
    if (e != ENOENT) return failed(path, "cannot be written: " + reason(e));
    struct stat link {};
    bool isLink = ::lstat(path.c_str(), &link) == 0;
    if (isLink && options.createOnly) return refused(path, "is a link; not followed and not overwritten");
    auto target = endOfLinks(path, e);
    if (!target) return failed(path, "cannot be written: " + reason(e));
    return writeNew(*target, produce, options);
  }
  if (options.createOnly) return refused(path, "already exists; not overwritten");
  if (S_ISDIR(st.st_mode)) return failed(path, "is a directory; nothing written");
  if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) return writeStraight(path, produce);
  if (!S_ISREG(st.st_mode)) return failed(path, "is a " + kindOf(st.st_mode) + "; nothing written");
  return replaceRegular(path, st, produce, options);
}

namespace {

// One file of a write of several: its new text staged under a hidden name
// beside it, its old one kept under another while the others are renamed.
struct Staged {
  fs::path given;  // as the caller named it
  fs::path real;   // the file written: links followed
  bool existed = false;
  FileStamp before;     // what it was when staged
  std::string temp;     // the staged new text ("" once renamed into place)
  std::string backup;   // the old file's second name while the write is under way
  bool placed = false;  // renamed into place
};

// Everything a write of several files made on the way, removed when it ends.
class Staging {
 public:
  ~Staging() {
    for (auto& s : files) {
      if (!s.temp.empty()) ::unlink(s.temp.c_str());
      if (!s.backup.empty() && keepBackups_ == false) ::unlink(s.backup.c_str());
    }
  }
  std::vector<Staged> files;
  void keepBackups() { keepBackups_ = true; }

 private:
  bool keepBackups_ = false;
};

// A second name for the file at `real` (its old text, should the write be
// undone): a hard link, or a copy where the file system has none. 0 or the errno.
int keepOld(const fs::path& real, const struct stat& st, std::string& name) {
  std::string base = real.filename().string();
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string candidate = (real.parent_path() / hiddenNameOf(base, "old-" + randomSuffix())).string();
    if (::link(real.c_str(), candidate.c_str()) == 0) {
      name = candidate;
      return 0;
    }
    if (errno == EEXIST) continue;
    if (errno != EPERM && errno != EMLINK && errno != EXDEV && errno != ENOTSUP) return errno;
    ReadOptions whole;
    whole.maxBytes = std::numeric_limits<size_t>::max();
    whole.utf8 = false;
    ReadResult old = readUserFile(real, whole);
    if (!old.ok()) return EIO;
    TempFile copy(real.parent_path(), base);
    std::string what;
    if (int e = fillTemp(
            copy, [&](const ByteSink& sink) { sink(old.bytes); }, st.st_mode & 07777, &st, what))
      return e;
    return copy.release(name);
  }
  return EEXIST;
}

// Puts back the files already renamed into place, last first; what cannot be put back is said.
void rollBack(Staging& staging, FilesResult& r) {
  for (auto it = staging.files.rbegin(); it != staging.files.rend(); ++it) {
    if (!it->placed) continue;
    int failedWith = 0;
    if (it->existed) {
      if (::rename(it->backup.c_str(), it->real.c_str()) == 0) {
        it->backup.clear();
      } else {
        failedWith = errno;
      }
    } else if (::unlink(it->real.c_str()) != 0) {
      failedWith = errno;
    }
    if (!failedWith) {
      it->placed = false;
      continue;
    }
    r.notRestored.push_back(it->given.string() + ": could not be put back (" + reason(failedWith) + ")" +
                            (it->existed ? "; its old text is kept in " + it->backup : std::string()));
    staging.keepBackups();
  }
}

}  // namespace

FilesResult writeUserFiles(const std::vector<FileWrite>& writes, const BeforeRename& beforeRename) {
  ignoreFileSizeSignal();
  FilesResult r;
  const std::string none =
      writes.size() == 1 ? "" : "; none of the " + std::to_string(writes.size()) + " files was written";
  auto stop = [&](const WriteResult& w) {
    r.failure = w.failure;
    r.message = w.message + none;
    return r;
  };
  Staging staging;
  std::set<std::string> targets;  // a file named twice would be written twice
  // Every rule checked and every new text staged before any file is replaced.
  for (const auto& w : writes) {
    Staged s;
    s.given = w.path;
    struct stat st {};
    if (w.path.empty()) return stop({Failure::Failed, "an empty file name"});
    if (::stat(w.path.c_str(), &st) != 0) {
      int e = errno;
      if (e != ENOENT) return stop(failed(w.path, "cannot be written: " + reason(e)));
      auto target = endOfLinks(w.path, e);
      if (!target) return stop(failed(w.path, "cannot be written: " + reason(e)));
      s.real = target->parent_path().empty() ? fs::path(".") / *target : *target;
      struct stat dir {};
      if (::stat(s.real.parent_path().c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode)) {
        return stop(failed(w.path, "the folder " + s.real.parent_path().string() + " does not exist; nothing written"));
      }
      TempFile temp(s.real.parent_path(), s.real.filename().string());
      std::string what;
      mode_t mode = w.options.newFileMode.value_or(0666) & ~currentUmask() & 07777;
      if (int e2 = fillTemp(
              temp, [&](const ByteSink& sink) { sink(w.bytes); }, mode, nullptr, what)) {
        return stop(failed(w.path, what + ": " + reason(e2)));
      }
      if (int e2 = temp.release(s.temp)) return stop(failed(w.path, "cannot be written: " + reason(e2)));
    } else {
      if (!S_ISREG(st.st_mode)) {
        return stop(failed(w.path, "is a " + kindOf(st.st_mode) + "; only regular files are written together"));
      }
      std::error_code ec;
      s.real = fs::canonical(w.path, ec);
      if (ec) return stop(failed(w.path, "cannot be written: " + ec.message()));
      s.existed = true;
      s.before = stampOf(st);
      if (auto no = refusal(w.path, s.real, st, w.options)) return stop(*no);
      TempFile temp(s.real.parent_path(), s.real.filename().string());
      if (auto no = fillReplacement(
              w.path, temp, [&](const ByteSink& sink) { sink(w.bytes); }, st, w.options)) {
        return stop(*no);
      }
      if (int e = temp.release(s.temp)) return stop(failed(w.path, "cannot be written: " + reason(e)));
    }
    if (!targets.insert(s.real.lexically_normal().string()).second) {
      staging.files.push_back(std::move(s));
      return stop(failed(w.path, "is named twice (or through a link) in one write; nothing written"));
    }
    staging.files.push_back(std::move(s));
  }
  // Each file, still what was read, renamed into place; a failure puts back those before it.
  for (size_t i = 0; i < staging.files.size(); ++i) {
    Staged& s = staging.files[i];
    const WriteOptions& options = writes[i].options;
    if (beforeRename) beforeRename(i);
    WriteResult problem;
    struct stat now {};
    if (s.existed) {
      if (!options.force && (::stat(s.real.c_str(), &now) != 0 || !(stampOf(now) == s.before))) {
        problem = refused(s.given, "changed while the files were being written (another program wrote it)");
      } else if (int e = keepOld(s.real, now, s.backup)) {
        problem = failed(s.given, "cannot keep its old text while writing: " + reason(e));
      } else if (::rename(s.temp.c_str(), s.real.c_str()) != 0) {
        problem = failed(s.given, "cannot be replaced: " + reason(errno));
      }
    } else if (::link(s.temp.c_str(), s.real.c_str()) != 0) {
      problem = errno == EEXIST ? refused(s.given, "was made by another program meanwhile; not overwritten")
                                : failed(s.given, "cannot be written: " + reason(errno));
    } else {
      ::unlink(s.temp.c_str());
    }
    if (!problem.ok()) {
      rollBack(staging, r);
      r.failure = problem.failure;
      r.message = problem.message + (r.notRestored.empty() ? none : "");
      return r;
    }
    s.temp.clear();
    s.placed = true;
  }
  std::set<fs::path> folders;
  for (auto& s : staging.files) {
    if (!s.backup.empty()) ::unlink(s.backup.c_str());
    s.backup.clear();
    folders.insert(s.real.parent_path());
    r.written.push_back(s.given);
  }
  for (const auto& dir : folders) syncFolder(dir);
  return r;
}

WriteResult writeUserFile(const fs::path& path, std::string_view bytes, const WriteOptions& options) {
  return writeUserFile(
      path, [bytes](const ByteSink& sink) { sink(bytes); }, options);
}

}  // namespace unitpack::host
