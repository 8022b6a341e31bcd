// The package's modules, one row each, as Lua's linit.c lists its libraries.
//
// Adding a node takes its vocabulary file (vocabulary/<node>.toml) and one row
// of kNodes; adding a module takes its run function (declared in package.h)
// and one row of kModules.
#include "package/modules.h"

#include <algorithm>
#include <stdexcept>

#include "package/package.h"

namespace unitpack::package {

namespace {

// The nodes in load order, which is the game's folder order as the package
// has always run it: alphabetical, except that decal runs before core. The
// value-completion blocks are alphabetical (core before decal); the key
// translation table starts with decal and goes on alphabetically. A rank is
// the node's place, from 1, in that order.
struct NodeRow {
  std::string_view name;
  int block;        // place among the value-completion blocks
  int translation;  // place among the key translation groups
};
// clang-format off
constexpr NodeRow kNodes[] = {
    // name            block  translation
    {"action",            1,    2},
    {"ai",                2,    3},
    {"animation",         3,    4},
    {"attachment",        4,    5},
    {"attack",            5,    6},
    {"canBuild",          6,    7},
    {"decal",             8,    1},
    {"core",              7,    8},
    {"effect",            9,    9},
    {"global_resource",  10,   10},
    {"graphics",         11,   11},
    {"legorarm",         12,   12},
    {"movement",         13,   13},
    {"placementRule",    14,   14},
    {"projectile",       15,   15},
    {"resource",         16,   16},
    {"turret",           17,   17},
};
// clang-format on

// The package-wide modules, by archive path (in Chinese, as the package
// writes them). Those in the load list stand in their load order, after the
// node modules.
// A module's `registers` is the one part of the registry it adds to (see
// host::RegistryParts); kAnything runs whatever the front end reads.
enum class Registers { kAnything, kCompletion, kTranslation, kHighlighting };
struct ModuleRow {
  const char* path;
  void (*run)(host::Host&);
  bool inLoadList;
  Registers registers;
};
constexpr ModuleRow kModules[] = {
    {"main", runMain, false, Registers::kAnything},  // the entry module, run by load()
    {"节点/语言", runLanguage, true, Registers::kCompletion},
    {"翻译/key翻译", runKeyTranslation, true, Registers::kTranslation},
    {"翻译/value翻译/布尔值类型", runBooleanValues, true, Registers::kTranslation},
    {"全局/if", runIf, true, Registers::kCompletion},
    {"全局/not", runNot, true, Registers::kCompletion},
    {"全局/self", runSelf, true, Registers::kCompletion},
    {"全局/模板", runTemplate, true, Registers::kCompletion},
    {"全局/节点", runNodeList, true, Registers::kCompletion},
    {"全局/shared", runShared, true, Registers::kCompletion},
    {"全局/代码参数/参数", runValueCompletions, true, Registers::kCompletion},
    {"其他/代码高亮", runHighlight, true, Registers::kHighlighting},
    {"对话框/公告", runPackageNotice, true, Registers::kAnything},     // the notice is no registration
    {"其他/诊断", runDiagnosis, false, Registers::kAnything},          // run by the package function diagnosis
    {"全局/移动方式", runMovementTypes, false, Registers::kAnything},  // in the archive, never run
};

const NodeVocabulary& vocabularyOf(std::string_view node) {
  const NodeVocabulary* v = findVocabulary(node);
  if (!v) throw std::logic_error("the node table names " + std::string(node) + ", which has no vocabulary file");
  return *v;
}

std::vector<std::string> buildLoadList() {
  std::vector<std::string> list;
  for (std::string_view node : nodeNames(NodeOrder::Load)) list.push_back(nodeModulePath(node));
  for (const auto& m : kModules) {
    if (m.inLoadList) list.emplace_back(m.path);
  }
  return list;
}

std::vector<const NodeVocabulary*> vocabulariesIn(NodeOrder order) {
  std::vector<const NodeVocabulary*> out;
  for (std::string_view node : nodeNames(order)) out.push_back(&vocabularyOf(node));
  return out;
}

}  // namespace

std::vector<std::string_view> nodeNames(NodeOrder order) {
  std::vector<const NodeRow*> rows;
  for (const auto& row : kNodes) rows.push_back(&row);
  auto rank = [order](const NodeRow* row) { return order == NodeOrder::Block ? row->block : row->translation; };
  if (order != NodeOrder::Load) {
    std::stable_sort(rows.begin(), rows.end(), [&](const auto* a, const auto* b) { return rank(a) < rank(b); });
  }
  std::vector<std::string_view> names;
  for (const auto* row : rows) names.push_back(row->name);
  return names;
}

std::string nodeModulePath(std::string_view node) { return "节点/" + std::string(node) + "/" + std::string(node); }

std::string detailsModulePath(std::string_view node) { return "节点/" + std::string(node) + "/详情"; }

const std::vector<std::string>& loadList() {
  static const std::vector<std::string> list = buildLoadList();
  return list;
}

std::span<const NodeVocabulary* const> vocabulariesInLoadOrder() {
  static const std::vector<const NodeVocabulary*> order = vocabulariesIn(NodeOrder::Load);
  return order;
}

std::span<const NodeVocabulary* const> vocabulariesInBlockOrder() {
  static const std::vector<const NodeVocabulary*> order = vocabulariesIn(NodeOrder::Block);
  return order;
}

bool registersWhatIsRead(std::string_view path, const host::RegistryParts& reads) {
  for (const auto& m : kModules) {
    if (m.path != path) continue;
    switch (m.registers) {
      case Registers::kAnything: return true;
      case Registers::kCompletion: return reads.completion;
      case Registers::kTranslation: return reads.translation;
      case Registers::kHighlighting: return reads.highlighting;
    }
  }
  return true;  // a node module
}

void install(host::Host& host) {
  for (const auto& m : kModules) host.addModule(m.path, m.run);
  for (const NodeVocabulary* v : vocabulariesInLoadOrder()) {
    host.addModule(nodeModulePath(v->name), [v](host::Host& h) { runNodeModule(h, *v); });
    host.addModule(detailsModulePath(v->name), [v](host::Host& h) { runDetailsModule(h, *v); });
  }
}

}  // namespace unitpack::package
