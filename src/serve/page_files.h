// The page's files (index.html, app.js, app.css…), read once when the server
// starts and held in memory with their gzip form, their ETag and a hashed
// name. index.html names the others by their hashed names, which never change
// meaning, so a browser keeps them (`immutable`) and asks again only for
// index.html, whose ETag answers with 304 while the page is the same.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace unitpack::serve {

struct PageFile {
  std::string name;        // as in the page folder: "app.js"
  std::string hashedName;  // "app.1a2b3c4d5e6f.js"; index.html keeps its name
  std::string type;        // Content-Type
  std::string bytes;
  std::string gzipped;  // empty when the type is not text or gzip saves nothing
  std::string etag;     // quoted
};

class PageFiles {
 public:
  static constexpr std::uintmax_t kMaxBytes = 64u << 20;  // all files together

  PageFiles() = default;
  // Reads every plain name of `dir` (no folders, no leading dot); throws
  // std::runtime_error when index.html is missing or the files exceed kMaxBytes.
  explicit PageFiles(const std::filesystem::path& dir);

  // The file served at /NAME, by its name or its hashed name; nullptr when none.
  // `immutable` tells which of the two names it was.
  const PageFile* find(std::string_view name, bool& immutable) const;

 private:
  std::vector<PageFile> files_;
  std::map<std::string, size_t, std::less<>> byName_;  // both names
};

// True for a plain file name of the page: letters, digits, '.', '_', '-', not starting with '.'.
bool isPlainName(std::string_view name);
// The Content-Type of a page file, by its extension.
std::string_view contentTypeOf(std::string_view name);

}  // namespace unitpack::serve
