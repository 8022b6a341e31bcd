// 节点/语言: the language variants of five keys (description_en and the like),
// offered on lines that hold the bare key; and the table of languages and
// variant keys that editors offer the other variants from.
#include "package/nodes/language.h"

#include <algorithm>

#include "package/package.h"

namespace unitpack::package {

namespace {

using host::Args;
using host::Host;
using host::Value;

// The package's own four first; then the codes real mods also write.
constexpr Language kLanguages[] = {
    {"zh", "中文", true},      {"en", "英文", true},    {"ru", "俄文", true},      {"ja", "日语", true},
    {"de", "德文", false},     {"fr", "法文", false},   {"es", "西班牙文", false}, {"pt", "葡萄牙文", false},
    {"it", "意大利文", false}, {"pl", "波兰文", false}, {"tr", "土耳其文", false}, {"uk", "乌克兰文", false},
    {"nl", "荷兰文", false},   {"ko", "韩文", false},
};

constexpr std::string_view kLangPlaceholder = "_{LANG}";

// KEY for KEY_{LANG}; "" for anything else, and for a family (canBuild_#_…_{LANG}).
std::string_view variantBase(std::string_view written) {
  if (written.size() <= kLangPlaceholder.size() || !written.ends_with(kLangPlaceholder)) return {};
  std::string_view base = written.substr(0, written.size() - kLangPlaceholder.size());
  return base.find_first_of("#{}.*") == std::string_view::npos ? base : std::string_view();
}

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
    const std::string title = a.at(0).get<std::string>(), text = a.at(1).get<std::string>();
    return host::JsonKeyWord().setTitle(text).setTip(title).setText(text + ":").toJson();
  });
  g.define("languageList", 2, [&g](const Args& a) -> Value {
    const std::string key = a.at(0).get<std::string>(), chinese = a.at(1).get<std::string>();
    Value list = Value::array();
    for (const auto& l : kLanguages) {
      if (l.offered) list.push_back(g.call("language", {chinese + std::string(l.name), key + std::string(l.code)}));
    }
    return list;
  });
  for (const auto& v : kVariants) {
    Value list = g.call("languageList", {v.keyPrefix, v.chinesePrefix});
    host.registry().nodeKeyWord().add(v.node, v.rule, list.get<std::vector<std::string>>());
  }
}

std::span<const Language> languages() { return kLanguages; }

const Language* findLanguage(std::string_view code) {
  for (const auto& l : kLanguages) {
    if (l.code == code) return &l;
  }
  return nullptr;
}

std::vector<const KeyRow*> languageVariantBases(std::string_view node) {
  std::vector<const KeyRow*> out;
  const NodeVocabulary* v = findVocabulary(node);
  if (!v) return out;
  auto add = [&](std::string_view base) {
    if (base.empty()) return;
    auto row =
        std::find_if(v->rows.begin(), v->rows.end(), [&](const KeyRow& r) { return r.key == base && r.offered; });
    if (row != v->rows.end() && std::find(out.begin(), out.end(), &*row) == out.end()) out.push_back(&*row);
  };
  for (const auto& r : v->rows) add(variantBase(r.englishLine()));
  for (const auto& k : v->alsoRead) add(variantBase(k.key));
  return out;
}

}  // namespace unitpack::package
