/*
 * Frees, moves and copies the single block that holds a list's packed keys, and reads back the two
 * cases that need more than a small record: a key kept whole, and where a made key's texts begin.
 */
#include "model/key_list.h"

#include <algorithm>
#include <new>
#include <utility>

namespace unitpack::model {

KeyList& KeyList::operator=(KeyList&& other) noexcept {
  if (this != &other) {
    ::operator delete(block_);
    block_ = std::exchange(other.block_, nullptr);
  }
  return *this;
}

KeyList::KeyList(const KeyList& other) { *this = other; }

KeyList& KeyList::operator=(const KeyList& other) {
  if (this == &other) return *this;
  ::operator delete(block_);
  block_ = nullptr;
  if (!other.block_) return *this;
  const Block& b = *other.block_;
  size_t bytes = b.hasExtras ? bytesOf(b, other.extras()) : bytesOf(b, {});
  void* copy = ::operator new(bytes);
  std::memcpy(copy, other.block_, bytes);  // every part is trivially copyable
  block_ = static_cast<Block*>(copy);
  return *this;
}

KeyList::~KeyList() { ::operator delete(block_); }

KeyLine KeyList::wide(const Record& r) const {
  const Wide& w = wides()[r.line | static_cast<size_t>(r.valueEnd) << 16];
  return compose(r.flags, block_->line + w.line, w.lineOffset, w.keyBegin, w.keyEnd, w.valueBegin, w.valueEnd, w.made);
}

size_t KeyList::madeOf(size_t i) const {
  uint32_t count = 0;
  std::memcpy(&count, madeArea(), sizeof count);
  const auto* made = reinterpret_cast<const MadeAt*>(madeArea() + sizeof count);
  if (count == block_->size) return made[i].at;  // every key made: no search
  // The entries are in key order, and a caller asks only for a small made key, so the search lands
  // on its entry.
  const MadeAt* at = std::lower_bound(made, made + count, i, [](const MadeAt& m, size_t key) { return m.key < key; });
  return at->at;
}

}  // namespace unitpack::model
