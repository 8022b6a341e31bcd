/*
 * Turns the editor's JSON into settings and opens the package with the files and settings it is
 * given. Opening yields a host whose registry the engine, translator and highlighter are then
 * built from; log reads, function calls and pictures later go through that host. Two pieces of
 * state last between calls: how far the log has been handed out, and the pictures encoded so far.
 */
#include "lsp/state/package_state.h"

#include <filesystem>
#include <stdexcept>

#include "host/base64.h"
#include "host/record.h"
#include "package/open.h"

namespace unitpack::lsp {

void Settings::update(const nlohmann::json& j) {
  if (!j.is_object()) return;
  // The contains test must come first, as operator[] on a const object is undefined for an absent
  // key.
  const nlohmann::json& s = j.contains("unitpack") && j["unitpack"].is_object() ? j["unitpack"] : j;
  if (auto it = s.find("versionCode"); it != s.end() && it->is_number_integer()) {
    // Checked as long long before narrowing: 4294967297 is refused here, where a direct cast to
    // int could give 1.
    long long v = it->get<long long>();
    if (v >= 0 && v <= INT32_MAX) versionCode = static_cast<int>(v);
  }
  if (auto it = s.find("theme"); it != s.end() && it->is_string()) {
    if (*it == "dark") theme = engine::Theme::Dark;
    if (*it == "light") theme = engine::Theme::Light;
  }
  // Replaces the whole object, so a key missing from the new one falls back to the configured
  // value.
  if (auto it = s.find("notices"); it != s.end() && it->is_object()) notices = *it;
  if (auto it = s.find("inlayHints"); it != s.end() && it->is_boolean()) inlayHints = it->get<bool>();
  if (auto it = s.find("diagnosticsDelay"); it != s.end() && it->is_number_integer()) {
    long long v = it->get<long long>();
    if (v >= 0 && v <= 10000) diagnosticsDelayMs = static_cast<int>(v);
  }
  if (auto it = s.find("language"); it != s.end() && it->is_string()) {
    if (*it == "en") english = true;
    if (*it == "zh") english = false;
  }
}

host::NoticeSettings Settings::noticeSettings(const host::NoticeSettings& configured) const {
  host::NoticeSettings out = configured;
  if (auto it = notices.find("baseAddress"); it != notices.end() && it->is_string())
    out.baseAddress = it->get<std::string>();
  if (auto it = notices.find("publisherKey"); it != notices.end() && it->is_string())
    out.publisherKey = it->get<std::string>();
  return out;
}

Package::Package(const std::string& packageFile, const std::string& prefsFile, int versionCode,
                 const host::NoticeSettings& notices, host::UiSink& ui)
    : versionCode_(versionCode) {
  package::OpenOptions o;
  o.archive = std::filesystem::path(packageFile);
  o.preferences = std::filesystem::path(prefsFile);
  o.ui = &ui;
  o.versionCode = versionCode;
  o.notices = notices;
  auto opened = package::open(std::move(o));
  host_ = std::move(opened.host);
  warnings_ = std::move(opened.warnings);
  engine_ = std::make_unique<engine::Engine>(host_->registry());
  translator_ = std::make_unique<engine::Translator>(host_->registry());
  highlighter_ = std::make_unique<engine::Highlighter>(host_->registry());
}

Package::~Package() = default;

bool Package::drain() {
  host_->drainEvents();
  return host_->pendingRequests() > 0;
}

std::vector<std::string> Package::takeLog() {
  const auto& log = host_->packageLog();
  // If the log has become shorter, min keeps the start within it: 5 lines taken and 3 left gives
  // an empty result, and counting resumes from 3.
  std::vector<std::string> out(log.begin() + static_cast<std::ptrdiff_t>(std::min(logTaken_, log.size())), log.end());
  logTaken_ = log.size();
  return out;
}

bool Package::call(const std::string& function, const std::string& editorText) {
  if (!host_->globals().defined(function)) return false;
  host_->editor().setText(editorText);
  host_->globals().call(function);
  return true;
}

const std::string* Package::picture(const std::string& icon) {
  auto path = host::pictureOf(icon);
  if (!path || !host_->archive()) return nullptr;
  if (auto it = pictures_.find(icon); it != pictures_.end()) return &it->second;
  auto bytes = host_->archive()->read(*path);
  if (!bytes) return nullptr;
  // Map nodes do not move, so pointers handed out earlier stay valid as entries are added. A
  // failed read is not stored and is tried again next time.
  return &(pictures_[icon] = host::base64(*bytes));
}

}  // namespace unitpack::lsp
