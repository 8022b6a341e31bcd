// 翻译/value翻译/布尔值类型: true and false become 真 and 假 on the lines of every
// key whose value completion is the boolean one, in block order.
#include "package/package.h"
#include "package/vocabulary.h"

namespace unitpack::package {

host::ValueTranslationEntry buildBooleanValues() {
  host::ValueTranslationEntry entry;
  for (const NodeVocabulary* v : vocabulariesInBlockOrder()) {
    for (const auto& row : v->rows) {
      if (row.value.kind == ValueKind::Bool) entry.keys.emplace_back(row.detailsKey());
    }
  }
  entry.pairs = {"true:真", "false:假"};
  return entry;
}

void runBooleanValues(host::Host& host) {
  auto entry = buildBooleanValues();
  host.registry().valueTranslation(std::move(entry.keys), std::move(entry.pairs), entry.keyRegex, entry.valueRegex);
}

}  // namespace unitpack::package
