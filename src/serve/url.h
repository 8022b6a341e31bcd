// The request targets of the web server: the path and the query's parameters,
// percent-decoded by host/uri.h.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace unitpack::serve {

// A request target split at '?'.
struct Target {
  std::string path;                          // percent-decoded
  std::map<std::string, std::string> query;  // decoded names and values; the last of a repeated name wins
};

// nullopt when a percent escape is malformed or the path decodes to a NUL byte.
std::optional<Target> parseTarget(std::string_view target);

}  // namespace unitpack::serve
