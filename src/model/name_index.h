// Names to places in a vector, in one flat table: the index of the checks'
// section names and (PlaceIndex) of a merged unit's sections and each merged
// section's keys, which a keystroke in a large file fills tens of thousands
// of times, and the checks' look-up of sections letter case aside. A look-up hashes the name once
// and probes slots side by side, where std::unordered_map follows a node per
// name and divides by a prime. The names are views: what they view must
// outlive the index.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace unitpack::model {

// What both indexes below are made of: a power of two of slots, at most half
// used, probed side by side from where a name's hash points.
template <typename Slot>
class FlatSlots {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  void clear() {
    slots_.clear();
    size_ = 0;
  }

 protected:
  std::vector<Slot> slots_;
  size_t size_ = 0;

  size_t mask() const { return slots_.size() - 1; }
  // The slots to grow to before one more name goes in, or 0 when they suffice.
  size_t grownForOneMore() const {
    if ((size_ + 1) * 2 <= slots_.size()) return 0;
    return slots_.empty() ? 16 : slots_.size() * 2;
  }
  // The number of slots for `wanted`: a power of two, at least 16.
  static size_t slotsFor(size_t wanted) {
    size_t count = 16;
    while (count < wanted) count *= 2;
    return count;
  }
};

// A name as a view, and its place.
struct NameSlot {
  const char* data;  // null: a free slot
  uint32_t size, place;
  std::string_view view() const { return {data, size}; }
};

class NameIndex : public FlatSlots<NameSlot> {
 public:
  void reserve(size_t names) {
    if (names * 2 > slots_.size()) rehash(names * 2);
  }

  // The place of `name`, or npos.
  size_t find(std::string_view name) const {
    if (slots_.empty()) return npos;
    for (size_t at = std::hash<std::string_view>{}(name)&mask();; at = (at + 1) & mask()) {
      const NameSlot& s = slots_[at];
      if (!s.data) return npos;
      if (s.view() == name) return s.place;
    }
  }
  // The place of `name`, given `place` when it has none; true when it was new.
  std::pair<size_t, bool> emplace(std::string_view name, size_t place) {
    if (size_t grown = grownForOneMore()) rehash(grown);
    for (size_t at = std::hash<std::string_view>{}(name)&mask();; at = (at + 1) & mask()) {
      NameSlot& s = slots_[at];
      if (!s.data) {
        s = {name.data() ? name.data() : kEmpty, static_cast<uint32_t>(name.size()), static_cast<uint32_t>(place)};
        ++size_;
        return {place, true};
      }
      if (s.view() == name) return {s.place, false};
    }
  }

 private:
  static constexpr const char* kEmpty = "";  // the data of an empty name: a null data marks a free slot

  void rehash(size_t wanted) {
    std::vector<NameSlot> old = std::move(slots_);
    slots_.assign(slotsFor(wanted), NameSlot{nullptr, 0, 0});
    size_ = 0;
    for (const NameSlot& s : old) {
      if (s.data) emplace(s.view(), s.place);
    }
  }
};

// A place and the hash of the name there.
struct PlaceSlot {
  uint32_t place;  // the place + 1; 0 marks a free slot
  uint32_t hash;
};

// How a place index tells names apart: exactly, as written.
struct ExactNames {
  static uint64_t hash(std::string_view name) { return std::hash<std::string_view>{}(name); }
  static bool same(std::string_view a, std::string_view b) { return a == b; }
};

// Letter case aside (ASCII, as the game's file systems and look-ups fold it);
// the names are never copied to fold them.
struct NamesLetterCaseAside {
  static uint64_t hash(std::string_view name) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a over the folded bytes
    for (char c : name) h = (h ^ folded(c)) * 1099511628211ull;
    return h;
  }
  static bool same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (folded(a[i]) != folded(b[i])) return false;
    }
    return true;
  }

 private:
  static unsigned char folded(char c) {
    auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
  }
};

// The same for elements that hold their names (a merged section's keys, a
// merged unit's sections): a slot is a place and the name's hash, 8 bytes
// rather than 16, and a look-up reads the name of a place it meets through
// `nameAt(place)`. Places fit 32 bits. `Names` says which names are the same.
template <typename Names>
class BasicPlaceIndex : public FlatSlots<PlaceSlot> {
 public:
  void reserve(size_t names) {
    if (names * 2 > slots_.size()) rehash(names * 2);
  }

  template <typename NameAt>
  size_t find(std::string_view name, const NameAt& nameAt) const {
    if (slots_.empty()) return npos;
    uint32_t hash = hashOf(name);
    for (size_t at = hash & mask();; at = (at + 1) & mask()) {
      const PlaceSlot& s = slots_[at];
      if (!s.place) return npos;
      if (s.hash == hash && Names::same(nameAt(s.place - 1), name)) return s.place - 1;
    }
  }
  // The place of `name`, given `place` when it has none; true when it was new.
  template <typename NameAt>
  std::pair<size_t, bool> emplace(std::string_view name, size_t place, const NameAt& nameAt) {
    if (size_t grown = grownForOneMore()) rehash(grown);
    uint32_t hash = hashOf(name);
    for (size_t at = hash & mask();; at = (at + 1) & mask()) {
      PlaceSlot& s = slots_[at];
      if (!s.place) {
        s = {static_cast<uint32_t>(place + 1), hash};
        ++size_;
        return {place, true};
      }
      if (s.hash == hash && Names::same(nameAt(s.place - 1), name)) return {s.place - 1, false};
    }
  }

 private:
  static uint32_t hashOf(std::string_view name) {
    uint64_t h = Names::hash(name);
    return static_cast<uint32_t>(h ^ (h >> 32));
  }
  // Grows the table; the slots keep their hashes, so no name is read again.
  void rehash(size_t wanted) {
    std::vector<PlaceSlot> old = std::move(slots_);
    slots_.assign(slotsFor(wanted), PlaceSlot{0, 0});
    for (const PlaceSlot& s : old) {
      if (!s.place) continue;
      size_t at = s.hash & mask();
      while (slots_[at].place) at = (at + 1) & mask();
      slots_[at] = s;
    }
  }
};

using PlaceIndex = BasicPlaceIndex<ExactNames>;
using PlaceIndexLetterCaseAside = BasicPlaceIndex<NamesLetterCaseAside>;

}  // namespace unitpack::model
