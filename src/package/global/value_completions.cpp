// 全局/代码参数/参数: the value completions of every node, one block a node.
//
// The module defines its six helpers as globals, then works through the node
// vocabularies in block order, calling one helper per row. Its node name is a
// module-local value that the helpers keep reading after the load; the global
// nodeName of the node modules is not touched.
#include <memory>

#include "package/package.h"
#include "package/records.h"
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

using host::Args;
using host::Host;
using host::Value;

std::string arg(const Args& a, size_t i) { return a.at(i).get<std::string>(); }

void defineHelpers(Host& host, const std::shared_ptr<std::string>& nodeName) {
  auto& g = host.globals();
  auto& reg = host.registry();
  g.define("nodek", 1, [&reg, nodeName](const Args& a) -> Value {
    reg.nodeKeyWord(*nodeName, "^ *" + arg(a, 0) + " *:.*").add(" ");
    return nullptr;
  });
  g.define("boolKW", 1, [&reg, &g](const Args& a) -> Value {
    reg.globalKeyWord(arg(a, 0) + ":", true)
        .add(std::vector<host::Entry>{valueRecord("真", "true", "true", "布尔值"),
                                      valueRecord("假", "false", "false", "布尔值")});
    g.call("nodek", {a.at(0)});
    return nullptr;
  });
  g.define("tipKW", 2, [&reg, &g](const Args& a) -> Value {
    reg.globalKeyWord(arg(a, 0) + ":", true).add(valueRecord("参数", "", arg(a, 1), "提示"));
    g.call("nodek", {a.at(0)});
    return nullptr;
  });
  g.define("valueKW", 3, [&reg, &g](const Args& a) -> Value {
    reg.globalKeyWord(arg(a, 0) + ":", true).add(valueRecord("参数", "${1:" + arg(a, 2) + "}", arg(a, 1), "提示"));
    g.call("nodek", {a.at(0)});
    return nullptr;
  });
  g.define("listKW", 2, [&reg, &g](const Args& a) -> Value {
    std::vector<host::Entry> records;
    for (const auto& r : a.at(1)) records.emplace_back(r.get<std::string>());
    reg.globalKeyWord(arg(a, 0) + ":", true).add(records);
    g.call("nodek", {a.at(0)});
    return nullptr;
  });
  g.define("jsonk", 2, [](const Args& a) -> Value { return valueRecord(arg(a, 0), arg(a, 1), arg(a, 1), "值"); });
}

void runBlock(Host& host, const NodeVocabulary& vocabulary, std::string& nodeName) {
  auto& g = host.globals();
  nodeName = std::string(vocabulary.name);
  for (const auto& row : vocabulary.rows) {
    Value key = std::string(row.detailsKey());
    switch (row.value.kind) {
      case ValueKind::Bool: g.call("boolKW", {key}); break;
      case ValueKind::TypeHint: g.call("tipKW", {key, "值类型：" + std::string(row.edit)}); break;
      case ValueKind::Hint: g.call("tipKW", {key, std::string(row.value.hint)}); break;
      case ValueKind::List: {
        Value records = Value::array();
        for (const auto& v : row.value.values) {
          records.push_back(g.call("jsonk", {std::string(v.title), std::string(v.value)}));
        }
        g.call("listKW", {key, records});
        break;
      }
      case ValueKind::Elsewhere: break;
    }
  }
}

}  // namespace

void runValueCompletions(Host& host) {
  auto nodeName = std::make_shared<std::string>(" ");
  defineHelpers(host, nodeName);
  for (const NodeVocabulary* v : vocabulariesInBlockOrder()) runBlock(host, *v, *nodeName);
}

}  // namespace unitpack::package
