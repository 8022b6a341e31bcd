// 其他/诊断: a completeness check of the open unit file. Reports the missing
// indispensable sections and keys in one dialog, or a toast when none is
// missing; says nothing when the file does not parse.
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

namespace {

void runDiagnosis(host::Host& host) {
  auto ini = host.iniArray(host.editor().getText());
  if (!ini) return;
  std::string report;
  for (const auto& rule : diagnosisRules()) {
    if (!ini->contains(rule.section)) {
      report += "\n缺少 " + rule.section + " 节点";
      continue;
    }
    for (const auto& key : rule.keys) {
      if (!ini->contains(rule.section, key)) report += std::string("\n") + rule.section + " 节点缺少 " + key + " 参数";
    }
  }
  if (report.empty()) {
    host.toast("没有问题");
  } else {
    host.diaLogs("文件报错", report).show();
  }
}

}  // namespace

void installDiagnosis(host::Host& host) { host.addModule("其他/诊断", runDiagnosis); }

}  // namespace unitpack::package
