// What the argument parser checks of the values it is given, beside CLI11's
// own checks: a failure is a usage error (exit 2) naming the argument.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace unitpack::cli {

// A path: an empty text names no file, and is refused. `what` says what the
// path should name ("a unit file").
CLI::Validator pathArgument(const std::string& what);

}  // namespace unitpack::cli
