// One unit or template file as the game reads it, parsed section by section.
//
// The parser is tolerant: it never fails. Every header and key line is kept
// with its position, repeats included, so the checks can say exactly where a
// file goes wrong. It accepts LF, CRLF and lone CR line ends, a UTF-8 BOM,
// blanks anywhere around headers, keys and separators, `#` comments, and
// values in triple quotes that run over several lines (joined without their
// line breaks, as the game joins them). Lines it cannot read as a header, a
// key, a comment or a blank are kept as oddities.
//
// The file's text is held once; lines are offsets into it, and keys and
// values are views into it (or into the file's own store for the few that
// are made: a value joined from several lines, the English form of a Chinese
// key). A parse given the file's previous parse reuses every section whose
// bytes did not change — only the sections an edit touches are read again,
// and the ones after it are moved to their new lines — so an editor's
// keystroke costs about the edit, not the file.
//
// Positions: lines are 0-based, columns are byte offsets into the line's text
// (the BOM is not part of line 0's text). Front ends convert to code points
// or UTF-16 at their edge.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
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

enum class Separator : uint8_t {
  Colon,           // key: value, the game's form
  Equals,          // key=value: the game does not read the key
  FullWidthColon,  // key：value: the game does not read the key
};

struct KeyLine {
  std::string_view key;    // as written, blanks trimmed (a Chinese key: its English form)
  std::string_view value;  // blanks trimmed; a triple-quoted block joined, quotes removed
  Span keySpan, valueSpan;
  int lastLine = 0;  // the line that closes a triple-quoted value, else the key's line
  Separator separator = Separator::Colon;
  bool tripleQuoted = false;
  bool unterminated = false;  // a triple quote that never closes: the value runs to the end of the file
};

struct Section {
  // Between the brackets, blanks trimmed ("core", "turret_main"): a view of
  // the text, or of the file's store for a Chinese one's English form.
  std::string_view name;
  Span nameSpan;  // the name inside the brackets
  int headerLine = 0;
  int lastLine = 0;  // last line before the next header (or the file's end)
  std::vector<KeyLine> keys;
  bool directives = false;  // it holds @ keys (@define, @copyFromSection…)
  // What the checks worked out from this section alone (checks.cpp), kept
  // with its parse: a section carried over unchanged to the file's next parse
  // keeps it, moved by the lines the section moved.
  mutable std::shared_ptr<struct SectionMemo> memo;
};

// A line that is neither a header, a key line, a comment nor blank.
struct Oddity {
  enum class Kind : uint8_t {
    NoSeparator,     // no colon at all
    UnclosedHeader,  // "[core" without its ]
    UnopenedHeader,  // "core]" without its [: read as part of the section before
    MergeMarker,     // <<<<<<<, =======, >>>>>>> left by a merge
  };
  Kind kind;
  Span span;  // the line's text without surrounding blanks
};

// The English form of a Chinese header (with its brackets) or key; nullopt
// to keep it as written.
using EnglishName = std::function<std::optional<std::string>(std::string_view name, bool header)>;

// The lengths of the common beginning and end of a file's previous text and
// its new one (not overlapping), when the caller knows them: an editor's
// edits say where they fell, so the two texts need not be compared.
struct CommonEnds {
  size_t prefix, suffix;
};

class SourceFile {
 public:
  bool bom = false;
  std::vector<KeyLine> preamble;  // key lines before the first header
  std::vector<Section> sections;  // in the order written, repeats kept
  std::vector<Oddity> oddities;   // in line order

  SourceFile();
  int lineCount() const { return static_cast<int>(lineStarts_.size()); }
  // Line i's text without its line end (nothing for a line past the end).
  std::string_view line(int i) const;
  // The whole text as read, BOM included.
  std::string_view text() const { return store_->text; }
  // The first section with that name, or nullptr.
  const Section* find(std::string_view name) const;
  // The section whose lines hold `line` (header to lastLine), or nullptr.
  const Section* sectionAt(int line) const;
  // How many sections the last parse read again (the others were carried over).
  size_t sectionsRead() const { return sectionsRead_; }
  // The place in the previous parse's sections of a section carried over from
  // it, and the header line it stood on there; -1 for a section read anew.
  int carriedFrom(size_t section) const { return section < carried_.size() ? carried_[section].from : -1; }
  int carriedLine(size_t section) const { return section < carried_.size() ? carried_[section].line : 0; }

 private:
  struct Store {
    std::string text;
    std::deque<std::string> made;  // joined values and English names the views point into
  };
  std::shared_ptr<Store> store_;
  std::vector<uint32_t> lineStarts_;  // byte offset of each line in the text
  size_t sectionsRead_ = 0;
  struct Carried {
    int from = -1, line = 0;
  };
  std::vector<Carried> carried_;  // beside `sections`, when any was carried over
  friend class Parser;
  friend SourceFile parseSource(std::string text, SourceFile* previous, const EnglishName& english,
                                const CommonEnds* known);
};

// Parses a file's text. Given the file's previous parse, the sections whose
// bytes are unchanged are carried over (taken from `previous`, which is left
// without them) instead of read again; `known` spares comparing the texts.
SourceFile parseSource(std::string text, SourceFile* previous = nullptr, const EnglishName& english = {},
                       const CommonEnds* known = nullptr);

// The number of code points in the first `bytes` bytes of `text` (1 per
// malformed byte).
int codePoints(std::string_view text, int bytes);
// The number of UTF-16 code units in the first `bytes` bytes of `text`.
int utf16Units(std::string_view text, int bytes);

std::string_view trim(std::string_view s);

// Messages join texts with the source's views ("the key " + k.key), as the
// standard library does from C++26 on.
inline std::string operator+(std::string a, std::string_view b) { return a.append(b); }
inline std::string operator+(std::string_view a, const std::string& b) { return std::string(a).append(b); }
inline std::string operator+(const char* a, std::string_view b) { return std::string(a).append(b); }
inline std::string operator+(std::string_view a, const char* b) { return std::string(a).append(b); }

}  // namespace unitpack::model
