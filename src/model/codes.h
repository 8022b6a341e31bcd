// The check codes: one registry, compiled from src/model/codes/codes.toml by
// src/model/codes/gen.py. Each code is a constant of Code, so a code that is
// not in the registry does not compile; each has its default severity, what it
// finds in one line and at length (why the game cares, an example, its fix), in
// Chinese and English, and whether its fix is certain. The README's table,
// `unitpack help CODE`, the SARIF rules and docs/checks.md come from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace unitpack::model {

enum class Severity { Error, Warning, Note };
const char* severityName(Severity s);  // "error", "warning", "note"
std::optional<Severity> severityNamed(std::string_view name);

struct CodeInfo {
  std::string_view id;
  Severity severity;
  bool certainFix;          // the fix it offers is always right to apply
  std::string_view zh, en;  // what it finds, one line
  std::string_view whyZh, whyEn;
  std::string_view example, fixed;  // unit-file lines that raise it, and the same fixed
  std::string_view fixZh, fixEn;
};

#include "model/check_codes.inc"

constexpr const CodeInfo& info(Code c) { return kCodes[static_cast<std::size_t>(c)]; }
constexpr std::string_view codeId(Code c) { return info(c).id; }
// The code a user wrote (as in [checks] settings or `help CODE`).
std::optional<Code> codeNamed(std::string_view id);
// The codes nearest a word that is none, nearest first.
std::vector<std::string> nearestCodes(std::string_view word);
// Every code, comma-separated, in registry order.
std::string codeList();
// The page that explains a code (an anchor of docs/checks.md), and the README.
std::string_view helpUri(Code c);
std::string_view informationUri();
// What `unitpack help CODE` prints: the long description in both languages.
std::string codeHelp(Code c);

// A code compares with its id, as users write it.
inline bool operator==(Code c, std::string_view id) { return codeId(c) == id; }
inline std::ostream& operator<<(std::ostream& out, Code c) { return out << codeId(c); }
// As JSON, a code is its id.
template <typename Json>
void to_json(Json& j, Code c) {
  j = std::string(codeId(c));
}

}  // namespace unitpack::model
