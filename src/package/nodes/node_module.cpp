// The node modules 节点/<node>/<node> and their details modules 节点/<node>/详情,
// made from each node's vocabulary table.
#include "package/modules.h"
#include "package/package.h"
#include "package/records.h"
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

using host::Args;
using host::Host;
using host::Value;

std::string str(std::string_view s) { return std::string(s); }

std::vector<std::string> detailsLines(const KeyRow& row) {
  std::vector<std::string> lines = {
      detailsLine("英文", row.englishLine()),
      detailsLine("中文", row.title),
      detailsLine("提示", row.hint),
      detailsLine("编辑类型", row.edit),
  };
  for (const auto& extra : row.extra) lines.push_back(detailsLine(extra.label, extra.value));
  return lines;
}

}  // namespace

void runDetailsModule(Host& host, const NodeVocabulary& vocabulary) {
  auto& globals = host.globals();
  globals.set("nodeName", str(vocabulary.name));
  const std::string node = globals.getString("nodeName");
  for (const auto& row : vocabulary.rows) {
    host.registry().details(node, str(row.detailsKey()), detailsLines(row), row.regex);
  }
}

void runNodeModule(Host& host, const NodeVocabulary& vocabulary) {
  auto& globals = host.globals();
  globals.set("nodeName", str(vocabulary.name));
  for (const auto& header : vocabulary.headers) {
    host.registry().node(globals.getString("nodeName"), str(header.english), str(header.chinese));
  }
  if (host.reads().details) host.runModule(detailsModulePath(vocabulary.name));
  if (!host.reads().completion) return;
  // keyword reads nodeName at every call, as the host's global function does.
  globals.define("keyword", 2, [&globals](const Args& a) -> Value {
    return nodeKeywordRecord(a.at(0).get<std::string>(), a.at(1).get<std::string>(), globals.getString("nodeName"));
  });
  auto set = host.registry().nodeKeyWord(globals.getString("nodeName"), "\\s");
  for (const auto& row : vocabulary.rows) {
    if (row.offered) set.add(globals.call("keyword", {str(row.key), str(row.title)}).get<std::string>());
  }
}

}  // namespace unitpack::package
