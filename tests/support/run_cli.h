// Test support: the command line run in-process, its output captured.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/app.h"

namespace unitpack::testing {

struct CliResult {
  int code;
  std::string out, err;
};

// Runs `unitpack` with these arguments (without the program name).
inline CliResult runCli(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"unitpack"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  std::ostringstream out, err;
  int code = cli::run(static_cast<int>(argv.size()), argv.data(), out, err);
  return {code, out.str(), err.str()};
}

}  // namespace unitpack::testing
