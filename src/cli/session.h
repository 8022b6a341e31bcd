// One run of the command line: the options every command shares, and the host
// with the package loaded that a command works on.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "host/files.h"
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

// A file named on the command line: its text, and what it was when read.
struct InputFile {
  std::string text;
  host::FileStamp stamp;
};

// The largest unit file a command reads when it is named on the command line:
// translate and highlight stream it, diagnose and check hold a few times its
// size. A file that a scan of a mod folder finds keeps host::kMaxUserFileBytes
// (a stray huge file in a tree is not read whole).
constexpr size_t kMaxNamedFileBytes = size_t{1} << 30;  // 1 GiB

// Reads a file named on the command line (`kind` names it in messages); throws
// UsageError naming the file when it is missing, a directory, not a regular
// file, unreadable, too large or not UTF-8.
InputFile readInput(const std::string& path, const std::string& kind = "unit file",
                    size_t maxBytes = host::kMaxUserFileBytes);
// Its text only.
std::string readInputFile(const std::string& path, const std::string& kind = "unit file");

// A place named on the command line as FILE:LINE:COL: 1-based, the column
// counted in characters (code points), the cursor before it.
struct FilePosition {
  std::string file;
  int line = 1, column = 1;
};
// Throws UsageError when the text is not FILE:LINE:COL with LINE and COL from 1.
FilePosition parsePosition(const std::string& text);

// Prints JSON as every command does: indented, one value per run; bytes that
// are not UTF-8 (a damaged archive, a script's text) become U+FFFD.
void printJson(std::ostream& out, const nlohmann::ordered_json& value);

// Writes the bytes `produce` gives into a command's output file by the host's
// write rules (host/files.h);
// throws UsageError when it cannot or may not. When the file is the one read
// as `input`, it must not have changed since. `force` replaces it anyway.
void writeOutputFile(const std::string& path, const host::Producer& produce, const InputFile* input, bool force);

// Whether `stream` is the process's standard output or error and that shows
// on a terminal (any other stream, such as a test's, is none).
bool isTerminal(const std::ostream& stream);

// A file of a command that writes several: its new text, and the file as it was read.
struct OutputFile {
  std::string path;
  const InputFile* input = nullptr;
  std::string text;
};
// Writes them all or none (host::writeUserFiles), each by the rules of
// writeOutputFile; throws UsageError saying what was written (nothing, or
// the files a failed rollback left).
void writeOutputFiles(std::vector<OutputFile> files, bool force);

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
  // under way when the session ends is dropped. `reads` is what the command
  // reads of the registry (the load runs only the modules that register it).
  Session(const CommonOptions& options, std::ostream& out, std::ostream& err, std::string editorName = {},
          std::string editorText = {}, bool loadPackage = true, host::RegistryParts reads = {});
  ~Session();

  host::Host& host() { return *host_; }
  const std::filesystem::path& packageFile() const { return packageFile_; }
  // Calls a package function (tips, reset, diagnosis); throws UsageError if the load left it undefined.
  void callPackageFunction(const std::string& name);
  // What the package has shown so far.
  struct Shown {
    size_t dialogs = 0, toasts = 0;
  };
  const Shown& shown() const { return *shown_; }
  // Writes what the package showed as {"events": [...]} when --json was given.
  void finish();

 private:
  CommonOptions options_;
  std::filesystem::path packageFile_;
  std::ostream& out_;
  std::ostream& err_;
  std::unique_ptr<host::UiSink> sink_;  // counts into shown_, and shows through the terminal's or the recording sink
  host::RecordingSink* recording_ = nullptr;
  std::shared_ptr<Shown> shown_ = std::make_shared<Shown>();  // shared with the sink, which may outlive the session
  std::unique_ptr<host::Host> host_;
  size_t logShown_ = 0;
  void flushLog();
};

// For the process that runs one command and ends (main): a session then leaves
// its loaded package to the end of the process rather than taking it down
// piece by piece, unless the package started a request (whose worker must
// stop first). Sessions in a longer-lived process (the tests) free it.
void endSessionsWithTheProcess();

// The notice settings for a command: the config file (--config, else the
// default one), then the environment. An unusable --config file is a
// UsageError; a problem with the default file is a warning on `err`.
host::NoticeSettings noticeSettings(const CommonOptions& options, std::ostream& err);

}  // namespace unitpack::cli
