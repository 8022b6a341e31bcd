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
// views of it, and each key a small record relative to its section, read as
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

// A key line with its place in the file: what `KeyList` gives for each key.
struct KeyLine {
  std::string_view key;    // as written, blanks trimmed (a Chinese key: its English form)
  std::string_view value;  // blanks trimmed; a triple-quoted block joined, quotes removed; 真 under a Chinese key: true
  Span keySpan, valueSpan;
  int lastLine = 0;  // the line that closes a triple-quoted value, else the key's line
  Separator separator = Separator::Colon;
  bool tripleQuoted = false;
  bool unterminated = false;  // a triple quote that never closes: the value runs to the end of the file
  bool operator==(const KeyLine&) const = default;  // the same texts at the same places

  // The column of byte `offset` of `value` on the key's line. A one-line
  // triple-quoted value starts after its opening quotes, which `valueSpan`
  // includes; the value of a block over several lines has no columns.
  int valueColumn(int offset) const { return valueSpan.begin + offset + (tripleQuoted ? kOpeningQuotes : 0); }
  static constexpr int kOpeningQuotes = 3;
};

// The key lines of a section (or of the preamble), in the order written.
//
// A key is held as a small record whose places are relative to the section:
// its line counted from the header line, its line's first byte counted from
// the header line's. Reading a key computes its `KeyLine` from the section's
// base with plain arithmetic, so moving a section to other lines or bytes (an
// edit before it) changes the base alone, whatever its number of keys. The
// few texts that are made rather than written (a triple-quoted value joined,
// the English form of a Chinese key) are kept with the list itself, so they
// move with it; a key too long or too far from its header for the small
// record's fields is kept whole beside it.
class KeyList {
 public:
  class iterator;

  KeyList() = default;
  KeyList(KeyList&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  KeyList& operator=(KeyList&& other) noexcept;
  KeyList(const KeyList& other);
  KeyList& operator=(const KeyList& other);
  ~KeyList();

  size_t size() const { return block_ ? block_->size : 0; }
  bool empty() const { return size() == 0; }
  KeyLine operator[](size_t i) const;
  KeyLine front() const { return (*this)[0]; }
  KeyLine back() const { return (*this)[size() - 1]; }
  iterator begin() const;
  iterator end() const;

 private:
  // 11 bytes, packed: a key that fits (its line under 16 MiB past the header
  // line's start and under 64 KiB long, its key under 256 bytes and starting
  // in the line's first 256, its value under 256 bytes after the key's end,
  // under 65,536 lines below its header; a made one among its section's
  // first 65,536 keys, its made texts in the section's first 64 KiB of them);
  // any other is kept as a `Wide`. A one-line """ value's length is found
  // again in the line when read, a block's last line is kept with its joined
  // value, and where a made key's texts are is in the list's table of made
  // keys.
  struct __attribute__((packed)) Record {
    uint32_t lineOffset : 24;  // bytes from the header line's start to the key's line
    uint32_t flags : 8;
    uint16_t line;  // lines below the header line; a Wide one's index, low half
    uint8_t keyBegin, keyLength;
    uint8_t valueGap;   // from the key's end to the value's beginning
    uint16_t valueEnd;  // a Wide one's index, high half
  };
  struct Wide {
    size_t lineOffset;
    int line;
    int keyBegin, keyEnd, valueBegin, valueEnd;
    uint32_t made;
  };
  // Where the made texts of a made key of a small record begin.
  struct MadeAt {
    uint16_t key, at;
  };
  // A list's one allocation: this header, then its records, and when it has
  // any whole records or made texts, their counts (`Extras`), its whole
  // records and its made texts: the number of made keys of small records,
  // their `MadeAt`s in key order, then the texts (a made key: its length in 4
  // bytes and its bytes; a made value: its lines after the key's in 4 bytes,
  // its length and its bytes). An empty list has none, so a section without
  // keys costs the pointer alone, and one with keys a single block.
  struct Block {
    const char* start;  // the first byte of the section's header line in the file's text
    int line;           // the section's header line
    uint32_t size : 31, hasExtras : 1;
  };
  struct Extras {
    uint32_t wides, madeBytes;
  };
  enum Flag : uint8_t {
    kSeparator = 3,  // the Separator's two bits
    kTriple = 4,
    kUnterminated = 8,
    kMadeKey = 16,
    kMadeValue = 32,
    kWide = 64,
  };
  static size_t extrasAt(size_t size) {
    size_t at = sizeof(Block) + size * sizeof(Record);
    return (at + alignof(Wide) - 1) / alignof(Wide) * alignof(Wide);
  }
  static size_t bytesOf(const Block& b, const Extras& e) {
    if (!b.hasExtras) return sizeof(Block) + b.size * sizeof(Record);
    return extrasAt(b.size) + sizeof(Extras) + e.wides * sizeof(Wide) + e.madeBytes;
  }
  const Record* records() const { return reinterpret_cast<const Record*>(block_ + 1); }
  // Only for a list that has them.
  const Extras& extras() const {
    return *reinterpret_cast<const Extras*>(reinterpret_cast<const char*>(block_) + extrasAt(block_->size));
  }
  const Wide* wides() const { return reinterpret_cast<const Wide*>(&extras() + 1); }
  const char* madeArea() const { return reinterpret_cast<const char*>(wides() + extras().wides); }
  // The list's keys now start at `start`, on line `line` (their section moved).
  void moveTo(const char* start, int line) {
    if (block_) block_->start = start, block_->line = line;
  }
  // Where key i's made texts begin (key i is made and a small record).
  size_t madeOf(size_t i) const;
  const char* madeTexts() const;
  std::string_view madeAt(size_t at) const;
  KeyLine compose(unsigned flags, int line, size_t lineOffset, int keyBegin, int keyEnd, int valueBegin, int valueEnd,
                  size_t made) const;
  KeyLine wide(const Record& r) const;

  Block* block_ = nullptr;
  friend class KeyListBuilder;
  friend SourceFile parseSource(std::string text, SourceFile* previous, const EnglishName& english,
                                const CommonEnds* known);
};

// Walks a KeyList; each step gives the key's KeyLine, computed.
class KeyList::iterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using iterator_concept = std::random_access_iterator_tag;
  using value_type = KeyLine;
  using difference_type = std::ptrdiff_t;
  using reference = KeyLine;
  struct pointer {
    KeyLine line;
    const KeyLine* operator->() const { return &line; }
  };

  iterator() = default;
  iterator(const KeyList* list, size_t i) : list_(list), i_(i) {}
  KeyLine operator*() const { return (*list_)[i_]; }
  pointer operator->() const { return {**this}; }
  KeyLine operator[](difference_type n) const {
    return (*list_)[static_cast<size_t>(static_cast<difference_type>(i_) + n)];
  }
  iterator& operator++() { return ++i_, *this; }
  iterator operator++(int) { return {list_, i_++}; }
  iterator& operator--() { return --i_, *this; }
  iterator operator--(int) { return {list_, i_--}; }
  iterator& operator+=(difference_type n) {
    return i_ = static_cast<size_t>(static_cast<difference_type>(i_) + n), *this;
  }
  iterator& operator-=(difference_type n) { return *this += -n; }
  friend iterator operator+(iterator it, difference_type n) { return it += n; }
  friend iterator operator+(difference_type n, iterator it) { return it += n; }
  friend iterator operator-(iterator it, difference_type n) { return it -= n; }
  friend difference_type operator-(const iterator& a, const iterator& b) {
    return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
  }
  bool operator==(const iterator& o) const { return i_ == o.i_; }
  auto operator<=>(const iterator& o) const { return i_ <=> o.i_; }
  size_t index() const { return i_; }

 private:
  const KeyList* list_ = nullptr;
  size_t i_ = 0;
};

inline const char* KeyList::madeTexts() const {
  uint32_t count = 0;
  std::memcpy(&count, madeArea(), sizeof count);
  return madeArea() + sizeof count + count * sizeof(MadeAt);
}

inline std::string_view KeyList::madeAt(size_t at) const {
  uint32_t length = 0;
  const char* texts = madeTexts();
  std::memcpy(&length, texts + at, sizeof length);
  return {texts + at + sizeof length, length};
}

inline KeyLine KeyList::compose(unsigned flags, int line, size_t lineOffset, int keyBegin, int keyEnd, int valueBegin,
                                int valueEnd, size_t made) const {
  KeyLine k;
  const char* text = block_->start + lineOffset;
  k.keySpan = {line, keyBegin, keyEnd};
  k.valueSpan = {line, valueBegin, valueEnd};
  k.lastLine = line;
  k.separator = static_cast<Separator>(flags & kSeparator);
  k.tripleQuoted = flags & kTriple;
  k.unterminated = flags & kUnterminated;
  if (flags & kMadeKey) {
    k.key = madeAt(made);
    made += sizeof(uint32_t) + k.key.size();
  } else {
    k.key = {text + keyBegin, static_cast<size_t>(keyEnd - keyBegin)};
  }
  if (flags & kMadeValue) {
    int32_t lines = 0;
    std::memcpy(&lines, madeTexts() + made, sizeof lines);
    k.lastLine += lines;
    k.value = madeAt(made + sizeof lines);
  } else if (k.tripleQuoted) {  // closed on its line: the value runs to the first """ after the opening one
    std::string_view quoted(text + valueBegin + KeyLine::kOpeningQuotes,
                            static_cast<size_t>(valueEnd - valueBegin - KeyLine::kOpeningQuotes));
    k.value = quoted.substr(0, quoted.find("\"\"\""));
  } else {
    k.value = {text + valueBegin, static_cast<size_t>(valueEnd - valueBegin)};
  }
  return k;
}

inline KeyLine KeyList::operator[](size_t i) const {
  const Record& r = records()[i];
  if (r.flags & kWide) return wide(r);
  const int keyEnd = r.keyBegin + r.keyLength;
  return compose(r.flags, block_->line + r.line, r.lineOffset, r.keyBegin, keyEnd, keyEnd + r.valueGap, r.valueEnd,
                 r.flags & (kMadeKey | kMadeValue) ? madeOf(i) : 0);
}

inline KeyList::iterator KeyList::begin() const { return {this, 0}; }
inline KeyList::iterator KeyList::end() const { return {this, size()}; }

// One key of a KeyList, named by its place: what a record that outlives the
// loop over the keys keeps (a KeyLine is computed, so its address is not).
class KeyRef {
 public:
  KeyRef() = default;
  KeyRef(const KeyList& list, size_t index) : list_(&list), index_(static_cast<uint32_t>(index)) {}
  explicit operator bool() const { return list_ != nullptr; }
  KeyLine operator*() const { return (*list_)[index_]; }
  KeyList::iterator::pointer operator->() const { return {**this}; }

 private:
  const KeyList* list_ = nullptr;
  uint32_t index_ = 0;
};

// What the checks keep of a section (checks.cpp), freed there.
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
  // What the checks worked out from this section alone (checks.cpp), kept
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
