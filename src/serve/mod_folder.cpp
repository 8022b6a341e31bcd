/*
 * Turns relative paths from outside into files below one root folder, and lists, reads and
 * replaces those files. Reads and writes by path pass through resolve(), which refuses a bad path
 * before the file is opened. Stamps tie the two together: read() hands out a hash of the bytes,
 * and write() compares it with the file's present hash before replacing it. Failures of a single
 * request come back as nullopt with the reason in `problem`; only the constructor throws.
 */
#include "serve/mod_folder.h"

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

#include "host/files.h"
#include "host/text.h"
#include "host/uri.h"

namespace unitpack::serve {

namespace fs = std::filesystem;

namespace {

std::string quoted(std::string_view path) { return "\"" + std::string(path) + "\""; }

FileProblem problemOf(FileProblem::Kind kind, std::string message) { return {kind, std::move(message)}; }

}  // namespace

ModFolder::ModFolder(const fs::path& root) {
  std::error_code ec;
  // The root has to be canonical because inside() compares it, part by part, with paths that
  // canonical() has resolved.
  root_ = fs::canonical(root, ec);
  if (ec || !fs::is_directory(root_)) throw std::runtime_error("not a folder: " + root.string());
}

std::string ModFolder::rootUri() const { return host::fileUri(root_); }

bool ModFolder::inside(const fs::path& resolved) const {
  // Whole path parts are compared, not characters: with the root /mods/a, /mods/a/x.txt is inside,
  // while /mods/ab/x.txt differs at the second name and /mods/a itself has nothing left after the
  // root.
  auto [r, p] = std::mismatch(root_.begin(), root_.end(), resolved.begin(), resolved.end());
  return r == root_.end() && p != resolved.end();  // strictly below the root
}

std::optional<fs::path> ModFolder::resolve(std::string_view relative, FileProblem& problem) const {
  using Kind = FileProblem::Kind;
  if (relative.empty()) {
    problem = problemOf(Kind::BadPath, "no path given");
    return std::nullopt;
  }
  if (relative.find('\0') != std::string_view::npos) {
    problem = problemOf(Kind::BadPath, "a path with a NUL byte");
    return std::nullopt;
  }
  fs::path given(relative);
  // Joining an absolute path with operator/ would discard root_, so it is refused before the join.
  if (given.is_absolute() || given.has_root_name()) {
    problem = problemOf(Kind::Outside, quoted(relative) + " is an absolute path; paths are relative to the mod folder");
    return std::nullopt;
  }
  for (const auto& part : given) {
    // Refused on the text alone: "a/../b.txt" fails even though it would end inside the folder.
    if (part == "..") {
      problem = problemOf(Kind::Outside, quoted(relative) + " climbs out with \"..\"");
      return std::nullopt;
    }
  }
  std::error_code ec;
  // canonical() follows links and needs the target to exist, so write() can replace a file but not
  // create one.
  fs::path resolved = fs::canonical(root_ / given, ec);
  if (ec) {
    // A link whose target is missing is still a link out, or a missing file.
    problem = problemOf(Kind::NotFound, "no file " + quoted(relative) + " in the mod folder");
    return std::nullopt;
  }
  // Must come after canonical(), because only the resolved path shows where a link leads.
  if (!inside(resolved)) {
    problem = problemOf(Kind::Outside, quoted(relative) + " leads out of the mod folder through a link");
    return std::nullopt;
  }
  if (!fs::is_regular_file(resolved, ec)) {
    problem = problemOf(Kind::BadPath, quoted(relative) + " is not a file");
    return std::nullopt;
  }
  return resolved;
}

std::vector<FileEntry> ModFolder::list() const {
  std::vector<FileEntry> files;
  std::error_code ec;
  auto options = fs::directory_options::skip_permission_denied;
  // An error from increment() ends the walk, and what was gathered so far is still returned.
  for (fs::recursive_directory_iterator it(root_, options, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (p.filename().string().starts_with(".")) {
      // Without this the walk would go down into a hidden folder and list files whose own names
      // have no leading dot.
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    // Errors about a single entry go here, apart from `ec`, so one unreadable entry is skipped and
    // the walk continues.
    std::error_code own;
    if (it->is_symlink(own)) {
      fs::path target = fs::canonical(p, own);
      if (own || !inside(target)) continue;         // links out are not offered
      if (fs::is_directory(target, own)) continue;  // linked folders would be walked twice (or forever)
    }
    if (!it->is_regular_file(own)) continue;
    // A link is listed under its own path, while file_size follows it and gives the target's size.
    files.push_back({p.lexically_relative(root_).generic_string(), fs::file_size(p, own)});
    // The limit applies before the sort, so which files remain in a larger folder depends on the
    // walk's order.
    if (files.size() >= kMaxEntries) break;
  }
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
  return files;
}

std::optional<std::string> ModFolder::readBytes(std::string_view relative, FileProblem& problem) const {
  auto file = resolve(relative, problem);
  if (!file) return std::nullopt;
  host::ReadOptions options;
  options.maxBytes = kMaxFileBytes;
  // The reader's UTF-8 check is off, so pictures pass; read() makes that check itself.
  options.utf8 = false;
  host::ReadResult r = host::readUserFile(*file, options);
  if (r.failure == host::ReadResult::Failure::TooLarge) {
    problem = problemOf(FileProblem::Kind::NotText, quoted(relative) + " is too large to edit here");
    return std::nullopt;
  }
  if (!r.ok()) {
    problem = problemOf(FileProblem::Kind::Failed, "cannot read " + quoted(relative));
    return std::nullopt;
  }
  return std::move(r.bytes);
}

std::optional<FileText> ModFolder::read(std::string_view relative, FileProblem& problem) const {
  auto text = readBytes(relative, problem);  // UTF-8 is judged here, to name the place by its relative path
  if (!text) return std::nullopt;
  if (auto bad = host::firstInvalidUtf8(*text)) {
    problem = problemOf(FileProblem::Kind::NotText, std::string(relative) + ":" + std::to_string(bad->line) + ":" +
                                                        std::to_string(bad->column) + ": not UTF-8 text");
    return std::nullopt;
  }
  std::string stamp = stampOf(*text);
  return FileText{std::move(*text), std::move(stamp)};
}

std::optional<std::string> ModFolder::write(std::string_view relative, const std::string& bytes,
                                            std::string_view expectedStamp, FileProblem& problem) const {
  if (bytes.size() > kMaxFileBytes) {
    problem = problemOf(FileProblem::Kind::NotText, "the text for " + quoted(relative) + " is too large");
    return std::nullopt;
  }
  if (host::firstInvalidUtf8(bytes)) {
    problem = problemOf(FileProblem::Kind::NotText, "the text for " + quoted(relative) + " is not UTF-8");
    return std::nullopt;
  }
  auto file = resolve(relative, problem);
  if (!file) return std::nullopt;
  if (expectedStamp != "*") {
    // A separate problem, so a file that can no longer be read as text is reported as Changed
    // rather than with the reason of this second read.
    FileProblem unreadable;
    auto current = read(relative, unreadable);
    if (!current || current->stamp != expectedStamp) {
      problem = problemOf(FileProblem::Kind::Changed, quoted(relative) + " changed on disk since it was opened");
      return std::nullopt;
    }
  }
  // The resolved path: a link inside the folder keeps pointing where it did.
  if (host::WriteResult r = host::writeUserFile(*file, bytes); !r.ok()) {
    problem = problemOf(FileProblem::Kind::Failed, "cannot save " + quoted(relative) + ": " + r.message);
    return std::nullopt;
  }
  // The caller can pass this stamp to its next write without reading the file again.
  return stampOf(bytes);
}

std::string ModFolder::stampOf(std::string_view bytes) {
  // 16 hash bytes become a stamp of 32 hex digits.
  unsigned char hash[16];
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr, 0);
  char hex[sizeof hash * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
  return hex;
}

}  // namespace unitpack::serve
