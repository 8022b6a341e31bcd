// Small text utilities shared by the host and the front ends.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace unitpack::host {

// Where a text stops being valid UTF-8.
struct TextPosition {
  int line;    // 1-based
  int column;  // 1-based, in code points
};

// The position of the first byte that is not valid UTF-8, or nullopt.
std::optional<TextPosition> firstInvalidUtf8(std::string_view text);

// Reads a whole file given on the command line. On failure returns nullopt
// and sets `error` to one line naming the file and what is wrong with it
// (missing, a directory, unreadable, not UTF-8 with file:line:column).
std::optional<std::string> readUserFile(const std::string& path, std::string& error);

}  // namespace unitpack::host
