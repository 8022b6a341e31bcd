// The small parts of URLs the web server needs: percent-decoding of a query,
// the query's parameters, and file:// URIs of local paths.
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
// Percent-decodes; '+' stands for a space when `plusIsSpace` (query parts).
std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace);
// file:// URI of an absolute path, each byte outside the unreserved set and '/' escaped.
std::string fileUri(std::string_view absolutePath);

}  // namespace unitpack::serve
