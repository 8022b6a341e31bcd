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

}  // namespace unitpack::model
