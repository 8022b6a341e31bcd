// JSON written straight into one string, for the answers that are large (an
// outline of a big file, the diagnostics of a file with thousands of
// findings): a JSON tree of them costs far more than the text it becomes.
// The caller writes the punctuation; strings are escaped as JSON requires.
#pragma once

#include <string>
#include <string_view>

#include "lsp/protocol/protocol.h"

namespace unitpack::lsp {

class JsonText {
 public:
  std::string out;
  void raw(std::string_view s) { out += s; }
  void string(std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    size_t plain = 0;  // the start of the stretch that needs no escape
    for (size_t i = 0; i < s.size(); ++i) {
      auto u = static_cast<unsigned char>(s[i]);
      if (u >= 0x20 && u != '"' && u != '\\') continue;
      out.append(s.data() + plain, i - plain);
      plain = i + 1;
      out += '\\';
      if (u == '"' || u == '\\') {
        out += static_cast<char>(u);
      } else {
        out += "u00";
        out += kHex[u >> 4];
        out += kHex[u & 15];
      }
    }
    out.append(s.data() + plain, s.size() - plain);
    out += '"';
  }
  void number(long long n) {
    char digits[24];
    int at = sizeof digits;
    bool negative = n < 0;
    unsigned long long u = negative ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    do {
      digits[--at] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u);
    if (negative) digits[--at] = '-';
    out.append(digits + at, sizeof digits - static_cast<size_t>(at));
  }
  void position(const Position& p) {
    raw("{\"line\":");
    number(p.line);
    raw(",\"character\":");
    number(p.character);
    raw("}");
  }
  void range(const Range& r) {
    raw("{\"start\":");
    position(r.start);
    raw(",\"end\":");
    position(r.end);
    raw("}");
  }
};

}  // namespace unitpack::lsp
