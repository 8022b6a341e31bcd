/*
 * Loads one JSON object into `values_` when a Preferences is built and writes it back when an edit
 * is committed. The constructor settles the mode: memory only for an empty path, report and never
 * write for a file it could not take over, normal otherwise. `Edit::commit` applies its puts to
 * `values_` first and then hands the same puts to `store`, which may have to lay them over a newer
 * file. `stamp_` links these steps: it is set on load and after each successful write, and a
 * different stamp at commit time means that another program wrote the file.
 */
#include "host/preferences.h"

#include <sys/stat.h>

#include <cstdlib>

namespace unitpack::host {

namespace fs = std::filesystem;

namespace {

// 16 * 2^20 = 16,777,216 bytes, handed to the reader as its size limit.
constexpr size_t kMaxPreferencesBytes = size_t{16} << 20;
constexpr int kMaxCorruptCopies = 100;

ReadResult readPreferences(const fs::path& file) {
  ReadOptions options;
  options.maxBytes = kMaxPreferencesBytes;
  options.utf8 = false;  // the JSON parser judges the text
  options.kind = "preferences file";
  return readUserFile(file, options);
}

// Reads the file again just to learn its stamp. If that fails, the empty result makes the next
// `store` treat an existing file as changed and merge with it.
std::optional<FileStamp> stampNow(const fs::path& file) {
  ReadResult r = readPreferences(file);
  if (!r.ok()) return std::nullopt;
  return r.stamp;
}

}  // namespace

// An empty variable counts as unset. With neither variable usable the path is relative to the
// working directory: ./unitpack/preferences.json.
fs::path Preferences::defaultFile() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  fs::path base;
  if (xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = fs::path(home) / ".config";
  } else {
    base = ".";
  }
  return base / "unitpack" / "preferences.json";
}

std::optional<nlohmann::json> Preferences::parse(const std::string& bytes) {
  // The `false` turns exceptions off, so bad text, an empty file included, comes back as a
  // discarded value. Valid JSON such as `[1]` is refused too, because `values_` is looked up by
  // key.
  auto parsed = nlohmann::json::parse(bytes, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  return parsed;
}

std::optional<fs::path> Preferences::keepAside(const std::string& bytes, std::string& why) const {
  WriteOptions options;
  options.createOnly = true;  // an earlier copy is never overwritten
  options.newFileMode = 0600;
  for (int n = 0; n < kMaxCorruptCopies; ++n) {
    fs::path aside = file_.string() + ".corrupt" + (n == 0 ? "" : "." + std::to_string(n));
    WriteResult r = writeUserFile(aside, bytes, options);
    if (r.ok()) return aside;
    why = r.message;
    // Refused means that the name is taken, so the next one is tried, from .corrupt through
    // .corrupt.99. Another failure would hit the next name as well and ends the search.
    if (r.failure != WriteResult::Failure::Refused) return std::nullopt;
  }
  return std::nullopt;
}

Preferences::Preferences(fs::path file) : file_(std::move(file)) {
  if (file_.empty()) return;
  ReadResult r = readPreferences(file_);
  if (r.failure == ReadResult::Failure::Missing) return;
  if (!r.ok()) {
    keepInMemory_ = true;
    loadProblem_ = r.message + "; it is left as it is and nothing is saved";
    return;
  }
  // Set before parsing, so that after a corrupt file was kept aside the first `store` finds the
  // same stamp and replaces the file without making a second copy.
  stamp_ = r.stamp;
  if (auto values = parse(r.bytes)) {
    values_ = std::move(*values);
    stored_ = true;
    return;
  }
  std::string why;
  if (auto aside = keepAside(r.bytes, why)) {
    loadProblem_ = file_.string() + ": the preferences file is not a JSON object; kept it as " + aside->string() +
                   " and started afresh";
  } else {
    keepInMemory_ = true;
    loadProblem_ = file_.string() + ": the preferences file is not a JSON object, and no copy could be kept (" + why +
                   "); it is left as it is and nothing is saved";
  }
}

std::optional<int> Preferences::getInt(const std::string& key) const {
  auto it = values_.find(key);
  // A string or a number such as 3.0 counts as absent; nothing is converted.
  if (it == values_.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<int>();
}

bool Preferences::store(const nlohmann::json& puts) {
  if (file_.empty()) return true;
  if (keepInMemory_) {
    lastError_ = file_.string() + ": not saved (" + loadProblem_.value_or("the file is not ours to write") + ")";
    return false;
  }
  // The folder of the preferences is ours: made when missing, as a first run needs.
  std::error_code ec;
  // `ec` is not looked at: a folder that could not be made shows up as a failed write below.
  if (fs::path dir = file_.parent_path(); !dir.empty()) fs::create_directories(dir, ec);
  for (int attempt = 0; attempt < 3; ++attempt) {
    ReadResult now = readPreferences(file_);
    WriteOptions options;
    if (now.ok()) {
      // Ties the write to the content read in this pass, so a change made in between is refused,
      // not overwritten.
      options.unchangedSince = now.stamp;
      if (!stamp_ || !(now.stamp == *stamp_)) {
        // Another program wrote the file: its values, with ours on top.
        std::optional<nlohmann::json> theirs = parse(now.bytes);
        std::string why;
        if (!theirs && !keepAside(now.bytes, why)) {
          lastError_ = file_.string() + ": changed into something that is not a JSON object and could not be kept (" +
                       why + "); not saved";
          return false;
        }
        values_ = theirs.value_or(nlohmann::json::object());
        // Only the puts of this commit go on top. If the file was {"a":1,"b":2}, another program
        // wrote {"a":5} and the commit puts b=3, the result is {"a":5,"b":3}.
        for (auto& [k, v] : puts.items()) values_[k] = v;
      }
    } else if (now.failure == ReadResult::Failure::Missing) {
      options.createOnly = true;
    } else {
      lastError_ = now.message + "; not saved";
      return false;
    }
    WriteResult written = writeUserFile(file_, values_.dump(2) + "\n", options);
    if (written.ok()) {
      // Without the new stamp the next commit would take our own write for a foreign one.
      stamp_ = stampNow(file_);
      lastError_.clear();
      stored_ = true;
      return true;
    }
    lastError_ = written.message;
    // Refused: another program wrote the file just now; take its values again.
    if (written.failure != WriteResult::Failure::Refused) return false;
  }
  return false;
}

Preferences::Edit& Preferences::Edit::putInt(const std::string& key, int value) {
  puts_[key] = value;
  return *this;
}

Preferences::Edit& Preferences::Edit::putString(const std::string& key, const std::string& value) {
  puts_[key] = value;
  return *this;
}

bool Preferences::Edit::commit() {
  bool changed = false;
  for (auto& [k, v] : puts_.items()) {
    auto it = prefs_.values_.find(k);
    if (it != prefs_.values_.end() && *it == v) continue;
    prefs_.values_[k] = v;
    changed = true;
  }
  nlohmann::json puts = std::move(puts_);
  // Leaves the edit empty and usable for further puts, whatever `store` returns.
  puts_ = nlohmann::json::object();
  // As the host does, a commit that changes nothing leaves the file alone
  // (every load stores the package's version stamp).
  if (!changed && prefs_.stored_) return true;
  // Also reached with nothing changed while `stored_` is false, so a first run creates its file.
  return prefs_.store(puts);
}

}  // namespace unitpack::host
