/*
 * Looks up severities and codes by the names users write, and builds the texts and links that
 * explain a code. A code's numeric value is its place in kCodes; codeNamed and helpUri both depend
 * on that. The name index and the addresses are built on first use and then kept, so later calls
 * only look them up.
 */
#include "model/codes.h"

#include <array>

#include "model/key_info.h"
#include "model/name_index.h"

namespace unitpack::model {

const char* severityName(Severity s) {
  switch (s) {
    case Severity::Error: return "error";
    case Severity::Warning: return "warning";
    case Severity::Note: return "note";
  }
  return "warning";
}

// Matches exactly, letter case included. "off" is no severity, so CheckSettings::read tests for it
// before calling this.
std::optional<Severity> severityNamed(std::string_view name) {
  if (name == "error") return Severity::Error;
  if (name == "warning") return Severity::Warning;
  if (name == "note") return Severity::Note;
  return std::nullopt;
}

std::optional<Code> codeNamed(std::string_view id) {
  static const NameIndex index = [] {
    NameIndex out;
    for (size_t i = 0; i < kCodeCount; ++i) out.emplace(kCodes[i].id, i);
    return out;
  }();
  size_t at = index.find(id);
  if (at == NameIndex::npos) return std::nullopt;
  // The index stores places in kCodes, so the place found converts straight to a Code.
  return static_cast<Code>(at);
}

std::vector<std::string> nearestCodes(std::string_view word) {
  std::vector<std::string_view> ids;
  for (const auto& c : kCodes) ids.push_back(c.id);
  return nearestNames(ids, word, 3);
}

std::string codeList() {
  std::string out;
  for (const auto& c : kCodes) out.append(out.empty() ? "" : ", ").append(c.id);
  return out;
}

std::string_view helpUri(Code c) {
  // Static because the views returned point into these strings and must stay valid after the call.
  static const std::array<std::string, kCodeCount> uris = [] {
    std::array<std::string, kCodeCount> out;
    for (size_t i = 0; i < kCodeCount; ++i) out[i] = std::string(kHome) + "docs/checks.md#" + std::string(kCodes[i].id);
    return out;
  }();
  return uris[static_cast<size_t>(c)];
}

std::string_view informationUri() {
  static const std::string uri = std::string(kHome) + "README.md";
  return uri;
}

namespace {

// The lines of an example, indented as a block.
std::string indented(std::string_view text) {
  // An empty text shows a fix that deletes the lines, where a blank block would explain nothing.
  if (text.empty()) return "    (the lines removed)\n";
  std::string out = "    ";
  // The indent is added after each line break, so two lines joined by one break both start four
  // blanks in. A text ending in a break would gain a line of blanks.
  for (char ch : text) {
    out += ch;
    if (ch == '\n') out += "    ";
  }
  return out + '\n';
}

}  // namespace

std::string codeHelp(Code c) {
  // The severity printed is the registry's default, whatever the settings of a mod say.
  const CodeInfo& i = info(c);
  std::string out;
  out.append(i.id).append(" (").append(severityName(i.severity));
  if (i.certainFix) out.append("; its fix is certain");
  out.append(")\n\n");
  out.append(i.en).append("\n").append(i.zh).append("\n\n");
  out.append(i.whyEn).append("\n").append(i.whyZh).append("\n\n");
  out.append("Example · 示例:\n").append(indented(i.example)).append("\n");
  out.append(i.fixEn).append("\n").append(i.fixZh).append("\n\n");
  out.append(indented(i.fixed)).append("\n");
  out.append(helpUri(c)).append("\n");
  return out;
}

}  // namespace unitpack::model
