// Test support: a program run as a user runs it, in a process of its own,
// with its output on pipes or on a terminal (a pseudo-terminal), so that what
// depends on where the output goes (colour, progress lines) is seen as a user
// sees it.
#pragma once

#include <string>
#include <vector>

namespace unitpack::testing {

struct ProgramResult {
  int code = -1;
  std::string out, err;  // on a terminal, both in `out` (line ends as written, without the terminal's CR)
};

struct ProgramRun {
  std::vector<std::string> args;
  std::vector<std::string> env;  // NAME=VALUE sets, NAME alone unsets; the rest is this process's environment
  bool terminal = false;         // standard output and error on one terminal, else each on a pipe
  std::string workingFolder;     // empty: this process's
  std::string input;             // standard input, on a pipe (up to 64 KiB), when not on a terminal
};

// Runs the program at `path`; the exit code is -1 when it did not exit.
ProgramResult runProgram(const std::string& path, const ProgramRun& run);

// The `unitpack` executable the build made.
inline ProgramResult runUnitpack(const ProgramRun& run) { return runProgram(UNITPACK_BIN, run); }

}  // namespace unitpack::testing
