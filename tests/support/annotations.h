// Test support: positions marked inside a test's text instead of counted, in
// the manner of clangd's Annotations.
//
//   Annotations a("[core]\nisBio:^\n$name^maxHp: [[10]]\n");
//   a.code()          the text without the marks
//   a.point()         the one unnamed point ^
//   a.point("name")   the point written $name^
//   a.range()         the one unnamed range [[...]]; $name[[...]] names one
//
// A point stands before the character that follows the mark. Each position
// knows its 0-based line and its column counted in bytes, in code points (the
// engine's columns) and in UTF-16 units (the language server's), so a test
// never counts them by hand. A text that needs a literal ^, $ or [[ cannot be
// annotated; a mark left unmatched throws std::invalid_argument.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace unitpack::testing {

struct TextPosition {
  int line = 0;       // 0-based
  size_t byte = 0;    // in the line
  size_t column = 0;  // code points before it in the line
  size_t utf16 = 0;   // UTF-16 units before it in the line
  size_t offset = 0;  // bytes before it in the whole text
};

struct TextRange {
  TextPosition begin, end;
};

class Annotations {
 public:
  explicit Annotations(std::string_view marked);

  const std::string& code() const { return code_; }
  // The one point (range) with that name, "" for the unnamed; throws
  // std::invalid_argument when there is not exactly one.
  TextPosition point(const std::string& name = "") const;
  TextRange range(const std::string& name = "") const;
  // Every point with that name, in text order.
  std::vector<TextPosition> points(const std::string& name = "") const;

 private:
  TextPosition positionAt(size_t offset) const;
  std::string code_;
  std::multimap<std::string, size_t> points_;
  std::multimap<std::string, std::pair<size_t, size_t>> ranges_;
};

}  // namespace unitpack::testing
