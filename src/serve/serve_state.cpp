/*
 * Stores one mod's server state as JSON files in a folder named after a stamp of the mod's root.
 * The constructor only works out that folder; write() creates it when something is kept. Address
 * and drafts go out through write() and come back through readJson(), which treats an unreadable
 * or malformed file as absent. With an empty dir_ nothing is read, written or removed.
 */
#include "serve/serve_state.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "host/files.h"
#include "serve/mod_folder.h"

namespace unitpack::serve {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::optional<json> readJson(const fs::path& file) {
  host::ReadOptions options;
  options.maxBytes = ModFolder::kMaxFileBytes * 7 + (1u << 16);  // a draft's text, escaped
  host::ReadResult r = host::readUserFile(file, options);
  if (!r.ok()) return std::nullopt;
  json value = json::parse(r.bytes, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}

}  // namespace

ServeState::ServeState(const fs::path& stateDir, const fs::path& modRoot) {
  if (!stateDir.empty()) dir_ = stateDir / "serve" / ModFolder::stampOf(modRoot.string());
}

bool ServeState::write(const fs::path& file, const std::string& bytes, std::string& error) const {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  // Set before the file is written, since address.json holds the token; on dir_ it also covers the
  // drafts below.
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::replace, ec);
  host::WriteResult r = host::writeUserFile(file, bytes);
  if (!r.ok()) error = r.message;
  return r.ok();
}

std::optional<ServeState::Address> ServeState::lastAddress() const {
  if (dir_.empty()) return std::nullopt;
  auto value = readJson(dir_ / "address.json");
  // operator[] adds a missing key as null, so an absent field fails the type test instead of
  // throwing.
  if (!value || !(*value)["port"].is_number_integer() || !(*value)["token"].is_string()) return std::nullopt;
  return Address{(*value)["port"].get<int>(), (*value)["token"].get<std::string>()};
}

void ServeState::keepAddress(int port, const std::string& token) const {
  if (dir_.empty()) return;
  std::string ignored;  // without it the next run only takes another port
  write(dir_ / "address.json", json{{"port", port}, {"token", token}}.dump(), ignored);
}

fs::path ServeState::draftFile(std::string_view path) const {
  // The same path gives the same name, so a file's new draft replaces its last one and dropDraft()
  // finds it.
  return dir_ / "drafts" / (ModFolder::stampOf(path) + ".json");
}

std::vector<Draft> ServeState::drafts() const {
  std::vector<Draft> found;
  std::error_code ec;
  if (dir_.empty()) return found;
  // A missing drafts folder sets ec and ends the loop at once, giving an empty list.
  for (fs::directory_iterator it(dir_ / "drafts", ec), end; !ec && it != end; it.increment(ec)) {
    auto value = readJson(it->path());
    if (!value || !(*value)["path"].is_string() || !(*value)["base"].is_string() || !(*value)["text"].is_string()) {
      continue;
    }
    found.push_back({(*value)["path"], (*value)["base"], (*value)["text"]});
  }
  return found;
}

bool ServeState::keepDraft(const Draft& draft, std::string& error) const {
  if (dir_.empty()) {
    error = "this server keeps no drafts";
    return false;
  }
  json value = {{"path", draft.path}, {"base", draft.base}, {"text", draft.text}};
  return write(draftFile(draft.path), value.dump(-1, ' ', false, json::error_handler_t::replace), error);
}

void ServeState::dropDraft(std::string_view path) const {
  if (dir_.empty()) return;
  std::error_code ignored;
  fs::remove(draftFile(path), ignored);
}

fs::path defaultStateDir() {
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) return fs::path(state) / "unitpack";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "state" / "unitpack";
  return {};
}

}  // namespace unitpack::serve
