// Names to places in a vector, in one flat table: the index of a merged
// section's keys and of the checks' section names, which a keystroke in a
// large file fills tens of thousands of times. A look-up hashes the name once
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

class NameIndex {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  void clear() {
    slots_.clear();
    size_ = 0;
  }
  void reserve(size_t names) {
    if (names * 2 > slots_.size()) rehash(names * 2);
  }

  // The place of `name`, or npos.
  size_t find(std::string_view name) const {
    if (slots_.empty()) return npos;
    for (size_t at = std::hash<std::string_view>{}(name)&mask();; at = (at + 1) & mask()) {
      const Slot& s = slots_[at];
      if (!s.data) return npos;
      if (s.view() == name) return s.place;
    }
  }
  // The place of `name`, given `place` when it has none; true when it was new.
  std::pair<size_t, bool> emplace(std::string_view name, size_t place) {
    if ((size_ + 1) * 2 > slots_.size()) rehash(slots_.empty() ? 16 : slots_.size() * 2);
    for (size_t at = std::hash<std::string_view>{}(name)&mask();; at = (at + 1) & mask()) {
      Slot& s = slots_[at];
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
  struct Slot {
    const char* data;
    uint32_t size, place;
    std::string_view view() const { return {data, size}; }
  };
  std::vector<Slot> slots_;  // a power of two of them, at most half used
  size_t size_ = 0;

  size_t mask() const { return slots_.size() - 1; }
  void rehash(size_t wanted) {
    size_t count = 16;
    while (count < wanted) count *= 2;
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(count, Slot{nullptr, 0, 0});
    size_ = 0;
    for (const Slot& s : old) {
      if (s.data) emplace(s.view(), s.place);
    }
  }
};

// The same for elements that hold their names (a merged section's keys, a
// merged unit's sections): a slot is a place and the name's hash, 8 bytes
// rather than 16, and a look-up reads the name of a place it meets through
// `nameAt(place)`. Places fit 32 bits.
class PlaceIndex {
 public:
  static constexpr size_t npos = NameIndex::npos;

  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  void clear() {
    slots_.clear();
    size_ = 0;
  }
  void reserve(size_t names) {
    if (names * 2 > slots_.size()) rehash(names * 2);
  }

  template <typename NameAt>
  size_t find(std::string_view name, const NameAt& nameAt) const {
    if (slots_.empty()) return npos;
    uint32_t hash = hashOf(name);
    for (size_t at = hash & mask();; at = (at + 1) & mask()) {
      const Slot& s = slots_[at];
      if (!s.place) return npos;
      if (s.hash == hash && nameAt(s.place - 1) == name) return s.place - 1;
    }
  }
  // The place of `name`, given `place` when it has none; true when it was new.
  template <typename NameAt>
  std::pair<size_t, bool> emplace(std::string_view name, size_t place, const NameAt& nameAt) {
    if ((size_ + 1) * 2 > slots_.size()) rehash(slots_.empty() ? 16 : slots_.size() * 2);
    uint32_t hash = hashOf(name);
    for (size_t at = hash & mask();; at = (at + 1) & mask()) {
      Slot& s = slots_[at];
      if (!s.place) {
        s = {static_cast<uint32_t>(place + 1), hash};
        ++size_;
        return {place, true};
      }
      if (s.hash == hash && nameAt(s.place - 1) == name) return {s.place - 1, false};
    }
  }

 private:
  struct Slot {
    uint32_t place;  // the place + 1; 0 marks a free slot
    uint32_t hash;
  };
  std::vector<Slot> slots_;  // a power of two of them, at most half used
  size_t size_ = 0;

  static uint32_t hashOf(std::string_view name) {
    uint64_t h = std::hash<std::string_view>{}(name);
    return static_cast<uint32_t>(h ^ (h >> 32));
  }
  size_t mask() const { return slots_.size() - 1; }
  // Grows the table; the slots keep their hashes, so no name is read again.
  void rehash(size_t wanted) {
    size_t count = 16;
    while (count < wanted) count *= 2;
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(count, Slot{0, 0});
    for (const Slot& s : old) {
      if (!s.place) continue;
      size_t at = s.hash & mask();
      while (slots_[at].place) at = (at + 1) & mask();
      slots_[at] = s;
    }
  }
};

}  // namespace unitpack::model
