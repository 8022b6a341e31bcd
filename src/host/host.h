// The host editor, as a package sees it: registry, script globals and the
// services a package calls while it loads and from its menu functions.
//
// A Host is made once per front-end run. The package installs its modules
// (compiled callables, one per archive path) and the host runs them by path,
// each to its end. Nothing here knows the game; see registry.h for what is
// kept and ui.h for what is shown.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/archive.h"
#include "host/globals.h"
#include "host/http.h"
#include "host/ini.h"
#include "host/json_object.h"
#include "host/preferences.h"
#include "host/record.h"
#include "host/registry.h"
#include "host/script.h"
#include "host/settings.h"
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

// The parts of the registry a front end reads. A one-shot command that reads
// only some of them has the package run only the modules that register those;
// each part it reads is then what a whole load registers, in the same order.
struct RegistryParts {
  bool completion = true;    // keyword sets, node and global
  bool details = true;       // details records
  bool translation = true;   // key and value translations
  bool highlighting = true;  // highlight groups
  static RegistryParts only(bool completion, bool details, bool translation, bool highlighting) {
    return {completion, details, translation, highlighting};
  }
};

class Host;

// The package's callback for an answer, and its error function.
using HttpCallback = std::function<void(const HttpResponse&)>;
using HttpErrorCallback = std::function<void(const std::string& error)>;

// The host's Http(): a request set up field by field, sent by call().
class Http {
 public:
  explicit Http(Host& host) : host_(&host) {}
  Http& setUrl(std::string url);
  Http& putHeader(std::string name, std::string value);
  Http& setConnectTime(int ms);
  Http& setReadTime(int ms);
  Http& setMethod(std::string method);
  Http& setMediaType(std::string type);
  Http& setParams(std::vector<std::pair<std::string, std::string>> params);
  Http& setJsonParams(std::string json);
  // Adds a file to upload under the field `name`. Only a regular file under
  // one of the host's upload folders (Host::uploadFolders) may be named; else
  // std::invalid_argument says why. The record keeps the resolved path.
  Http& setFileParams(std::string name, const std::string& path);
  // Sends the request. `onResponse` is called once, later, with the headers,
  // the body and the code (both absent when no response came); with an error
  // function, a failed request goes there instead.
  void call(HttpCallback onResponse, HttpErrorCallback onError = {});
  const HttpRequestRecord& record() const { return record_; }

 private:
  Host* host_;
  HttpRequestRecord record_;
};

class Host {
 public:
  using Module = std::function<void(Host&)>;

  struct Options {
    std::shared_ptr<const Archive> archive;    // may be null: readZipFile then finds nothing
    std::shared_ptr<Preferences> preferences;  // null: kept in memory only
    UiSink* ui = nullptr;                      // null: what is shown is dropped
    int versionCode = 60;
    Editor editor;
    NoticeSettings notices;     // where notices come from, whose key signs them
    ScriptLimits scriptLimits;  // for runCode and the scripts beside the archive
    // The folders under which a request may upload files; empty: the
    // package's own folder and the open mod (see uploadFolders).
    std::vector<std::filesystem::path> uploadFolders;
    RegistryParts reads;  // every part unless the front end says otherwise
  };

  explicit Host(Options options);
  // Drops the requests still under way (their callbacks never run).
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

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
  // What the front end reads of the registry; modules that register nothing of
  // it need not run.
  const RegistryParts& reads() const { return reads_; }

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

  void copy(const std::string& text) { ui_->copy(text); }
  void openUrl(const std::string& url) { ui_->openUrl(url); }

  // The folders whose files a request may upload: those given in the options,
  // or else the folder of the package archive and the open mod, that is the
  // nearest folder above the open file that holds mod-info.txt (the game's
  // mark of a mod's root), or the open file's own folder.
  std::vector<std::filesystem::path> uploadFolders() const;
  // `path` with its links resolved, when it names a regular file under one of
  // the upload folders; else std::invalid_argument saying why.
  std::filesystem::path uploadableFile(const std::string& path) const;

  // --- settings of the system
  const NoticeSettings& noticeSettings() const { return notices_; }

  // --- HTTP requests started by the package
  Http http() { return Http(*this); }
  // Every request sent, in the order sent.
  std::vector<HttpRequestRecord>& requests() { return requests_; }
  const std::vector<HttpRequestRecord>& requests() const { return requests_; }
  // Requests sent whose callback has not run yet.
  size_t pendingRequests() const { return pending_.size(); }
  // Runs the callbacks of the answers that have arrived, on the calling thread
  // (the script thread); never while a module runs. Returns how many ran.
  size_t drainEvents();
  // Waits until every pending request has been answered and its callback has
  // run (callbacks that send more requests are waited for too), or `limit` has
  // passed. True when nothing is pending any more.
  bool waitForRequests(std::chrono::milliseconds limit);

  // --- script engine
  // runCode: runs the text as script code of the package. False when it did not
  // run to its end (the reason is in the package log).
  bool runCode(const std::string& text, const std::string& chunkName = "runCode");
  // Runs a script file (the scripts beside the archive); false as runCode, or
  // when the file cannot be read.
  bool runScriptFile(const std::filesystem::path& file);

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
  NoticeSettings notices_;
  ScriptLimits scriptLimits_;
  std::vector<std::filesystem::path> uploadFolders_;
  RegistryParts reads_;
  std::unique_ptr<ScriptEngine> scripts_;
  int moduleDepth_ = 0;
  bool draining_ = false;

  friend class Http;
  void send(HttpRequestRecord request, HttpCallback onResponse, HttpErrorCallback onError);
  struct Waiting {
    HttpCallback onResponse;
    HttpErrorCallback onError;
  };
  std::map<std::uint64_t, Waiting> pending_;
  std::mutex arrivedMutex_;
  std::condition_variable arrivedCv_;
  std::deque<std::pair<std::uint64_t, HttpOutcome>> arrived_;
  std::unique_ptr<HttpClient> httpClient_;  // made at the first request; destroyed first
};

}  // namespace unitpack::host
