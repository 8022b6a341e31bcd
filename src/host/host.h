// The host editor, as a package sees it: registry, script globals and the
// services a package calls while it loads and from its menu functions.
//
// A Host is made once per front-end run. The package installs its modules
// (compiled callables, one per archive path) and the host runs them by path,
// each to its end. Nothing here knows the game; see registry.h for what is
// kept and ui.h for what is shown.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/archive.h"
#include "host/globals.h"
#include "host/ini.h"
#include "host/json_object.h"
#include "host/preferences.h"
#include "host/record.h"
#include "host/registry.h"
#include "host/ui.h"

namespace unitpack::host {

// The open editor: the text of the file a command is given.
class Editor {
 public:
  Editor() = default;
  Editor(std::string name, std::string text) : name_(std::move(name)), text_(std::move(text)) {}
  const std::string& getText() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }
  const std::string& name() const { return name_; }

 private:
  std::string name_, text_;
};

// A request as the package set it up; kept so that front ends can list it.
struct HttpRequestRecord {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<int> connectTimeoutMs, readTimeoutMs;
};

class Host {
 public:
  using Module = std::function<void(Host&)>;

  struct Options {
    std::shared_ptr<const Archive> archive;  // may be null: readZipFile then finds nothing
    std::shared_ptr<Preferences> preferences;  // null: kept in memory only
    UiSink* ui = nullptr;                      // null: what is shown is dropped
    int versionCode = 60;
    Editor editor;
  };

  explicit Host(Options options);

  // --- registry and globals
  Registry& registry() { return registry_; }
  const Registry& registry() const { return registry_; }
  Globals& globals() { return globals_; }
  const Globals& globals() const { return globals_; }

  // --- modules
  void addModule(const std::string& path, Module module);
  bool hasModule(const std::string& path) const { return modules_.count(path) > 0; }
  // Runs the module at that archive path to its end. A missing module or one
  // that stops with an error is written to the package log; the caller goes on.
  void runModule(const std::string& path);
  const std::vector<std::string>& modulesRun() const { return modulesRun_; }

  // --- services
  Preferences& sharedPreferences() { return *preferences_; }
  const Preferences& preferences() const { return *preferences_; }
  std::optional<std::string> readZipFile(const std::string& path) const;
  const Archive* archive() const { return archive_.get(); }
  Dialog diaLogs(std::string title, std::string content) { return Dialog(*ui_, std::move(title), std::move(content)); }
  void toast(const std::string& text) { ui_->toast(text); }
  int getAppVersion() const { return versionCode_; }
  Editor& editor() { return editor_; }
  std::optional<IniArray> iniArray(std::string_view text) const { return IniArray::parse(text); }
  std::optional<JSONObject> jsonObject(std::string_view text) const { return JSONObject::parse(text); }

  // --- package log (the host's log page for the package)
  void log(const std::string& line) { log_.push_back(line); }
  const std::vector<std::string>& packageLog() const { return log_; }

  // --- HTTP requests started by the package
  std::vector<HttpRequestRecord>& requests() { return requests_; }
  const std::vector<HttpRequestRecord>& requests() const { return requests_; }

 private:
  class NullSink : public UiSink {
    void dialog(const DialogEvent&) override {}
    void toast(const std::string&) override {}
  };
  Registry registry_;
  Globals globals_;
  std::map<std::string, Module> modules_;
  std::vector<std::string> modulesRun_;
  std::shared_ptr<const Archive> archive_;
  std::shared_ptr<Preferences> preferences_;
  NullSink nullSink_;
  UiSink* ui_;
  int versionCode_;
  Editor editor_;
  std::vector<std::string> log_;
  std::vector<HttpRequestRecord> requests_;
};

}  // namespace unitpack::host
