/*
 * Works out which severity, if any, a finding has in a given file. The [checks] tables are parsed
 * into overrides, where an entry without a severity means off. readFolders fills the per-folder
 * settings that forFile chooses from; until it has run, forFile returns the object itself. apply
 * then looks the finding's code up in the settings chosen.
 */
#include "model/checks.h"

#include <memory>
#include <set>

#include "host/settings.h"
#include "host/text.h"

namespace unitpack::model {

void CheckSettings::read(const std::map<std::string, std::string>& flat, std::vector<std::string>& problems) {
  constexpr std::string_view kTable = "checks.";
  for (const auto& [key, value] : flat) {
    if (key.substr(0, kTable.size()) != kTable) continue;
    std::string code = key.substr(kTable.size());
    if (!codeNamed(code)) {
      problems.push_back("unknown check code " + code);
      continue;
    }
    if (value == "off") {
      // Stored as an empty entry rather than erased: with no entry, apply falls back to the
      // finding's own severity.
      overrides[code] = std::nullopt;
    } else if (auto s = severityNamed(value)) {
      overrides[code] = s;
    } else {
      problems.push_back("checks." + code + ": \"" + value + "\" is none of off, error, warning, note");
    }
  }
}

bool CheckSettings::readFile(const fs::path& file, std::vector<std::string>& problems) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return false;
  std::string error;
  auto text = host::readUserFile(file.string(), error);
  if (!text) {
    problems.push_back(error);
    return false;
  }
  auto flat = host::parseFlatToml(*text, error);
  if (!flat) {
    problems.push_back(file.string() + ":" + error);
    return false;
  }
  std::vector<std::string> found;
  read(*flat, found);
  // A bad entry does not fail the file, as the valid ones are already in overrides.
  for (auto& p : found) problems.push_back(file.string() + ": " + p);
  return true;
}

std::optional<Severity> CheckSettings::apply(const Finding& f) const {
  auto it = overrides.find(codeId(f.code));
  if (it == overrides.end()) return f.severity;
  return it->second;
}

void CheckSettings::readFolders(const Mod& mod, std::vector<std::string>& problems) {
  folders_.clear();
  // Copies the overrides but not folders_, so a subfolder's settings never include what the root's
  // file set.
  CheckSettings base;
  base.overrides = overrides;
  std::set<fs::path> seen;
  auto read = [&](const fs::path& folder) {
    // False means the folder was visited before, with or without settings of its own, and ends the
    // climb below.
    if (!seen.insert(folder).second) return false;
    auto own = std::make_shared<CheckSettings>(base);
    if (own->readFile(folder / "unitpack.toml", problems)) folders_.emplace(folder, std::move(own));
    return true;
  };
  const fs::path& root = mod.root();
  read(root);
  for (const ModFile* f : mod.files()) {
    // The folders from the file's up to the root; one met before has its parents read too.
    for (fs::path folder = f->path().parent_path(); folder != root; folder = folder.parent_path()) {
      fs::path rel = folder.lexically_relative(root);
      // Tested before reading, so a folder outside the root is not read and the climb, which would
      // never meet root, stops.
      if (rel.empty() || *rel.begin() == ".." || !read(folder)) break;
    }
  }
}

const CheckSettings& CheckSettings::forFile(const fs::path& file) const {
  if (folders_.empty()) return *this;
  // With settings in both root and root/units, root/units/a/tank.ini gets those of root/units. The
  // topmost folder is its own parent, which ends the loop.
  for (fs::path folder = file.parent_path();; folder = folder.parent_path()) {
    if (auto it = folders_.find(folder); it != folders_.end()) return *it->second;
    if (folder == folder.parent_path()) return *this;
  }
}

}  // namespace unitpack::model
