// The mod folder `unitpack serve` edits: the only files it reads and writes.
//
// Every path comes from the browser as text relative to the folder. It is
// refused when it is absolute, climbs with "..", or resolves (through links)
// to anything outside the folder; a link that stays inside is followed, and a
// write then goes to the file it points to, so the link stays a link. Writes
// are atomic (a temporary file beside the target, then a rename) and take the
// stamp of the text the editor opened: a file changed on disk since then is
// refused unless the caller passes the stamp "*" (the user confirmed).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace unitpack::serve {

struct FileProblem {
  enum class Kind {
    BadPath,   // not a usable relative path (empty, a folder, a NUL byte)
    Outside,   // absolute, "..", or a link that leads out of the folder
    NotFound,  // no such file
    NotText,   // not UTF-8, or too large to edit
    Changed,   // changed on disk since the editor opened it
    Failed,    // the system refused (permissions, a full disk)
  } kind;
  std::string message;  // one line, naming the path as the caller gave it
};

struct FileText {
  std::string bytes;
  std::string stamp;  // identifies these exact bytes
};

struct FileEntry {
  std::string path;  // relative, with '/'
  std::uintmax_t size = 0;
};

class ModFolder {
 public:
  static constexpr std::uintmax_t kMaxFileBytes = 8u << 20;
  static constexpr size_t kMaxEntries = 20000;

  // Throws std::runtime_error when `root` is not a folder.
  explicit ModFolder(const std::filesystem::path& root);

  const std::filesystem::path& root() const { return root_; }
  // file:// URI of the folder (no trailing slash) and of a file in it.
  std::string rootUri() const;

  // The files under the folder, sorted, hidden ones ('.' names) and links
  // leading out left aside; at most kMaxEntries.
  std::vector<FileEntry> list() const;

  // Reads a text file; on failure returns nullopt and sets `problem`.
  std::optional<FileText> read(std::string_view relative, FileProblem& problem) const;
  // Reads a file's bytes whatever they hold (a picture), within kMaxFileBytes.
  std::optional<std::string> readBytes(std::string_view relative, FileProblem& problem) const;
  // Replaces a file's bytes when its stamp on disk is still `expectedStamp`
  // (or `expectedStamp` is "*"); returns the new stamp, or nullopt with `problem`.
  std::optional<std::string> write(std::string_view relative, const std::string& bytes, std::string_view expectedStamp,
                                   FileProblem& problem) const;

  // The stamp of a text, as read() and write() give it.
  static std::string stampOf(std::string_view bytes);

  // The file a relative path names, resolved through links; nullopt with `problem`.
  std::optional<std::filesystem::path> locate(std::string_view relative, FileProblem& problem) const {
    return resolve(relative, problem);
  }

 private:
  std::optional<std::filesystem::path> resolve(std::string_view relative, FileProblem& problem) const;
  bool inside(const std::filesystem::path& resolved) const;

  std::filesystem::path root_;  // canonical
};

}  // namespace unitpack::serve
