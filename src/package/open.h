// The one load path: open the package archive and the preferences, make the
// host, install the package's modules and run the entry module.
//
// Every front end (the command line, the language server) and every harness
// (the tests, the benchmark) gets its host from open(), so they all load the
// package the same way and meet the same errors and warnings.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/host.h"

namespace unitpack::package {

struct OpenOptions {
  // The package archive. nullopt (the default): none, readZipFile finds
  // nothing; an empty path: unitpack.zip beside the executable.
  std::optional<std::filesystem::path> archive;
  // The preferences file. nullopt (the default): kept in memory only; an
  // empty path: the user's file ($XDG_CONFIG_HOME/unitpack/preferences.json).
  std::optional<std::filesystem::path> preferences;
  host::UiSink* ui = nullptr;  // null: what the package shows is dropped
  int versionCode = 60;
  host::Editor editor;
  host::NoticeSettings notices;
  host::ScriptLimits scriptLimits;
  bool load = true;           // false: the modules are installed, the entry module is not run
  host::RegistryParts reads;  // what the front end reads of the registry (every part)
};

struct OpenPackage {
  std::unique_ptr<host::Host> host;
  std::filesystem::path archiveFile;  // the archive opened; empty without one
  // Problems the front end reports where it reports warnings (a damaged
  // preferences file, kept beside as FILE.corrupt and replaced). The load goes on.
  std::vector<std::string> warnings;
};

// The archive is missing or is not a zip; the message names the file.
struct OpenError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws OpenError. Whatever the modules do is in the host's package log.
OpenPackage open(OpenOptions options);

}  // namespace unitpack::package
