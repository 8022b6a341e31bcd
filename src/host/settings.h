// Settings of the system that are not preferences of the host: where notices
// come from and whose signature they must carry, and the language of the
// command line's messages.
//
// They are read from a small TOML file ($XDG_CONFIG_HOME/unitpack/config.toml,
// or ~/.config/unitpack/config.toml) and then overridden by the environment:
//
//   [notice]
//   base_address = "https://example.org/notices/"   # ends in a slash
//   publisher_key = "base64 of the Ed25519 public key"
//
// UNITPACK_NOTICE_BASE and UNITPACK_PUBLISHER_KEY, when set, replace the file's
// values; set to an empty text they switch the setting off. The same file says
// in which language the command line gives its messages (`lang = "en"`, before
// any table; zh by default).
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace unitpack::host {

struct NoticeSettings {
  std::optional<std::string> baseAddress;   // none: no notice request is sent
  std::optional<std::string> publisherKey;  // none: no notice text ever runs
};

// One value of the config file, as written.
struct TomlValue {
  enum class Type { String, Integer, Boolean };
  Type type = Type::String;
  std::string text;  // a string's content; an integer or boolean as written
  int line = 0;      // 1-based
  bool operator==(const TomlValue&) const = default;
};

// Reads the flat subset of TOML that the config file uses: comments, [table]
// headers, and key = value lines whose keys are bare, dotted or quoted and whose
// values are strings (basic or literal), integers or booleans. Keys come back
// dotted ("notice.base_address"). nullopt with `error` set ("line 3: ...") on
// anything else.
std::optional<std::map<std::string, TomlValue>> parseToml(std::string_view text, std::string& error);
// The same, each value as its text only.
std::optional<std::map<std::string, std::string>> parseFlatToml(std::string_view text, std::string& error);

std::filesystem::path defaultConfigFile();

using EnvLookup = std::function<std::optional<std::string>(const char*)>;
std::optional<std::string> processEnvironment(const char* name);

// The settings from `file` (none: the default file, which may be absent) and the
// environment. A file that cannot be read or parsed, or that gives a setting a
// value of the wrong type, is described in `problem` and contributes nothing;
// an explicitly named file that is missing is one too.
NoticeSettings loadNoticeSettings(const std::optional<std::filesystem::path>& file, std::string& problem,
                                  const EnvLookup& env = processEnvironment);

// The language of the command line's messages, `lang = "zh"` or `"en"` at the
// top of the same file; nullopt when it does not say, or with `problem` set
// as above (also for another value).
std::optional<std::string> loadLanguage(const std::optional<std::filesystem::path>& file, std::string& problem);

}  // namespace unitpack::host
