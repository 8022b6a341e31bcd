// Writes a KeyList's packed form while the parser reads a section
// (source.cpp): the one place that knows how a key record is laid out besides
// KeyList's own readers.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "model/key_list.h"

namespace unitpack::model {

// Gathers a KeyList while its section is read: each key as a record
// relative to the section, the made texts and whole records beside them, all
// moved into the list's one block when the section closes.
class KeyListBuilder {
  static_assert(sizeof(KeyList::Record) == 11, "a key's record stays small: most of a parse is its keys");
  static_assert(sizeof(KeyList::Block) == 16, "a list's header stays small: a large file has hundreds of thousands");

 public:
  using Made = std::optional<std::string>;

  void begin(const char* start, int line) {
    start_ = start;
    line_ = line;
    records_.clear();
    wides_.clear();
    madeAt_.clear();
    made_.clear();
  }

  // `k` with its places in the file; its key and value are views of the line
  // that starts at `lineStart`, unless made.
  void add(const KeyLine& k, const char* lineStart, const Made& madeKey, const Made& madeValue) {
    unsigned flags = static_cast<unsigned>(k.separator) | (k.tripleQuoted ? KeyList::kTriple : 0) |
                     (k.unterminated ? KeyList::kUnterminated : 0) | (madeKey ? KeyList::kMadeKey : 0) |
                     (madeValue ? KeyList::kMadeValue : 0);
    const size_t made = made_.size(), index = records_.size();
    if (madeKey) keep(*madeKey);
    if (madeValue) keep(*madeValue, k.lastLine - k.keySpan.line);
    KeyList::Wide w{static_cast<size_t>(lineStart - start_),
                    k.keySpan.line - line_,
                    k.keySpan.begin,
                    k.keySpan.end,
                    k.valueSpan.begin,
                    k.valueSpan.end,
                    static_cast<uint32_t>(made)};
    const bool isMade = madeKey || madeValue;
    if (fits(w) && (!isMade || (index <= UINT16_MAX && made <= UINT16_MAX))) {
      records_.push_back({static_cast<uint32_t>(w.lineOffset), flags, static_cast<uint16_t>(w.line),
                          static_cast<uint8_t>(w.keyBegin), static_cast<uint8_t>(w.keyEnd - w.keyBegin),
                          static_cast<uint8_t>(w.valueBegin - w.keyEnd), static_cast<uint16_t>(w.valueEnd)});
      if (isMade) madeAt_.push_back({static_cast<uint16_t>(index), static_cast<uint16_t>(made)});
      return;
    }
    auto at = static_cast<uint32_t>(wides_.size());
    records_.push_back(
        {0, flags | KeyList::kWide, static_cast<uint16_t>(at & 0xFFFF), 0, 0, 0, static_cast<uint16_t>(at >> 16)});
    wides_.push_back(w);
  }

  // The keys of `list` now start at `start`, on line `line`: their section
  // moved, and their places are relative to these two.
  static void moveTo(KeyList& list, const char* start, int line) { list.moveTo(start, line); }

  // Moves what was gathered into `into`, in one block of exactly the room it takes.
  void finish(KeyList& into) {
    into = KeyList();
    if (records_.empty()) return;
    auto count = static_cast<uint32_t>(madeAt_.size());
    size_t madeBytes = made_.empty() ? 0 : sizeof count + count * sizeof(KeyList::MadeAt) + made_.size();
    KeyList::Block header{start_, line_, static_cast<uint32_t>(records_.size()), !wides_.empty() || madeBytes != 0};
    KeyList::Extras extras{static_cast<uint32_t>(wides_.size()), static_cast<uint32_t>(madeBytes)};
    char* block = static_cast<char*>(::operator new(KeyList::bytesOf(header, extras)));
    into.block_ = new (block) KeyList::Block(header);
    std::uninitialized_copy(records_.begin(), records_.end(), reinterpret_cast<KeyList::Record*>(into.block_ + 1));
    if (!header.hasExtras) return;
    char* at = block + KeyList::extrasAt(header.size);
    new (at) KeyList::Extras(extras);
    char* wides = at + sizeof extras;
    std::uninitialized_copy(wides_.begin(), wides_.end(), reinterpret_cast<KeyList::Wide*>(wides));
    if (madeBytes == 0) return;
    char* area = wides + wides_.size() * sizeof(KeyList::Wide);
    std::memcpy(area, &count, sizeof count);
    std::uninitialized_copy(madeAt_.begin(), madeAt_.end(), reinterpret_cast<KeyList::MadeAt*>(area + sizeof count));
    std::memcpy(area + sizeof count + count * sizeof(KeyList::MadeAt), made_.data(), made_.size());
  }

 private:
  const char* start_ = nullptr;
  int line_ = 0;
  // Their room is used again by the next section.
  std::vector<KeyList::Record> records_;
  std::vector<KeyList::Wide> wides_;
  std::vector<KeyList::MadeAt> madeAt_;
  std::string made_;

  static bool fits(const KeyList::Wide& w) {
    return w.lineOffset < (1u << 24) && w.line <= UINT16_MAX && w.valueEnd <= UINT16_MAX &&
           w.keyEnd - w.keyBegin <= UINT8_MAX && w.keyBegin <= UINT8_MAX && w.valueBegin - w.keyEnd <= UINT8_MAX;
  }

  void keep(const std::string& text) {
    auto length = static_cast<uint32_t>(text.size());
    made_.append(reinterpret_cast<const char*>(&length), sizeof length);
    made_.append(text);
  }

  // A joined value, with the lines it runs over after the key's.
  void keep(const std::string& text, int lines) {
    auto after = static_cast<int32_t>(lines);
    made_.append(reinterpret_cast<const char*>(&after), sizeof after);
    keep(text);
  }
};

}  // namespace unitpack::model
