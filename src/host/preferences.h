// The host's SharedPreferences, persisted as one JSON object in a file.
//
// The file is written by the host's one file writer (host/files.h): through a
// symbolic link to its target, keeping its owner and mode, atomically. It is
// never destroyed: a file that does not hold a JSON object is kept as
// FILE.corrupt (FILE.corrupt.1, .2… when that name is taken) before it is
// replaced; a file that cannot be read, a directory, a FIFO or a device given
// as the file is reported and left alone (the values live in memory only).
// When another program changed the file since it was read, a commit takes the
// file's values again and puts its own on top.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "host/files.h"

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
  // The values of a text read from the file, or nullopt when it is no JSON object.
  static std::optional<nlohmann::json> parse(const std::string& bytes);
  // Keeps the bytes of a corrupt file under the first free FILE.corrupt name;
  // the name, or nullopt with the reason in `why`.
  std::optional<std::filesystem::path> keepAside(const std::string& bytes, std::string& why) const;
  bool store(const nlohmann::json& puts);
  std::filesystem::path file_;
  nlohmann::json values_ = nlohmann::json::object();
  std::optional<FileStamp> stamp_;  // the file as last read or written; none when it was missing
  bool keepInMemory_ = false;       // the file is not ours to write
  std::optional<std::string> loadProblem_;
  std::string lastError_;
  bool stored_ = false;  // the file holds values_
};

}  // namespace unitpack::host
