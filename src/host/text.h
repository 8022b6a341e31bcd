// Small text utilities shared by the host and the front ends: where a text
// stops being UTF-8, counted in lines and columns as the game counts them;
// names compared without letter case.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace unitpack::host {

// A place in a text.
struct TextPosition {
  int line;    // 1-based; a line ends at LF, CR or CRLF
  int column;  // 1-based, in code points
};

// Checks UTF-8 text that arrives in pieces, so that a reader can stop at the
// first bad byte instead of reading everything first.
class Utf8Scanner {
 public:
  // Checks `text` from where the previous call stopped (`text` holds all the
  // bytes so far). A sequence cut off at the end waits for more bytes unless
  // `final`. Returns the position of the first byte that is not UTF-8.
  std::optional<TextPosition> scan(std::string_view text, bool final);

 private:
  size_t checked_ = 0;  // bytes known to be whole valid sequences
};

// The position of the first byte that is not valid UTF-8, or nullopt.
std::optional<TextPosition> firstInvalidUtf8(std::string_view text);
// The number of bytes at the start of `text` that are whole UTF-8 sequences.
size_t validUtf8Prefix(std::string_view text);
// The text with each byte that starts no whole UTF-8 sequence replaced by U+FFFD.
std::string withValidUtf8(std::string_view text);

// The text of a unit file named by the user, read by the host's bounded reader
// (host/files.h: regular files only, at most 64 MiB, UTF-8); nullopt with a
// one-line message in `error`. The same as readUserText.
std::optional<std::string> readUserFile(const std::string& path, std::string& error);

// The code point that starts at text[i], moving i past it. A byte that starts
// no whole sequence stands for itself, so every byte is read exactly once.
char32_t nextCodePoint(std::string_view text, size_t& i);

// The text with its ASCII letters in lower case and every other byte as it
// is: how names are compared where the game ignores letter case.
std::string asciiLower(std::string_view text);
// True when the texts are the same but for the letter case of ASCII letters.
bool equalLetterCaseAside(std::string_view a, std::string_view b);

}  // namespace unitpack::host
