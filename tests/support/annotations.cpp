/*
 * Turns marked-up source text into plain code plus named positions. The constructor makes one
 * pass, copying ordinary characters into code_ and recording each marker as the offset code_ has
 * reached, so offsets refer to the text without markers. The lookups then find a name and convert
 * its stored offsets through positionAt. For example, a$p^b[[cd]] leaves abcd, with p at 1 and an
 * unnamed range from 2 to 4.
 */
#include "support/annotations.h"

#include <cctype>
#include <stdexcept>

namespace unitpack::testing {

namespace {

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

Annotations::Annotations(std::string_view marked) {
  struct Open {
    std::string name;
    size_t begin;
  };
  std::vector<Open> open;
  for (size_t i = 0; i < marked.size();) {
    std::string name;
    size_t j = i;
    if (marked[i] == '$') {
      for (j = i + 1; j < marked.size() && isNameChar(marked[j]); ++j) name += marked[j];
      // j may equal marked.size() here; substr then yields an empty view instead of throwing, so a
      // trailing $name is rejected as well.
      if (name.empty() || (marked.substr(j, 1) != "^" && marked.substr(j, 2) != "[[")) {
        throw std::invalid_argument("annotation: $ must name a point ^ or a range [[ at offset " + std::to_string(i));
      }
    }
    // Without a $ prefix j still equals i and name is empty, so named and unnamed markers share
    // these branches.
    if (marked.substr(j, 1) == "^") {
      points_.emplace(name, code_.size());
      i = j + 1;
    } else if (marked.substr(j, 2) == "[[") {
      open.push_back({name, code_.size()});
      i = j + 2;
    } else if (marked.substr(i, 2) == "]]" && !open.empty()) {
      ranges_.emplace(open.back().name, std::make_pair(open.back().begin, code_.size()));
      open.pop_back();
      i += 2;
    } else {
      code_ += marked[i++];
    }
  }
  if (!open.empty()) throw std::invalid_argument("annotation: a range [[ is never closed");
}

TextPosition Annotations::positionAt(size_t offset) const {
  TextPosition p;
  p.offset = offset;
  size_t lineStart = 0;
  for (size_t i = 0; i < offset; ++i) {
    if (code_[i] == '\n') {
      ++p.line;
      lineStart = i + 1;
    }
  }
  p.byte = offset - lineStart;
  // A four-byte character adds 4 to byte, 1 to column and 2 to utf16.
  for (size_t i = lineStart; i < offset; ++i) {
    const unsigned char c = static_cast<unsigned char>(code_[i]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte
    ++p.column;
    p.utf16 += c >= 0xF0 ? 2 : 1;  // four-byte sequences take a surrogate pair
  }
  return p;
}

std::vector<TextPosition> Annotations::points(const std::string& name) const {
  std::vector<TextPosition> out;
  auto [from, to] = points_.equal_range(name);
  for (auto it = from; it != to; ++it) out.push_back(positionAt(it->second));
  return out;
}

// Throws on a missing or repeated name; an empty name selects unnamed points.
TextPosition Annotations::point(const std::string& name) const {
  if (points_.count(name) != 1) {
    throw std::invalid_argument("annotation: expected one point named '" + name + "', found " +
                                std::to_string(points_.count(name)));
  }
  return positionAt(points_.find(name)->second);
}

TextRange Annotations::range(const std::string& name) const {
  if (ranges_.count(name) != 1) {
    throw std::invalid_argument("annotation: expected one range named '" + name + "', found " +
                                std::to_string(ranges_.count(name)));
  }
  const auto& [begin, end] = ranges_.find(name)->second;
  // The end is exclusive: it is the offset just past the last enclosed character.
  return {positionAt(begin), positionAt(end)};
}

}  // namespace unitpack::testing
