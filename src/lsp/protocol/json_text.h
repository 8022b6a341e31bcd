// JSON written straight into one string, for the answers that are large (an
// outline of a big file, the diagnostics of a file with thousands of
// findings): a JSON tree of them costs far more than the text it becomes.
// The caller writes the punctuation; strings are escaped as JSON requires.
// Positions and ranges are made in a small buffer and appended at once, and
// a string is looked through eight bytes at a time for what needs escaping,
// since most need nothing.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "host/text.h"
#include "lsp/protocol/protocol.h"

namespace unitpack::lsp {

class JsonText {
 public:
  std::string out;
  void raw(std::string_view s) { out.append(s.data(), s.size()); }
  // A string that is not UTF-8 (which no reader gives, but a cut text
  // could) is written with U+FFFD for its bad bytes: every message is UTF-8.
  void string(std::string_view s) {
    if (host::validUtf8Prefix(s) != s.size()) return string(host::withValidUtf8(s));
    out += '"';
    size_t plain = 0;  // the start of the stretch that needs no escape
    for (size_t i = 0; i < s.size();) {
      if (i + 8 <= s.size() && plainWord(s.data() + i)) {
        i += 8;
        continue;
      }
      auto u = static_cast<unsigned char>(s[i]);
      if (u >= 0x20 && u != '"' && u != '\\') {
        ++i;
        continue;
      }
      out.append(s.data() + plain, i - plain);
      plain = ++i;
      escape(u);
    }
    out.append(s.data() + plain, s.size() - plain);
    out += '"';
  }
  void number(long long n) {
    char digits[24];
    out.append(digits, static_cast<size_t>(writeNumber(digits, n) - digits));
  }
  void position(const Position& p) {
    char text[64];
    out.append(text, static_cast<size_t>(writePosition(text, p) - text));
  }
  void range(const Range& r) {
    char text[128];
    char* at = write(text, "{\"start\":");
    at = writePosition(at, r.start);
    at = write(at, ",\"end\":");
    at = writePosition(at, r.end);
    *at++ = '}';
    out.append(text, static_cast<size_t>(at - text));
  }

 private:
  // True when none of the eight bytes at `p` is a control character, '"' or '\\'.
  static bool plainWord(const char* p) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    auto zeroByte = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    uint64_t control = (w - kOnes * 0x20) & ~w & kHighs;  // a byte below 0x20 (bytes from 0x80 have their high bit)
    return !(control | zeroByte(w ^ (kOnes * '"')) | zeroByte(w ^ (kOnes * '\\')));
  }
  void escape(unsigned char u) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '\\';
    if (u == '"' || u == '\\') {
      out += static_cast<char>(u);
    } else {
      out += "u00";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  template <size_t N>
  static char* write(char* at, const char (&text)[N]) {
    std::memcpy(at, text, N - 1);
    return at + N - 1;
  }
  static char* writeNumber(char* at, long long n) {
    char digits[24];
    int first = sizeof digits;
    bool negative = n < 0;
    unsigned long long u = negative ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    do {
      digits[--first] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u);
    if (negative) digits[--first] = '-';
    size_t length = sizeof digits - static_cast<size_t>(first);
    std::memcpy(at, digits + first, length);
    return at + length;
  }
  static char* writePosition(char* at, const Position& p) {
    at = write(at, "{\"line\":");
    at = writeNumber(at, p.line);
    at = write(at, ",\"character\":");
    at = writeNumber(at, p.character);
    *at++ = '}';
    return at;
  }
};

}  // namespace unitpack::lsp
