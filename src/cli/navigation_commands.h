// The navigation commands of the command line: definition, references,
// symbols and rename, thin layers over the mod model's navigation
// (model/navigation.h), the same results the language server gives. They
// print one compiler-style line a place (`file:line:col: …`, 1-based, columns
// in characters) or, with --json, one JSON value, and exit 0 when they find
// something, 1 when they find nothing, 2 for bad input.
#pragma once

#include <iosfwd>
#include <string>

#include "cli/session.h"

namespace unitpack::cli {

struct NavigationArgs {
  std::string position;  // FILE:LINE:COL
  std::string root;      // the mod root (default: found from the file)
};
int definitionCommand(const CommonOptions& o, const NavigationArgs& a, std::ostream& out, std::ostream& err);
int referencesCommand(const CommonOptions& o, const NavigationArgs& a, std::ostream& out, std::ostream& err);

struct SymbolsArgs {
  std::string path;   // a folder or a file of the mod
  std::string query;  // part of the name, any letter case ("" for every one)
  std::string root;
};
int symbolsCommand(const CommonOptions& o, const SymbolsArgs& a, std::ostream& out, std::ostream& err);

struct RenameArgs {
  NavigationArgs at;
  std::string newName;
  bool apply = false;  // write the files; else only show the edits
  bool force = false;  // write a read-only file, or one with other names (hard links)
};
int renameCommand(const CommonOptions& o, const RenameArgs& a, std::ostream& out, std::ostream& err);

}  // namespace unitpack::cli
