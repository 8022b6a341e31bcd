// The `unitpack` command line: parses the arguments and runs one command.
#pragma once

#include <iosfwd>

namespace unitpack::cli {

// Runs the command line; returns the exit code (0 done, 1 no result, 2 bad input).
int run(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace unitpack::cli
