// The editor commands of the command line: complete, details, translate and
// highlight, each a thin layer over the engine of the host layer.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "cli/session.h"

namespace unitpack::cli {

struct CompleteArgs {
  std::string position;  // FILE:LINE:COL
  bool invoked = false;
};
int completeCommand(const CommonOptions& o, const CompleteArgs& a, std::ostream& out, std::ostream& err);

int detailsCommand(const CommonOptions& o, std::string node, const std::string& key, std::ostream& out,
                   std::ostream& err);

struct TranslateArgs {
  std::string file;
  std::string to = "zh";  // zh, en or auto
  std::string lines;      // A or A-B, 1-based; empty for the whole file
  std::string output;     // -o OUT; "-" is standard output
  bool inPlace = false;
  bool force = false;  // replace a read-only or changed file, or one with other names
};
int translateCommand(const CommonOptions& o, const TranslateArgs& a, std::ostream& out, std::ostream& err);

int highlightCommand(const CommonOptions& o, const std::string& file, const std::string& theme, std::ostream& out,
                     std::ostream& err);

}  // namespace unitpack::cli
