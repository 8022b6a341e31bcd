// The package as the server holds it: one host with the package loaded, and the
// engine, translator and highlighter built from its registrations. A server
// loads it once, and again only when the editor's version code changes.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/highlighter.h"
#include "engine/translator.h"
#include "host/host.h"
#include "host/settings.h"

namespace unitpack::lsp {

// The settings an editor gives in initializationOptions and
// workspace/didChangeConfiguration.
struct Settings {
  int versionCode = 60;
  engine::Theme theme = engine::Theme::Dark;
  // The notice settings as the editor gives them: "baseAddress" and
  // "publisherKey" (texts) take the place of the configured ones; the whole
  // object goes to the NoticeSettingsHook as it stands.
  nlohmann::json notices = nlohmann::json::object();
  // The configured notice settings with the editor's on top.
  host::NoticeSettings noticeSettings(const host::NoticeSettings& configured) const;
  // The wait before diagnostics after a change; unset: it adapts to what the check costs.
  std::optional<int> diagnosticsDelayMs;
  bool english = false;  // "language": "en" gives the checker's messages in English ("zh", the default)
  // Inlay hints: each key's Chinese title (the English key beside a key
  // written in Chinese) and each section's node.
  bool inlayHints = true;

  // Takes the members it knows from `j`: the object itself or its "unitpack"
  // member. Members of the wrong type are left as they were.
  void update(const nlohmann::json& j);
};

// Notices: every load of the package asks for the package notice with the
// notice settings (the configured ones, with the editor's on top); the answers
// run on the serving thread (Server drains the host's events), and what a
// notice shows reaches the editor through the server's UI sink like every
// other dialog of the package. Changed notice settings take effect at the next
// load. The hook receives the editor's notice settings, as they stand, when the
// server starts and whenever they change.
using NoticeSettingsHook = std::function<void(const nlohmann::json& notices)>;

class Package {
 public:
  // Opens the archive and preferences and loads the package (package::open);
  // throws package::OpenError naming what is missing.
  Package(const std::string& packageFile, const std::string& prefsFile, int versionCode,
          const host::NoticeSettings& notices, host::UiSink& ui);
  ~Package();

  host::Host& host() { return *host_; }
  const engine::Engine& engine() const { return *engine_; }
  const engine::Translator& translator() const { return *translator_; }
  const engine::Highlighter& highlighter() const { return *highlighter_; }
  int versionCode() const { return versionCode_; }
  // What the load warned about (a damaged preferences file), for the editor.
  const std::vector<std::string>& warnings() const { return warnings_; }

  // Runs the callbacks of the answers that have arrived (notices); true while
  // requests are still under way.
  bool drain();
  // Lines the package wrote to its log since the last call.
  std::vector<std::string> takeLog();
  // Calls a package function (tips, reset, diagnosis) with `editorText` in the
  // editor; false when the load left it undefined.
  bool call(const std::string& function, const std::string& editorText = {});

  // The picture of an icon "zip:shared/NAME.png" from the archive, base64;
  // nullptr for other icons and absent files.
  const std::string* picture(const std::string& icon);

 private:
  std::unique_ptr<host::Host> host_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::Translator> translator_;
  std::unique_ptr<engine::Highlighter> highlighter_;
  int versionCode_;
  size_t logTaken_ = 0;
  std::vector<std::string> warnings_;
  std::map<std::string, std::string> pictures_;
};

}  // namespace unitpack::lsp
