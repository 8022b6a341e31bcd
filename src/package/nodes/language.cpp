// 节点/语言: the language variants of five keys (description_en and the like),
// offered on lines that hold the bare key, in the languages the package offers
// (languages.h).
#include <string>
#include <vector>

#include "package/languages.h"
#include "package/package.h"

namespace unitpack::package {

namespace {

using host::Args;
using host::Host;
using host::Value;

// One entry per key: `node` and `rule` say where the proposals are registered. Both prefixes end
// in an underscore because a language's code or name is appended directly, so `text_` with code
// `en` gives `text_en`.
struct Variant {
  const char *node, *rule, *keyPrefix, *chinesePrefix;
};
constexpr Variant kVariants[] = {
    {"action", "description", "description_", "描述_"},
    {"canBuild", "isLockedMessage", "isLockedMessage_", "锁定文本_"},
    {"action", "showMessageToPlayer", "showMessageToPlayer_", "发送消息至玩家_"},
    {"action", "text", "text_", "文字_"},
    {"core", "displayDescription", "displayDescription_", "界面显示描述_"},
};

}  // namespace

void runLanguage(Host& host) {
  auto& g = host.globals();
  g.define("language", 2, [](const Args& a) -> Value {
    // The Chinese title comes first and becomes the tip, while the key is shown and, with a colon
    // added, inserted.
    const std::string title = a.at(0).get<std::string>(), text = a.at(1).get<std::string>();
    return host::JsonKeyWord().setTitle(text).setTip(title).setText(text + ":").toJson();
  });
  // Calls `language` by name, so that must be defined by the time this runs; `g` is held by
  // reference and must outlive the function.
  g.define("languageList", 2, [&g](const Args& a) -> Value {
    const std::string key = a.at(0).get<std::string>(), chinese = a.at(1).get<std::string>();
    Value list = Value::array();
    for (const auto& l : languages()) {
      // The arguments swap here: this function takes the key first, `language` the Chinese text.
      if (l.offered) list.push_back(g.call("language", {chinese + std::string(l.name), key + std::string(l.code)}));
    }
    return list;
  });
  for (const auto& v : kVariants) {
    Value list = g.call("languageList", {v.keyPrefix, v.chinesePrefix});
    // Every list element must convert to a string, since the registry is given a vector of
    // strings.
    host.registry().nodeKeyWord().add(v.node, v.rule, list.get<std::vector<std::string>>());
  }
}

}  // namespace unitpack::package
