// 其他/代码高亮: one highlight group for NONE, the path roots and the movement
// types, in English and Chinese. Hosts above version 52 take a style and a
// colour per theme; older ones a single colour.
#include "package/package.h"

namespace unitpack::package {

namespace {

using host::Args;
using host::Host;
using host::Value;

const std::vector<std::vector<std::string>>& wordLists() {
  static const std::vector<std::vector<std::string>> lists = {
      {"NONE", "无"},
      {"ROOT", "CUSTOM", "SHARED"},
      {"根目录", "自定义", "共享"},
      {"LAND", "BUILDING", "AIR", "WATER", "HOVER", "OVER_CLIFF", "OVER_CLIFF_WATER"},
      {"陆地", "建筑", "空中", "水面", "两栖", "跨悬崖", "跨水和悬崖"},
  };
  return lists;
}

}  // namespace

void runHighlight(Host& host) {
  auto& g = host.globals();
  auto& reg = host.registry();
  g.define("new", 0, [&reg](const Args&) -> Value {
    auto group = reg.codeHighlight(true, false, false, false);
    group.setDarkTheme("#0ADFE4", "0").setLightTheme("#259939", "0");
    for (const auto& words : wordLists()) group.add(words);
    return nullptr;
  });
  g.define("old", 0, [&reg](const Args&) -> Value {
    auto group = reg.codeHighlight(std::string("#239382"), std::string("0"), true, false);
    for (const auto& words : wordLists()) group.add(words);
    return nullptr;
  });
  g.call(host.getAppVersion() > 52 ? "new" : "old");
}

}  // namespace unitpack::package
