#include "host/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>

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
  std::string hiddenName(const std::string& suffix) const { return "." + base_ + ".unitpack-" + suffix; }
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

WriteResult replaceRegular(const fs::path& path, const struct stat& st, const Producer& produce,
                           const WriteOptions& options) {
  std::error_code ec;
  fs::path real = fs::canonical(path, ec);  // through every link: the target keeps its name and place
  if (ec) return failed(path, "cannot be written: " + ec.message());
  FileStamp before = stampOf(st);
  if (!options.force) {
    if (options.unchangedSince && !(before == *options.unchangedSince)) {
      return refused(path, "changed since it was read (another program wrote it); not written");
    }
    if ((st.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, real.c_str(), W_OK, AT_EACCESS) != 0) {
      return refused(path, "is read-only; not written");
    }
    if (st.st_nlink > 1) {
      return refused(path, "has " + std::to_string(st.st_nlink) +
                               " names (hard links), which would keep the old text; not written");
    }
  }
  TempFile temp(real.parent_path(), real.filename().string());
  std::string what;
  if (int e = fillTemp(temp, produce, st.st_mode & 07777, &st, what)) {
    if (what != "owner") return failed(path, what + ": " + reason(e));
    if (!options.force) {
      return refused(path, "belongs to another user or group, which a new copy could not keep; not written");
    }
    what.clear();
    if (::fchmod(temp.fd(), st.st_mode & 07777) != 0 || ::fsync(temp.fd()) != 0) {
      return failed(path, "cannot be written: " + reason(errno));
    }
  }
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

WriteResult writeUserFile(const fs::path& path, std::string_view bytes, const WriteOptions& options) {
  return writeUserFile(
      path, [bytes](const ByteSink& sink) { sink(bytes); }, options);
}

}  // namespace unitpack::host
