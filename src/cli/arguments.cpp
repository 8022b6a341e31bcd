/*
 * Builds a CLI11 validator that refuses an empty path; an empty result means the value passes.
 */
#include "cli/arguments.h"

namespace unitpack::cli {

CLI::Validator pathArgument(const std::string& what) {
  return CLI::Validator(
      [what](const std::string& value) {
        return value.empty() ? "an empty path names no file; give the path of " + what : std::string();
      },
      "PATH");
}

}  // namespace unitpack::cli
