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
// The file's text is held once; lines are offsets into it, section names
// views of it, and each key a small record relative to its section
// (key_list.h), read as
// views into the text (or into the section's own store for the few texts
// that are made: a value joined from several lines, the English form of a
// Chinese key; a Chinese header's English form is in the file's store). A
// parse given the file's previous parse reuses every section whose bytes did
// not change — only the sections an edit touches are read again, and the ones
// after it are moved to their new lines by changing their base alone — so an
// editor's keystroke costs about the edit, not the file.
//
// Positions: lines are 0-based, columns are byte offsets into the line's text
// (the BOM is not part of line 0's text). Front ends convert to code points
// or UTF-16 at their edge.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/key_list.h"

namespace unitpack::model {

class SourceFile;
// A header's name or a key line as written, whose English form is asked for
// (a file in the Chinese form, as translation leaves it, is read as its
// English form): a header or key with Chinese text, and every key of a
// section whose header is written in Chinese.
struct WrittenName {
  std::string_view name;  // a header's name between its brackets, or a key
  bool header = false;
  std::string_view value;       // a key's value (empty for a triple-quoted one, which stays as written)
  bool chineseSection = false;  // a key under a header written in Chinese
};
// Its English form; nullopt keeps the name or value as written.
struct EnglishForm {
  std::optional<std::string> name, value;
};
using EnglishName = std::function<EnglishForm(const WrittenName& written)>;

// The lengths of the common beginning and end of a file's previous text and
// its new one (not overlapping), when the caller knows them: an editor's
// edits say where they fell, so the two texts need not be compared.
struct CommonEnds {
  size_t prefix, suffix;
};

// What the checks keep of a section (section_checks.cpp), freed there.
struct SectionMemo;
struct SectionMemoDelete {
  void operator()(SectionMemo* memo) const;
};

struct Section {
  // Between the brackets, blanks trimmed ("core", "turret_main"): a view of
  // the text, or of the file's store for a Chinese one's English form.
  std::string_view name;
  int headerLine = 0;
  int lastLine = 0;  // last line before the next header (or the file's end)
  KeyList keys;
  // What the checks worked out from this section alone (section_checks.cpp), kept
  // with its parse: a section carried over unchanged to the file's next parse
  // keeps it, moved by the lines the section moved.
  mutable std::unique_ptr<SectionMemo, SectionMemoDelete> memo;
  // The name's columns inside the brackets, on the header line.
  int nameBegin = 0;
  unsigned nameEnd : 31 = 0;
  unsigned directives : 1 = 0;  // it holds @ keys (@define, @copyFromSection…)

  Span nameSpan() const { return {headerLine, nameBegin, static_cast<int>(nameEnd)}; }
};
// A file holds one per header, hundreds of thousands in a large one: each
// field is held once (the header line is the name's and the keys' line).
static_assert(sizeof(Section) <= 56, "a section stays small: a large file has hundreds of thousands");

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

// Where each line of a text starts, in about two bytes a line (a large file
// has millions of lines): a base for each run of 64 lines and each line's
// distance from it. A run that spans 64 KiB or more keeps its starts whole.
// Reading a start costs two look-ups, whatever the line.
class LineStarts {
 public:
  size_t size() const { return offsets_.size(); }
  size_t operator[](size_t i) const {
    uint64_t base = bases_[i / kRun];
    if (base & kWhole) return whole_[(base & ~kWhole) + i % kRun];
    return base + offsets_[i];
  }
  // The first line from `from` on that starts at or after byte `at`.
  size_t firstAtOrAfter(size_t from, size_t at) const;

  void reserve(size_t lines);
  // After every start before it.
  void push_back(size_t start) {
    if (size_t i = offsets_.size(); i % kRun != 0) {
      uint64_t base = bases_.back();
      if (!(base & kWhole) && start - base <= UINT16_MAX)
        return offsets_.push_back(static_cast<uint16_t>(start - base));
    }
    pushRare(start);
  }
  // The first `lines` starts of `other`.
  void assign(const LineStarts& other, size_t lines);
  // The starts of `other` from line `from` on, each `shift` bytes later.
  void appendShifted(const LineStarts& other, size_t from, long shift);

 private:
  static constexpr size_t kRun = 64;
  static constexpr uint64_t kWhole = uint64_t{1} << 63;  // the run's starts are at whole_[base & ~kWhole]
  void pushRare(size_t start);                           // a run's first line, or a start far from its run's
  std::vector<uint64_t> bases_;
  std::vector<uint16_t> offsets_;  // one per line (unused in a whole run)
  std::vector<uint64_t> whole_;
};

class SourceFile {
 public:
  bool bom = false;
  KeyList preamble;               // key lines before the first header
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
  // Held apart, so that the views of it stay where they are when the file moves.
  struct Store {
    std::string text;
    // The English names of Chinese headers, which section names view; only
    // a file that has them pays for them.
    std::unique_ptr<std::deque<std::string>> made;
    std::string_view keep(std::string_view name) {
      if (!made) made = std::make_unique<std::deque<std::string>>();
      return made->emplace_back(name);
    }
  };
  std::unique_ptr<Store> store_;
  LineStarts lineStarts_;  // byte offset of each line in the text
  size_t sectionsRead_ = 0;
  struct Carried {
    int from = -1, line = 0;
  };
  std::vector<Carried> carried_;  // beside `sections`, when any was carried over
  friend class Parser;
  friend SourceFile parseSource(std::string text, SourceFile* previous, const EnglishName& english,
                                const CommonEnds* known);
};

inline std::string_view SourceFile::line(int i) const {
  if (i < 0 || i >= lineCount()) return {};
  const std::string& t = store_->text;
  size_t begin = lineStarts_[static_cast<size_t>(i)];
  size_t end = i + 1 < lineCount() ? lineStarts_[static_cast<size_t>(i) + 1] : t.size();
  // Drop the line end: LF, CR or CRLF (every CR and LF ends a line).
  if (end > begin && t[end - 1] == '\n') --end;
  if (end > begin && t[end - 1] == '\r') --end;
  return std::string_view(t).substr(begin, end - begin);
}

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
