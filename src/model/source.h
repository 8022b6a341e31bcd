// One unit or template file as the game reads it, kept line by line.
//
// The parser is tolerant: it never fails. Every header and key line is kept
// with its position, repeats included, so the checks can say exactly where a
// file goes wrong. It accepts LF, CRLF and lone CR line ends, a UTF-8 BOM,
// blanks anywhere around headers, keys and separators, `#` comments, and
// values in triple quotes that run over several lines (joined without their
// line breaks, as the game joins them). Lines it cannot read as a header, a
// key, a comment or a blank are kept as oddities.
//
// Positions: lines are 0-based, columns are byte offsets into the line's text
// (the BOM is not part of line 0's text). Front ends convert to code points
// or UTF-16 at their edge.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace unitpack::model {

// A stretch of one line: [begin, end) in bytes.
struct Span {
  int line = 0;
  int begin = 0, end = 0;
  bool operator==(const Span&) const = default;
};

enum class Separator {
  Colon,           // key: value, the game's form
  Equals,          // key=value: the game does not read the key
  FullWidthColon,  // key：value: the game does not read the key
};

struct KeyLine {
  std::string key;    // as written, blanks trimmed
  std::string value;  // blanks trimmed; a triple-quoted block joined, quotes removed
  Span keySpan, valueSpan;
  int lastLine = 0;  // the line that closes a triple-quoted value, else the key's line
  Separator separator = Separator::Colon;
  bool tripleQuoted = false;
  bool unterminated = false;  // a triple quote that never closes: the value runs to the end of the file
};

struct Section {
  std::string name;  // between the brackets, blanks trimmed ("core", "turret_main")
  Span nameSpan;     // the name inside the brackets
  int headerLine = 0;
  int lastLine = 0;  // last line before the next header (or the file's end)
  std::vector<KeyLine> keys;
};

// A line that is neither a header, a key line, a comment nor blank.
struct Oddity {
  enum class Kind {
    NoSeparator,     // no colon at all
    UnclosedHeader,  // "[core" without its ]
    UnopenedHeader,  // "core]" without its [: read as part of the section before
    MergeMarker,     // <<<<<<<, =======, >>>>>>> left by a merge
  };
  Kind kind;
  Span span;  // the line's text without surrounding blanks
};

struct SourceFile {
  std::vector<std::string> lines;  // each line's text without its line end
  bool bom = false;
  std::vector<KeyLine> preamble;  // key lines before the first header
  std::vector<Section> sections;  // in the order written, repeats kept
  std::vector<Oddity> oddities;

  int lineCount() const { return static_cast<int>(lines.size()); }
  // The first section with that name, or nullptr.
  const Section* find(std::string_view name) const;
  // The section whose lines hold `line` (header to lastLine), or nullptr.
  const Section* sectionAt(int line) const;
};

SourceFile parseSource(std::string_view text);

// Splits text into lines at LF, CRLF or CR (a BOM stays in the first line).
std::vector<std::string> splitLines(std::string_view text);

// The number of code points in the first `bytes` bytes of `text` (1 per
// malformed byte).
int codePoints(std::string_view text, int bytes);
// The number of UTF-16 code units in the first `bytes` bytes of `text`.
int utf16Units(std::string_view text, int bytes);

std::string_view trim(std::string_view s);

}  // namespace unitpack::model
