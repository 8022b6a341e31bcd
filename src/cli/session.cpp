#include "cli/session.h"

#include <filesystem>
#include <ostream>

#include "host/text.h"
#include "package/package.h"

namespace unitpack::cli {

std::string readInputFile(const std::string& path) {
  std::string error;
  auto text = host::readUserFile(path, error);
  if (!text) throw UsageError{error};
  return *text;
}

host::NoticeSettings noticeSettings(const CommonOptions& options, std::ostream& err) {
  std::string problem;
  std::optional<std::filesystem::path> file;
  if (!options.configFile.empty()) file = std::filesystem::path(options.configFile);
  host::NoticeSettings settings = host::loadNoticeSettings(file, problem);
  if (!problem.empty()) {
    if (file) throw UsageError{problem};
    err << "unitpack: warning: " << problem << '\n';
  }
  return settings;
}

Session::Session(const CommonOptions& options, std::ostream& out, std::ostream& err, std::string editorName,
                 std::string editorText, bool loadPackage)
    : options_(options), out_(out), err_(err) {
  std::filesystem::path zip = options.packageFile.empty() ? host::Archive::defaultFile() : std::filesystem::path(options.packageFile);
  packageFile_ = zip;
  std::shared_ptr<host::Archive> archive;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(zip, ec)) {
    throw UsageError{zip.string() + ": package archive not found (build it with make, or give --package FILE)"};
  }
  try {
    archive = std::make_shared<host::Archive>(zip);
  } catch (const std::exception& e) {
    throw UsageError{e.what()};
  }
  auto prefs = std::make_shared<host::Preferences>(options.prefsFile.empty() ? host::Preferences::defaultFile()
                                                                             : std::filesystem::path(options.prefsFile));
  if (prefs->loadProblem()) err_ << "unitpack: warning: " << *prefs->loadProblem() << '\n';

  if (options.json) {
    auto rec = std::make_unique<host::RecordingSink>();
    recording_ = rec.get();
    sink_ = std::move(rec);
  } else {
    sink_ = std::make_unique<host::TerminalSink>(out_);
  }
  host::Host::Options hostOptions;
  hostOptions.archive = archive;
  hostOptions.preferences = prefs;
  hostOptions.ui = sink_.get();
  hostOptions.versionCode = options.versionCode;
  hostOptions.editor = host::Editor(std::move(editorName), std::move(editorText));
  hostOptions.notices = noticeSettings(options, err_);
  host_ = std::make_unique<host::Host>(std::move(hostOptions));
  package::install(*host_);
  if (loadPackage) package::load(*host_);
  flushLog();
}

Session::~Session() = default;

void Session::flushLog() {
  const auto& log = host_->packageLog();
  for (; logShown_ < log.size(); ++logShown_) err_ << "unitpack: package log: " << log[logShown_] << '\n';
}

void Session::callPackageFunction(const std::string& name) {
  if (!host_->globals().defined(name)) {
    throw UsageError{"the package defines no function " + name + " (see the package log)", 1};
  }
  host_->globals().call(name);
  flushLog();
}

void Session::finish() {
  flushLog();
  if (recording_) out_ << recording_->toJson().dump(2) << '\n';
}

}  // namespace unitpack::cli
