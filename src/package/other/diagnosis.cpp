// 其他/诊断: a completeness check of the open unit file. Reports the missing
// indispensable sections and keys in one dialog, or a toast when none is
// missing; says nothing when the file does not parse.
#include "package/other/diagnosis.h"

#include "package/package.h"

namespace unitpack::package {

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
  auto ini = host.iniArray(host.editor().getText());
  if (!ini) return;
  const auto found = findMissing(*ini);
  if (found.empty()) {
    host.toast("没有问题");
  } else {
    host.diaLogs("文件报错", report(found)).show();
  }
}

std::vector<Missing> findMissing(const host::IniArray& ini) {
  std::vector<Missing> found;
  for (const auto& rule : diagnosisRules()) {
    if (!ini.contains(rule.section)) {
      found.push_back({rule.section, {}});
      continue;
    }
    for (const std::string& key : rule.keys) {
      if (!ini.contains(rule.section, key)) found.push_back({rule.section, key});
    }
  }
  return found;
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
