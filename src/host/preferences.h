// The host's SharedPreferences, persisted as one JSON object in a file.
//
// Writes go through a temporary file in the same folder and a rename, so a
// crash leaves either the old file or the new one. A file that does not hold a
// JSON object is reported, moved aside to FILE.corrupt and replaced.
#pragma once

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace unitpack::host {

class Preferences {
 public:
  // An edit collects puts; commit() stores them all at once.
  class Edit {
   public:
    Edit& putInt(const std::string& key, int value);
    Edit& putString(const std::string& key, const std::string& value);
    // false when the file could not be written (reason in lastError()); a
    // commit that changes no value of a stored file writes nothing.
    bool commit();

   private:
    friend class Preferences;
    explicit Edit(Preferences& p) : prefs_(p) {}
    Preferences& prefs_;
    nlohmann::json puts_ = nlohmann::json::object();
  };

  // Reads the file if it exists; an empty path keeps the values in memory only.
  explicit Preferences(std::filesystem::path file = {});

  Edit edit() { return Edit(*this); }
  std::optional<int> getInt(const std::string& key) const;
  const nlohmann::json& values() const { return values_; }
  const std::filesystem::path& file() const { return file_; }

  // A problem met while reading the file (corrupt, unreadable), reported once.
  const std::optional<std::string>& loadProblem() const { return loadProblem_; }
  const std::string& lastError() const { return lastError_; }

  // $XDG_CONFIG_HOME/unitpack/preferences.json, or ~/.config/unitpack/preferences.json.
  static std::filesystem::path defaultFile();

 private:
  bool store();
  std::filesystem::path file_;
  nlohmann::json values_ = nlohmann::json::object();
  std::optional<std::string> loadProblem_;
  std::string lastError_;
  bool stored_ = false;  // the file holds values_
};

// Writes the bytes to the file through a temporary file and rename.
// Returns an empty string on success, else the reason.
std::string writeFileAtomically(const std::filesystem::path& file, const std::string& bytes);

}  // namespace unitpack::host
