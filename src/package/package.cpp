// The entry module `main` and the package's module table.
#include "package/package.h"

namespace unitpack::package {

namespace {

using host::Args;
using host::Host;
using host::Value;

std::vector<std::string> buildLoadList() {
  std::vector<std::string> list;
  for (const char* node : {"action", "ai", "animation", "attachment", "attack", "canBuild", "decal", "core",
                           "effect", "global_resource", "graphics", "legorarm", "movement", "placementRule",
                           "projectile", "resource", "turret"}) {
    list.push_back(std::string("节点/") + node + "/" + node);
  }
  for (const char* path : {"节点/语言", "翻译/key翻译", "翻译/value翻译/布尔值类型", "全局/if", "全局/not", "全局/self",
                           "全局/模板", "全局/节点", "全局/shared", "全局/代码参数/参数", "其他/代码高亮",
                           "对话框/公告"}) {
    list.emplace_back(path);
  }
  return list;
}

void runMain(Host& host) {
  auto& prefs = host.sharedPreferences();
  host.globals().setObject("data", &prefs);
  if (!prefs.edit().putInt(kStampKey, kStampValue).commit()) {
    host.log("the package version stamp was not stored: " + prefs.lastError());
  }
  for (const auto& path : loadList()) host.runModule(path);

  auto& g = host.globals();
  g.define("tips", 0, [&host](const Args&) -> Value {
    host.diaLogs("使用方法", host.readZipFile("其他/使用方法.txt").value_or("")).setButton3("关闭").show();
    return nullptr;
  });
  g.define("reset", 0, [&host](const Args&) -> Value {
    host.diaLogs("建议", "配置包已重启，数据发送改变，部分功能未及时更新，建议返回重新打开文件后生效").show();
    return nullptr;
  });
  g.define("diagnosis", 0, [&host](const Args&) -> Value {
    host.runModule("其他/诊断");
    return nullptr;
  });
}

}  // namespace

const std::vector<std::string>& loadList() {
  static const std::vector<std::string> list = buildLoadList();
  return list;
}

void install(Host& host) {
  host.addModule("main", runMain);
  installNodeModules(host);
  installLanguage(host);
  installValueTranslation(host);
  installNodeList(host);
  installValueCompletions(host);
  installHighlight(host);
  installDiagnosis(host);
  installKeyTranslation(host);
  installLogic(host);
  installTemplate(host);
  installShared(host);
  installMovementTypes(host);
  installNotice(host);
}

void load(Host& host) { host.runModule("main"); }

}  // namespace unitpack::package
