// The package's module table (modules.cpp), as Lua's linit.c lists its
// libraries: every archive path with the function that runs it, and the node
// table, which names the 17 nodes once with their place in each of the three
// orders the package observes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "package/vocabulary.h"

namespace unitpack::package {

// The orders in which the package walks its nodes:
//   Load         the node modules of the load list (decal before core);
//   Block        the blocks of the value-completion module 全局/代码参数/参数;
//   Translation  the node groups of the key translation table 翻译/key翻译.
enum class NodeOrder { Load, Block, Translation };

// The 17 node names in one of the orders.
std::vector<std::string_view> nodeNames(NodeOrder order);

// The archive paths of a node's module and details module.
std::string nodeModulePath(std::string_view node);     // 节点/<node>/<node>
std::string detailsModulePath(std::string_view node);  // 节点/<node>/详情

// The modules the entry module runs, in order: the node modules, then the
// package-wide ones of the module table that are in the load list.
const std::vector<std::string>& loadList();

// Whether the module at `path` registers anything of what the front end reads
// (`reads`); the node modules always run, since every front end reads the nodes.
bool registersWhatIsRead(std::string_view path, const host::RegistryParts& reads);

}  // namespace unitpack::package
