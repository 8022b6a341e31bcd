// One run of the command line: the options every command shares, and the host
// with the package loaded that a command works on.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "host/host.h"

namespace unitpack::cli {

struct CommonOptions {
  std::string packageFile;  // empty: unitpack.zip beside the executable
  std::string prefsFile;    // empty: the default preferences file
  int versionCode = 60;
  bool json = false;
};

// A user-facing failure: one line for stderr, and the exit code.
struct UsageError {
  std::string message;
  int exitCode = 2;
};

class Session {
 public:
  // Opens the archive and preferences and loads the package; the editor holds
  // `editorText` under the name `editorName`. Throws UsageError.
  Session(const CommonOptions& options, std::ostream& out, std::ostream& err, std::string editorName = {},
          std::string editorText = {});
  ~Session();

  host::Host& host() { return *host_; }
  // Calls a package function (tips, reset, diagnosis); throws UsageError if the load left it undefined.
  void callPackageFunction(const std::string& name);
  // Writes what the package showed as {"events": [...]} when --json was given.
  void finish();

 private:
  CommonOptions options_;
  std::ostream& out_;
  std::ostream& err_;
  std::unique_ptr<host::UiSink> sink_;
  host::RecordingSink* recording_ = nullptr;
  std::unique_ptr<host::Host> host_;
  size_t logShown_ = 0;
  void flushLog();
};

}  // namespace unitpack::cli
