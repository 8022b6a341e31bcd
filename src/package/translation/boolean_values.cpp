// 翻译/value翻译/布尔值类型: true and false become 真 and 假 on the lines of every
// key whose value completion is the boolean one, in block order.
#include "package/package.h"
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {}  // namespace

void runBooleanValues(host::Host& host) {
  std::vector<std::string> keys;
  for (const NodeVocabulary* v : vocabulariesInBlockOrder()) {
    for (const auto& row : v->rows) {
      if (row.value.kind == ValueKind::Bool) keys.emplace_back(row.detailsKey());
    }
  }
  host.registry().valueTranslation(std::move(keys), {"true:真", "false:假"}, false, false);
}

}  // namespace unitpack::package
