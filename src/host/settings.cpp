#include "host/settings.h"

#include <cstdlib>

#include "host/files.h"

namespace unitpack::host {

namespace {

bool isBareKeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

void appendUtf8(std::string& out, unsigned long cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// A cursor over one line.
struct Line {
  std::string_view s;
  size_t i = 0;
  void blanks() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  }
  bool end() const { return i >= s.size(); }
  bool restIsComment() {
    blanks();
    return end() || s[i] == '#';
  }
};

// A quoted string starting at the cursor; nullopt with `error` on a bad one.
std::optional<std::string> quoted(Line& l, std::string& error) {
  char q = l.s[l.i++];
  std::string out;
  while (!l.end()) {
    char c = l.s[l.i++];
    if (c == q) return out;
    if (q == '"' && c == '\\') {
      if (l.end()) break;
      char e = l.s[l.i++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case 'b': out += '\b'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'f': out += '\f'; break;
        case 'r': out += '\r'; break;
        case 'u':
        case 'U': {
          size_t n = e == 'u' ? 4 : 8;
          if (l.i + n > l.s.size()) {
            error = "a short \\" + std::string(1, e) + " escape";
            return std::nullopt;
          }
          std::string digits(l.s.substr(l.i, n));
          if (digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            error = "a bad \\" + std::string(1, e) + " escape";
            return std::nullopt;
          }
          l.i += n;
          unsigned long cp = std::stoul(digits, nullptr, 16);
          if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            error = "an escape that is no Unicode scalar value";
            return std::nullopt;
          }
          appendUtf8(out, cp);
          break;
        }
        default: error = "an unknown escape \\" + std::string(1, e); return std::nullopt;
      }
      continue;
    }
    out += c;
  }
  error = "a string without its closing quote";
  return std::nullopt;
}

// A key, bare, quoted or dotted; stops before '=' or ']'.
std::optional<std::string> key(Line& l, std::string& error) {
  std::string out;
  for (;;) {
    l.blanks();
    if (l.end()) {
      error = "a key is missing";
      return std::nullopt;
    }
    std::string part;
    if (l.s[l.i] == '"' || l.s[l.i] == '\'') {
      auto q = quoted(l, error);
      if (!q) return std::nullopt;
      part = *q;
    } else {
      size_t b = l.i;
      while (!l.end() && isBareKeyChar(l.s[l.i])) ++l.i;
      if (l.i == b) {
        error = "a key is missing";
        return std::nullopt;
      }
      part = std::string(l.s.substr(b, l.i - b));
    }
    out += (out.empty() ? "" : ".") + part;
    l.blanks();
    if (!l.end() && l.s[l.i] == '.') {
      ++l.i;
      continue;
    }
    return out;
  }
}

constexpr size_t kMaxConfigBytes = size_t{1} << 20;

// Sets `out` from the string setting `key`, if present; false with `problem`
// ("LINE: ...") when the value is not a string.
bool takeString(const std::map<std::string, TomlValue>& values, const std::string& key, std::optional<std::string>& out,
                std::string& problem) {
  auto it = values.find(key);
  if (it == values.end()) return true;
  if (it->second.type != TomlValue::Type::String) {
    problem = std::to_string(it->second.line) + ": " + key + " takes a string in quotes, not " + it->second.text;
    return false;
  }
  out = it->second.text;
  return true;
}

}  // namespace

std::optional<std::map<std::string, std::string>> parseFlatToml(std::string_view text, std::string& error) {
  auto values = parseToml(text, error);
  if (!values) return std::nullopt;
  std::map<std::string, std::string> texts;
  for (auto& [key, value] : *values) texts[key] = std::move(value.text);
  return texts;
}

std::optional<std::map<std::string, TomlValue>> parseToml(std::string_view text, std::string& error) {
  std::map<std::string, TomlValue> out;
  std::string table;
  int number = 0;
  size_t pos = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view raw = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    Line l{raw};
    auto fail = [&](const std::string& what) {
      error = "line " + std::to_string(number) + ": " + what;
      return std::nullopt;
    };
    if (l.restIsComment()) continue;
    std::string why;
    if (l.s[l.i] == '[') {
      ++l.i;
      if (!l.end() && l.s[l.i] == '[') return fail("arrays of tables are not supported");
      auto k = key(l, why);
      if (!k) return fail(why);
      if (l.end() || l.s[l.i] != ']') return fail("a table header without its closing bracket");
      ++l.i;
      if (!l.restIsComment()) return fail("text after a table header");
      table = *k;
      continue;
    }
    auto k = key(l, why);
    if (!k) return fail(why);
    if (l.end() || l.s[l.i] != '=') return fail("a key without '='");
    ++l.i;
    l.blanks();
    if (l.end()) return fail("a key without a value");
    TomlValue value;
    value.line = number;
    if (l.s[l.i] == '"' || l.s[l.i] == '\'') {
      if (l.s.substr(l.i, 3) == "\"\"\"" || l.s.substr(l.i, 3) == "'''")
        return fail("multi-line strings are not supported");
      auto q = quoted(l, why);
      if (!q) return fail(why);
      value.text = *q;
    } else {
      size_t b = l.i;
      while (!l.end() && l.s[l.i] != '#' && l.s[l.i] != ' ' && l.s[l.i] != '\t') ++l.i;
      value.text = std::string(l.s.substr(b, l.i - b));
      bool integer = value.text.find_first_not_of("+-0123456789_") == std::string::npos &&
                     value.text.find_first_of("0123456789") != std::string::npos;
      if (value.text != "true" && value.text != "false" && !integer) {
        return fail("only strings, integers and booleans are supported");
      }
      value.type = integer ? TomlValue::Type::Integer : TomlValue::Type::Boolean;
    }
    if (!l.restIsComment()) return fail("text after a value");
    std::string full = table.empty() ? *k : table + "." + *k;
    if (out.count(full)) return fail("the key " + full + " is given twice");
    out[full] = value;
  }
  return out;
}

std::filesystem::path defaultConfigFile() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    return std::filesystem::path(xdg) / "unitpack" / "config.toml";
  }
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".config" / "unitpack" / "config.toml";
}

std::optional<std::string> processEnvironment(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

namespace {

// The values of the config file (`file`, none: the default one, which may be
// absent); nullopt when it is absent or with `problem` set ("FILE: …",
// "FILE:3: …") when it cannot be read or parsed.
std::optional<std::map<std::string, TomlValue>> readConfig(const std::optional<std::filesystem::path>& file,
                                                           std::filesystem::path& path, std::string& problem) {
  problem.clear();
  path = file ? *file : defaultConfigFile();
  ReadOptions options;
  options.maxBytes = kMaxConfigBytes;
  options.kind = "config file";
  ReadResult read = readUserFile(path, options);
  if (read.failure == ReadResult::Failure::Missing) {
    if (file) problem = path.string() + ": config file not found";
    return std::nullopt;
  }
  if (!read.ok()) {
    problem = read.message;
    return std::nullopt;
  }
  auto values = parseToml(read.bytes, problem);
  if (!values) {
    problem = path.string() + ": " + problem;
    return std::nullopt;
  }
  problem.clear();
  return values;
}

}  // namespace

NoticeSettings loadNoticeSettings(const std::optional<std::filesystem::path>& file, std::string& problem,
                                  const EnvLookup& env) {
  NoticeSettings s;
  std::filesystem::path path;
  if (auto values = readConfig(file, path, problem)) {
    NoticeSettings fromFile;
    if (takeString(*values, "notice.base_address", fromFile.baseAddress, problem) &&
        takeString(*values, "notice.publisher_key", fromFile.publisherKey, problem)) {
      s = fromFile;
    } else {
      problem = path.string() + ":" + problem;
    }
  }
  if (auto v = env("UNITPACK_NOTICE_BASE")) s.baseAddress = *v;
  if (auto v = env("UNITPACK_PUBLISHER_KEY")) s.publisherKey = *v;
  if (s.baseAddress && s.baseAddress->empty()) s.baseAddress.reset();
  if (s.publisherKey && s.publisherKey->empty()) s.publisherKey.reset();
  return s;
}

std::optional<std::string> loadLanguage(const std::optional<std::filesystem::path>& file, std::string& problem) {
  std::filesystem::path path;
  auto values = readConfig(file, path, problem);
  if (!values) return std::nullopt;
  std::optional<std::string> lang;
  if (!takeString(*values, "lang", lang, problem)) {
    problem = path.string() + ":" + problem;
    return std::nullopt;
  }
  if (lang && *lang != "zh" && *lang != "en") {
    problem = path.string() + ":" + std::to_string(values->at("lang").line) + ": lang takes \"zh\" or \"en\", not \"" +
              *lang + "\"";
    return std::nullopt;
  }
  return lang;
}

}  // namespace unitpack::host
