// The web of a mod at a glance: its files and units as nodes, and as edges
// what each file reads when the game loads it (copyFrom, templates,
// all-units.template), the unit each file defines, and the units it names
// (canBuild, builtFrom and every other key that names a unit). A copyFrom
// file that is missing and a unit name the mod shows is missing (as the
// check's unknown-unit finds it: Mod::unitSurelyMissing) are dangling: their
// nodes and edges are marked.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/mod.h"

namespace unitpack::model {

struct GraphNode {
  enum class Kind { File, Unit } kind = Kind::File;
  std::string id;        // "file:units/tank.ini", "unit:tank" (a unit letter case aside)
  std::string label;     // the path relative to the mod root, the unit's name as first written
  bool missing = false;  // dangling: a file that is not there, a unit that nobody defines
  bool game = false;     // a file or unit of the game itself (CORE:…, the game's own units, or a name it may have)
  bool loaded = false;   // a file the game loads as a unit
};

struct GraphEdge {
  enum class Kind { CopyFrom, Template, AllUnits, Defines, Reference } kind = Kind::CopyFrom;
  size_t from = 0, to = 0;  // places in ModGraph::nodes
  std::string key;          // a reference's key as written, with its section: "[canBuild_1] name"
  bool dangling = false;    // it leads to a missing node
};
// "copyFrom", "template", "all-units.template", "defines", "reference".
const char* edgeKindName(GraphEdge::Kind k);

struct ModGraph {
  std::vector<GraphNode> nodes;  // files in path order, then the nodes they lead to as met
  std::vector<GraphEdge> edges;  // in the order of the files that make them, then as written
};

// The whole mod; with `unit`, only what concerns the unit of that name (letter
// case aside): the files that define it, what they read and what reads them,
// the units they name and the files that name it. nullopt when no file of the
// mod defines a unit of that name.
std::optional<ModGraph> modGraph(const Mod& mod, const std::string& unit = {});

// Graphviz's DOT: one statement a line, every node and edge with its kind
// (`kind="copyFrom"`), dangling ones red and dashed (`dangling="true"`).
std::string graphDot(const ModGraph& graph);
// The DOT drawn as SVG by Graphviz's dot; nullopt with `error` set when it cannot be.
std::optional<std::string> dotToSvg(const std::string& dot, std::string& error);

}  // namespace unitpack::model
