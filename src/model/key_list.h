// A section's key lines as the parse keeps them: each key a small packed
// record relative to its section (KeyList), read back as a KeyLine with its
// places in the file. The packed form is written by KeyListBuilder
// (key_list_builder.h) alone; everything else reads keys through KeyList.
//
// Positions: lines are 0-based, columns are byte offsets into the line's text.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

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
  friend class KeyListBuilder;  // the one writer of the packed form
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

}  // namespace unitpack::model
