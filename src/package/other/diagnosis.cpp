// 其他/诊断: a completeness check of the open unit file. Reports the missing
// indispensable sections and keys in one dialog, or a toast when none is
// missing; says nothing when the file does not parse.
#include "package/other/diagnosis.h"

#include <algorithm>
#include <set>
#include <utility>

#include "package/package.h"

namespace unitpack::package {

namespace {

// What is missing, given what the file holds: `has(section, key)`, an empty key asking for the section.
template <typename Has>
std::vector<Missing> missingBy(const Has& has) {
  std::vector<Missing> found;
  for (const auto& rule : diagnosisRules()) {
    if (!has(rule.section, std::string_view())) {
      found.push_back({rule.section, {}});
      continue;
    }
    for (const std::string& key : rule.keys) {
      if (!has(rule.section, key)) found.push_back({rule.section, key});
    }
  }
  return found;
}

// Notes the rules' sections and keys as a text is read.
class RuleNotes : public host::IniArray::Reader {
 public:
  void header(std::string_view header, int) override {
    const auto& rules = diagnosisRules();
    auto rule = std::find_if(rules.begin(), rules.end(), [&](const DiagnosisRule& r) { return r.section == header; });
    current_ = rule == rules.end() ? nullptr : &*rule;
    if (current_) held_.emplace(current_->section, "");
  }
  void key(std::string_view name, std::string_view, int) override {
    if (!current_) return;
    auto key = std::find(current_->keys.begin(), current_->keys.end(), name);
    if (key != current_->keys.end()) held_.emplace(current_->section, *key);
  }
  bool has(std::string_view section, std::string_view key) const {
    return held_.count({std::string(section), std::string(key)}) > 0;
  }

 private:
  const DiagnosisRule* current_ = nullptr;
  std::set<std::pair<std::string, std::string>> held_;  // (section, key), key "" for the section itself
};

}  // namespace

const std::vector<DiagnosisRule>& diagnosisRules() {
  static const std::vector<DiagnosisRule> table = {
      {"[core]", {"name", "price", "maxHp", "mass", "radius"}},
      {"[graphics]", {"image"}},
      {"[attack]", {"canAttack"}},
      {"[movement]", {"movementType"}},
  };
  return table;
}

void runDiagnosis(host::Host& host) {
  const auto found = findMissing(host.editor().getText());
  if (!found) return;
  if (found->empty()) {
    host.toast("没有问题");
  } else {
    host.diaLogs("文件报错", report(*found)).show();
  }
}

std::vector<Missing> findMissing(const host::IniArray& ini) {
  return missingBy([&](std::string_view section, std::string_view key) {
    return key.empty() ? ini.contains(section) : ini.contains(section, key);
  });
}

std::optional<std::vector<Missing>> findMissing(std::string_view text, host::IniArray::Failure* failure) {
  RuleNotes notes;
  if (!host::IniArray::read(text, notes, failure)) return std::nullopt;
  return missingBy([&](std::string_view section, std::string_view key) { return notes.has(section, key); });
}

std::string message(const Missing& missing) {
  const std::string section(missing.section);
  if (missing.isSection()) return "缺少 " + section + " 节点";
  return section + " 节点缺少 " + std::string(missing.key) + " 参数";
}

std::string report(const std::vector<Missing>& found) {
  std::string out;
  for (const auto& missing : found) out += "\n" + message(missing);
  return out;
}

}  // namespace unitpack::package
