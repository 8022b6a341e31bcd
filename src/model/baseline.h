// Findings known by what they point at rather than where: a fingerprint of the
// finding's line that stays the same when lines are inserted or removed above
// it and whatever the messages' language, and the baseline of `unitpack check
// --baseline FILE` (the findings accepted once, so that only new ones show),
// kept in a small JSON file, one sorted line an entry:
//   {"unitpack_baseline": 1,
//    "findings": [
//     {"file": "units/tank.ini", "code": "unknown-key", "fingerprint": "…", "count": 1},
//     …]}
// The files are named relative to the baseline's folder, with '/'.
#pragma once

#include <compare>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/checks.h"

namespace unitpack::model {

// The finding's code, its line without the blanks around it (and without a
// BOM) and the bytes it points at in that line, hashed (BLAKE2b, 128 bits) and
// written as 32 hex digits. The same finding on the same line text has the same
// fingerprint wherever the line stands.
std::string lineFingerprint(const Finding& f);

// What a baseline knows a finding by.
struct BaselineKey {
  std::string file;  // relative to the baseline's folder, '/' between names
  std::string code;
  std::string fingerprint;
  auto operator<=>(const BaselineKey&) const = default;
};

class Baseline {
 public:
  // Reads a baseline file; nullopt with a one-line message (naming the file) in `error`.
  static std::optional<Baseline> read(const std::filesystem::path& file, std::string& error);

  // Another finding of that key (the same finding twice on two equal lines counts two).
  void add(const BaselineKey& key, size_t count = 1);
  // Takes one finding of that key out of what is left; false when none is left.
  bool take(const BaselineKey& key);
  // The entries of one file, or of none.
  void dropFile(const std::string& file);
  // The findings left (not taken), by key.
  const std::map<BaselineKey, size_t>& left() const { return left_; }
  // The files that have an entry.
  std::set<std::string> files() const;
  size_t size() const;

  // The file's text, sorted, one line an entry.
  std::string text() const;

 private:
  std::map<BaselineKey, size_t> left_;
};

}  // namespace unitpack::model
