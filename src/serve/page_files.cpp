/*
 * Loads the page's folder into memory once and answers lookups by name from there. The constructor
 * works in passes whose order matters: read the files, give each one but index.html a name holding
 * its hash, write those names into index.html, and only then compute ETags and gzip forms. find()
 * afterwards only reads what was built.
 */
#include "serve/page_files.h"

#include <stdexcept>

#include "host/files.h"
#include "serve/compress.h"
#include "serve/mod_folder.h"

namespace unitpack::serve {

namespace fs = std::filesystem;

namespace {

// A hash of the bytes, as hex.
std::string hashOf(std::string_view bytes) { return ModFolder::stampOf(bytes); }

// "app.js" with a hash of its bytes: "app.1a2b3c4d5e6f.js".
std::string hashedNameOf(const std::string& name, const std::string& hash) {
  // Cut at the first dot, so "app.js.map" becomes "app.", 12 hash digits, then ".js.map".
  size_t dot = name.find('.');
  std::string tag = hash.substr(0, 12);
  return dot == std::string::npos ? name + "." + tag : name.substr(0, dot) + "." + tag + name.substr(dot);
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement that contains `from` is not
  // replaced again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

bool isPlainName(std::string_view name) {
  return !name.empty() && name.front() != '.' &&
         name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-") ==
             std::string_view::npos;
}

// The view points at string literals, so it stays valid after `ext` is gone. Extensions match by
// exact case: ".PNG" gets the fallback type.
std::string_view contentTypeOf(std::string_view name) {
  std::string ext = fs::path(name).extension().string();
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".js") return "text/javascript; charset=utf-8";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".png") return "image/png";
  if (ext == ".txt") return "text/plain; charset=utf-8";
  if (ext == ".json" || ext == ".map") return "application/json";
  return "application/octet-stream";
}

PageFiles::PageFiles(const fs::path& dir) {
  std::error_code ec;
  std::uintmax_t total = 0;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::error_code own;
    if (!isPlainName(name) || !it->is_regular_file(own)) continue;
    host::ReadOptions options;
    // kMaxBytes bounds the files together: each may use only what the earlier ones left.
    options.maxBytes = kMaxBytes - total;
    options.utf8 = false;
    host::ReadResult r = host::readUserFile(it->path(), options);
    if (!r.ok()) throw std::runtime_error("the page: " + r.message);
    total += r.bytes.size();
    PageFile f;
    f.name = name;
    f.type = contentTypeOf(name);
    f.bytes = std::move(r.bytes);
    files_.push_back(std::move(f));
  }
  if (ec) throw std::runtime_error("cannot read the page's folder " + dir.string() + ": " + ec.message());
  // Taken once files_ has stopped growing, since a push_back could move the elements and leave the
  // pointer dangling.
  PageFile* index = nullptr;
  for (auto& f : files_) {
    if (f.name == "index.html") index = &f;
  }
  if (!index)
    throw std::runtime_error("the page is missing: " + (dir / "index.html").string() + " (the build makes it)");
  for (auto& f : files_) {
    if (&f == index) continue;
    f.hashedName = hashedNameOf(f.name, hashOf(f.bytes));
    // index.html names its files in quoted attributes: src="app.js", href="app.css".
    replaceAll(index->bytes, "\"" + f.name + "\"", "\"" + f.hashedName + "\"");
  }
  // index.html keeps its plain name, so find() does not report it as immutable.
  index->hashedName = index->name;
  for (size_t i = 0; i < files_.size(); ++i) {
    PageFile& f = files_[i];
    // Computed after the names were replaced, so the ETag of index.html covers the bytes as served
    // and changes when another file's hashed name in it does.
    f.etag = "\"" + hashOf(f.bytes) + "\"";
    if (compressible(f.type)) {
      std::string packed = gzip(f.bytes, 9);
      // `gzipped` stays empty when packing does not save bytes.
      if (packed.size() < f.bytes.size()) f.gzipped = std::move(packed);
    }
    byName_[f.name] = i;
    byName_[f.hashedName] = i;
  }
}

// `immutable` is set only when a file is found: true for the hashed name, whose content is fixed
// by its hash, and false for the plain one.
const PageFile* PageFiles::find(std::string_view name, bool& immutable) const {
  auto it = byName_.find(name);
  if (it == byName_.end()) return nullptr;
  const PageFile& f = files_[it->second];
  immutable = name != f.name;
  return &f;
}

}  // namespace unitpack::serve
