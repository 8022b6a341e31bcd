// Where a line ends, as the game reads unit files and as the language server
// protocol counts lines: at LF, at CR, or at CRLF (one line end). Header-only,
// so that the engine, the host's INI reader and the front ends share one rule.
#pragma once

#include <cstddef>
#include <string_view>

namespace unitpack::host {

struct LineEnd {
  size_t at;                                   // where the line end begins; the text's size when the line has none
  size_t length;                               // 1 (LF or CR), 2 (CRLF), 0 at the end of the text
  size_t next() const { return at + length; }  // where the next line starts
};

// The end of the line that starts at `start`.
inline LineEnd findLineEnd(std::string_view text, size_t start) {
  for (size_t i = start; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\n') return {i, 1};
    if (c == '\r') return {i, i + 1 < text.size() && text[i + 1] == '\n' ? size_t{2} : size_t{1}};
  }
  return {text.size(), 0};
}

// The number of lines of a text: one more than its line ends.
inline int countLines(std::string_view text) {
  int lines = 1;
  for (size_t start = 0;;) {
    LineEnd e = findLineEnd(text, start);
    if (e.length == 0) return lines;
    ++lines;
    start = e.next();
  }
}

// The text without a leading UTF-8 byte order mark, which is no character of its first line.
inline std::string_view withoutBom(std::string_view text) {
  return text.substr(0, 3) == "\xEF\xBB\xBF" ? text.substr(3) : text;
}

}  // namespace unitpack::host
