// The commands that show a whole mod at a glance: table (the stat sheet of
// its units, model/table.h) and graph (its web of copyFrom and references,
// model/graph.h), thin printers of the model's results.
#pragma once

#include <iosfwd>
#include <string>

#include "cli/session.h"

namespace unitpack::cli {

struct TableArgs {
  std::string folder;
  std::string format = "csv";  // csv, json, md or html
};
int tableCommand(const CommonOptions& o, const TableArgs& a, std::ostream& out, std::ostream& err);

struct GraphArgs {
  std::string folder;
  std::string format = "dot";  // dot or svg
  std::string unit;            // only what this unit reads and what reads it
};
int graphCommand(const CommonOptions& o, const GraphArgs& a, std::ostream& out, std::ostream& err);

}  // namespace unitpack::cli
