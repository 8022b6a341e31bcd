#include "model/checks.h"

#include "host/settings.h"
#include "host/text.h"

namespace unitpack::model {

void CheckSettings::read(const std::map<std::string, std::string>& flat, std::vector<std::string>& problems) {
  constexpr std::string_view kTable = "checks.";
  for (const auto& [key, value] : flat) {
    if (key.substr(0, kTable.size()) != kTable) continue;
    std::string code = key.substr(kTable.size());
    if (!codeNamed(code)) {
      problems.push_back("unknown check code " + code);
      continue;
    }
    if (value == "off") {
      overrides[code] = std::nullopt;
    } else if (auto s = severityNamed(value)) {
      overrides[code] = s;
    } else {
      problems.push_back("checks." + code + ": \"" + value + "\" is none of off, error, warning, note");
    }
  }
}

void CheckSettings::readFile(const fs::path& file, std::vector<std::string>& problems) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return;
  std::string error;
  auto text = host::readUserFile(file.string(), error);
  if (!text) {
    problems.push_back(error);
    return;
  }
  auto flat = host::parseFlatToml(*text, error);
  if (!flat) {
    problems.push_back(file.string() + ":" + error);
    return;
  }
  std::vector<std::string> found;
  read(*flat, found);
  for (auto& p : found) problems.push_back(file.string() + ": " + p);
}

std::optional<Severity> CheckSettings::apply(const Finding& f) const {
  auto it = overrides.find(codeId(f.code));
  if (it == overrides.end()) return f.severity;
  return it->second;
}

}  // namespace unitpack::model
