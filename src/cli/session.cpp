/*
 * Checks what the command line names, reads and writes its files, and opens the package that a
 * command works on. The Session constructor builds a chain of sinks, gives it to package::open and
 * keeps the host that comes back; callPackageFunction and finish then print what the host has
 * logged and recorded since. The stamp kept in an InputFile links reading to writing: a later
 * write to the same file can tell that it has changed. Failures reach the caller as UsageError.
 */
#include "cli/session.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <string_view>

#include "package/open.h"

namespace unitpack::cli {

FilePosition parsePosition(const std::string& text) {
  size_t c2 = text.rfind(':');
  // For `:5` the last colon is at 0, and c2 - 1 would wrap round to npos and make rfind find that
  // same colon again.
  size_t c1 = c2 == std::string::npos || c2 == 0 ? std::string::npos : text.rfind(':', c2 - 1);
  if (c1 == std::string::npos) throw UsageError{text + ": give the position as FILE:LINE:COL"};
  if (c1 == 0) throw UsageError{text + ": the position names no file; give it as FILE:LINE:COL"};
  auto number = [](std::string_view s) -> std::optional<int> {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character that is no digit, so `12x` is caught by the test on
    // `p`. Empty text and numbers too large for an int set `ec`; 0 and negative numbers fail the
    // last test.
    if (ec != std::errc() || p != s.data() + s.size() || v < 1) return std::nullopt;
    return v;
  };
  auto line = number(std::string_view(text).substr(c1 + 1, c2 - c1 - 1));
  auto column = number(std::string_view(text).substr(c2 + 1));
  if (!line || !column) throw UsageError{text + ": LINE and COL are numbers from 1"};
  return {text.substr(0, c1), *line, *column};
}

void printJson(std::ostream& out, const nlohmann::ordered_json& value) {
  out << value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

InputFile readInput(const std::string& path, const std::string& kind, size_t maxBytes) {
  host::ReadOptions options;
  options.kind = kind;
  options.maxBytes = maxBytes;
  host::ReadResult r = host::readUserFile(path, options);
  if (!r.ok()) throw UsageError{r.message};
  return {std::move(r.bytes), r.stamp};
}

std::string readInputFile(const std::string& path, const std::string& kind) {
  return std::move(readInput(path, kind).text);
}

namespace {

// Input and output are compared by device and inode, not by path, so another spelling or a link to
// the file read still counts as that file. When stat fails, as for a file not made yet, no such
// condition is set.
host::WriteOptions outputOptions(const std::string& path, const InputFile* input, bool force) {
  host::WriteOptions options;
  options.force = force;
  struct stat st {};
  if (input && ::stat(path.c_str(), &st) == 0 && st.st_dev == input->stamp.device && st.st_ino == input->stamp.inode) {
    // The file read is the file written: it must still be what was read.
    options.unchangedSince = input->stamp;
  }
  return options;
}

}  // namespace

void writeOutputFiles(std::vector<OutputFile> files, bool force) {
  std::vector<host::FileWrite> writes;
  writes.reserve(files.size());
  for (auto& f : files) writes.push_back({f.path, std::move(f.text), outputOptions(f.path, f.input, force)});
  host::FilesResult r = host::writeUserFiles(writes);
  if (r.ok()) return;
  std::string message = r.message;
  // Only a refusal gets the hint, since other failures are not ones that --force is offered for.
  if (r.failure == host::WriteResult::Failure::Refused) message += " (--force writes it anyway)";
  // With a.txt and b.txt left over, the message ends in `; written, and left so: a.txt; b.txt;`.
  if (!r.notRestored.empty()) {
    message += "; written, and left so:";
    for (const auto& n : r.notRestored) message += " " + n + ";";
  }
  throw UsageError{message};
}

void writeOutputFile(const std::string& path, const host::Producer& produce, const InputFile* input, bool force) {
  host::WriteOptions options = outputOptions(path, input, force);
  host::WriteResult r = host::writeUserFile(path, produce, options);
  if (r.failure == host::WriteResult::Failure::Refused) throw UsageError{r.message + " (--force writes it anyway)"};
  if (!r.ok()) throw UsageError{r.message};
}

host::NoticeSettings noticeSettings(const CommonOptions& options, std::ostream& err) {
  std::string problem;
  // Stays empty without --config, and so also decides below whether a problem is an error or a
  // warning.
  std::optional<std::filesystem::path> file;
  if (!options.configFile.empty()) file = std::filesystem::path(options.configFile);
  host::NoticeSettings settings = host::loadNoticeSettings(file, problem);
  if (!problem.empty()) {
    if (file) throw UsageError{problem};
    err << "unitpack: warning: " << problem << '\n';
  }
  return settings;
}

// Streams are told apart by address, as a std::ostream does not give its file descriptor.
bool isTerminal(const std::ostream& stream) {
  if (&stream == &std::cout) return ::isatty(STDOUT_FILENO) == 1;
  if (&stream == &std::cerr) return ::isatty(STDERR_FILENO) == 1;
  return false;
}

size_t terminalColumns() {
  // COLUMNS counts only when all of it is a number above 0; `80x`, `0` or an empty value falls
  // through to the terminal. A usable value wins even when the output is piped.
  if (const char* columns = std::getenv("COLUMNS"); columns && *columns) {
    std::string_view c(columns);
    size_t n = 0;
    auto [end, ec] = std::from_chars(c.data(), c.data() + c.size(), n);
    if (ec == std::errc() && end == c.data() + c.size() && n > 0) return n;
  }
  winsize size{};
  // A terminal may report 0 columns when it does not know its size; that gives 0 too.
  if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 0;
}

namespace {

// Counts what the package shows and hands it on.
class CountingSink : public host::UiSink {
 public:
  CountingSink(std::unique_ptr<host::UiSink> inner, std::shared_ptr<Session::Shown> shown)
      : inner_(std::move(inner)), shown_(std::move(shown)) {}
  void dialog(const host::DialogEvent& d) override {
    ++shown_->dialogs;
    inner_->dialog(d);
  }
  void toast(const std::string& text) override {
    ++shown_->toasts;
    inner_->toast(text);
  }
  // Copies and opened addresses are passed on but not counted.
  void copy(const std::string& text) override { inner_->copy(text); }
  void openUrl(const std::string& address) override { inner_->openUrl(address); }

 private:
  std::unique_ptr<host::UiSink> inner_;
  std::shared_ptr<Session::Shown> shown_;
};

}  // namespace

// The sink must exist before the host, which gets a plain pointer to it. For the same reason sink_
// is declared before host_ in the class: members are destroyed in reverse order, so the host goes
// first.
Session::Session(const CommonOptions& options, std::ostream& out, std::ostream& err, std::string editorName,
                 std::string editorText, bool loadPackage, host::RegistryParts reads)
    : options_(options), out_(out), err_(err) {
  if (options.json) {
    auto rec = std::make_unique<host::RecordingSink>();
    // Taken before ownership moves on, as finish() needs the recording sink itself once it is
    // wrapped. It stays null without --json.
    recording_ = rec.get();
    sink_ = std::move(rec);
  } else {
    sink_ = std::make_unique<host::TerminalSink>(out_, terminalColumns());
  }
  sink_ = std::make_unique<CountingSink>(std::move(sink_), shown_);
  package::OpenOptions open;
  open.archive = std::filesystem::path(options.packageFile);
  open.preferences = std::filesystem::path(options.prefsFile);
  open.ui = sink_.get();
  open.versionCode = options.versionCode;
  open.editor = host::Editor(std::move(editorName), std::move(editorText));
  open.notices = noticeSettings(options, err_);
  open.load = loadPackage;
  open.reads = reads;
  try {
    auto opened = package::open(std::move(open));
    for (const auto& warning : opened.warnings) err_ << "unitpack: warning: " << warning << '\n';
    host_ = std::move(opened.host);
    packageFile_ = std::move(opened.archiveFile);
  } catch (const package::OpenError& e) {
    throw UsageError{e.what()};
  }
  flushLog();
}

namespace {

bool sessionsEndWithTheProcess = false;
// What a session left to the end of the process: globals, so that leak
// checkers see them reachable.
host::Host* keptHost = nullptr;
host::UiSink* keptSink = nullptr;  // the kept host shows through it

}  // namespace

void endSessionsWithTheProcess() { sessionsEndWithTheProcess = true; }

// Releases the host and its sink together, because the host still shows through the sink. There is
// room for one kept pair, so a further session is freed in the usual way, as is one whose host
// still has requests.
Session::~Session() {
  if (sessionsEndWithTheProcess && host_ && host_->requests().empty() && !keptHost) {
    keptHost = host_.release();
    keptSink = sink_.release();
  }
}

// logShown_ is the index of the first entry not yet printed: with 3 printed and 5 in the log,
// entries 3 and 4 follow. Repeated calls thus print nothing twice.
void Session::flushLog() {
  const auto& log = host_->packageLog();
  for (; logShown_ < log.size(); ++logShown_) err_ << "unitpack: package log: " << log[logShown_] << '\n';
}

void Session::callPackageFunction(const std::string& name) {
  if (!host_->globals().defined(name)) {
    // Exit code 1 instead of the default 2.
    throw UsageError{"the package defines no function " + name + " (see the package log)", 1};
  }
  host_->globals().call(name);
  flushLog();
}

// Call it once, at the end: with --json each call prints a whole JSON value. Without --json the
// terminal sink has had the events as they came, and only the log is left to print.
void Session::finish() {
  flushLog();
  if (recording_) printJson(out_, recording_->toJson());
}

}  // namespace unitpack::cli
