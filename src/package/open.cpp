#include "package/open.h"

#include <system_error>

#include "package/package.h"

namespace unitpack::package {

namespace {

std::shared_ptr<const host::Archive> openArchive(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    throw OpenError(file.string() + ": package archive not found (build it with make, or give --package FILE)");
  }
  try {
    return std::make_shared<const host::Archive>(file);
  } catch (const std::exception& e) {
    throw OpenError(e.what());
  }
}

}  // namespace

OpenPackage open(OpenOptions options) {
  OpenPackage out;
  host::Host::Options o;
  if (options.archive) {
    out.archiveFile = options.archive->empty() ? host::Archive::defaultFile() : *options.archive;
    o.archive = openArchive(out.archiveFile);
  }
  if (options.preferences) {
    o.preferences = std::make_shared<host::Preferences>(options.preferences->empty() ? host::Preferences::defaultFile()
                                                                                     : *options.preferences);
    if (const auto& problem = o.preferences->loadProblem()) out.warnings.push_back(*problem);
  }
  o.ui = options.ui;
  o.versionCode = options.versionCode;
  o.editor = std::move(options.editor);
  o.notices = std::move(options.notices);
  o.scriptLimits = options.scriptLimits;
  o.reads = options.reads;
  out.host = std::make_unique<host::Host>(std::move(o));
  install(*out.host);
  if (options.load) load(*out.host);
  return out;
}

}  // namespace unitpack::package
