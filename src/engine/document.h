// A unit file as the editor engine sees it: its lines, with an index of the
// section headers so that the section of any line is found by a binary search.
//
// Lines keep their bytes; line ends (LF, CR or CRLF, as the game and the
// language server protocol read them) are remembered apart, so that a document
// can be written back byte for byte. Lines inside a value in triple
// quotes are marked, so that nothing reads them as keys or headers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace unitpack::engine {

class Document {
 public:
  enum class LineKind { Blank, Comment, Header, Key, Continuation, Other };

  struct Line {
    std::string text;  // without its line end
    std::string end;   // "\n", "\r\n", "\r" or "" for the last line
    LineKind kind = LineKind::Other;
    bool quotedAfter = false;  // a value in triple quotes is still open after this line
  };

  struct Header {
    int line;          // 0-based
    std::string text;  // trimmed header line, brackets included
  };

  explicit Document(std::string_view text);

  int lineCount() const { return static_cast<int>(lines_.size()); }
  const Line& line(int i) const { return lines_[static_cast<size_t>(i)]; }
  const std::vector<Header>& headers() const { return headers_; }
  // The header of the section that holds line i, or nullptr before the first header.
  const Header* sectionOf(int i) const;
  std::string text() const;  // the bytes again

  // Replaces one line's text (its line end stays, unless the text holds line
  // ends or leaves a CR before an LF).
  void setLine(int i, std::string text);
  // Replaces the text from byte `firstByte` of line `firstLine` up to byte
  // `lastByte` of line `lastLine` (offsets into the lines' texts, clamped to
  // them) by `text`, which may hold line ends. The last line's line end stays
  // after the new text.
  void replace(int firstLine, size_t firstByte, int lastLine, size_t lastByte, std::string_view text);
  bool hasBom() const { return bom_; }

 private:
  void index();
  // After lines [first, first + count) were replaced (`shift` lines more than
  // before), classifies them again, and the lines after them only as far as
  // an opened or closed triple quote changes their kinds; `quotedAfterOld` is
  // whether a quoted value was open after the replaced lines before.
  void reindex(int first, int count, int shift, bool quotedAfterOld);
  std::vector<Line> lines_;
  std::vector<Header> headers_;
  bool bom_ = false;
};

// Splits a key line "  key : value" into its parts (byte offsets into the line).
struct KeyLine {
  size_t keyBegin, keyEnd;      // the key without blanks
  size_t colon;                 // position of the colon
  size_t valueBegin, valueEnd;  // the value without surrounding blanks
};
std::optional<KeyLine> splitKeyLine(std::string_view line);

// The kind of one line; `inQuotes` carries an open triple-quoted value from
// line to line. For a key line, `parts` (when given) receives its split.
Document::LineKind classifyLine(std::string_view line, bool& inQuotes, KeyLine* parts = nullptr);

// The text with blanks (spaces and tabs) removed at both ends.
std::string_view trimBlanks(std::string_view s);

// Byte offset of code-point column `column` (0-based) in a UTF-8 line; nullopt past the end.
std::optional<size_t> byteOffsetOfColumn(std::string_view line, size_t column);
// Number of code points in a UTF-8 text.
size_t codePointCount(std::string_view s);

}  // namespace unitpack::engine
