// One run of the command line: the options every command shares, and the host
// with the package loaded that a command works on.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "host/host.h"

namespace unitpack::cli {

struct CommonOptions {
  std::string packageFile;  // empty: unitpack.zip beside the executable
  std::string prefsFile;    // empty: the default preferences file
  std::string configFile;   // empty: $XDG_CONFIG_HOME/unitpack/config.toml, if it exists
  int versionCode = 60;
  bool json = false;
};

// A user-facing failure: one line for stderr, and the exit code.
struct UsageError {
  std::string message;
  int exitCode = 2;
};

// The whole text of a file named on the command line; throws UsageError
// naming the file when it is missing, a directory, unreadable or not UTF-8.
std::string readInputFile(const std::string& path);

// The width of the terminal that standard output shows on: COLUMNS when set,
// else the terminal's own; 0 when output goes elsewhere.
size_t terminalColumns();

class Session {
 public:
  // Reads the settings and opens the package through package::open (loaded
  // unless `loadPackage` is false: the scripts beside the archive run without
  // it); its warnings go to `err`. The editor holds `editorText` under the name
  // `editorName`. Throws UsageError.
  // A one-shot command does not wait for the package notice: a request still
  // under way when the session ends is dropped.
  Session(const CommonOptions& options, std::ostream& out, std::ostream& err, std::string editorName = {},
          std::string editorText = {}, bool loadPackage = true);
  ~Session();

  host::Host& host() { return *host_; }
  const std::filesystem::path& packageFile() const { return packageFile_; }
  // Calls a package function (tips, reset, diagnosis); throws UsageError if the load left it undefined.
  void callPackageFunction(const std::string& name);
  // Writes what the package showed as {"events": [...]} when --json was given.
  void finish();

 private:
  CommonOptions options_;
  std::filesystem::path packageFile_;
  std::ostream& out_;
  std::ostream& err_;
  std::unique_ptr<host::UiSink> sink_;
  host::RecordingSink* recording_ = nullptr;
  std::unique_ptr<host::Host> host_;
  size_t logShown_ = 0;
  void flushLog();
};

// The notice settings for a command: the config file (--config, else the
// default one), then the environment. An unusable --config file is a
// UsageError; a problem with the default file is a warning on `err`.
host::NoticeSettings noticeSettings(const CommonOptions& options, std::ostream& err);

}  // namespace unitpack::cli
