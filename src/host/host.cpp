#include "host/host.h"

#include <exception>

namespace unitpack::host {

Host::Host(Options options)
    : archive_(std::move(options.archive)),
      preferences_(options.preferences ? std::move(options.preferences) : std::make_shared<Preferences>()),
      ui_(options.ui ? options.ui : &nullSink_),
      versionCode_(options.versionCode),
      editor_(std::move(options.editor)) {}

void Host::addModule(const std::string& path, Module module) { modules_[path] = std::move(module); }

void Host::runModule(const std::string& path) {
  auto it = modules_.find(path);
  if (it == modules_.end()) {
    log("module " + path + " is not in the package; skipped");
    return;
  }
  modulesRun_.push_back(path);
  // Copied: a module may add modules while it runs.
  Module module = it->second;
  try {
    module(*this);
  } catch (const std::exception& e) {
    log("module " + path + " stopped with an error: " + e.what());
  }
}

std::optional<std::string> Host::readZipFile(const std::string& path) const {
  if (!archive_) return std::nullopt;
  return archive_->read(path);
}

}  // namespace unitpack::host
