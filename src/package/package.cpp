// The entry module `main`: the version stamp, the load list, the package functions.
#include "package/package.h"

#include "package/modules.h"

namespace unitpack::package {

namespace {

using host::Args;
using host::Host;
using host::Value;

}  // namespace

void runMain(Host& host) {
  auto& prefs = host.sharedPreferences();
  // Set before the load list runs, so that its modules can already find `data`.
  host.globals().setObject("data", &prefs);
  // A failed commit is only logged; loading goes on without the stored stamp.
  if (!prefs.edit().putInt(kStampKey, kStampValue).commit()) {
    host.log("the package version stamp was not stored: " + prefs.lastError());
  }
  for (const auto& path : loadList()) {
    // Paths that fail this test against the host's reads are skipped, the rest run in list order.
    if (registersWhatIsRead(path, host.reads())) host.runModule(path);
  }

  // Defined after the load list, so listed modules cannot count on these three while they run.
  auto& g = host.globals();
  g.define("tips", 0, [&host](const Args&) -> Value {
    // If the text cannot be read, the dialog still opens, with empty content.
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

void load(Host& host) { host.runModule("main"); }

}  // namespace unitpack::package
