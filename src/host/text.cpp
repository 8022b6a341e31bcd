#include "host/text.h"

#include <cstdint>
#include <cstring>

namespace unitpack::host {

namespace {

enum : size_t { kInvalid = 0, kNeedMore = static_cast<size_t>(-1) };

// Length of the UTF-8 sequence at s[i]: kInvalid when it is not one, kNeedMore
// when the text ends inside a sequence that may still be valid.
size_t sequenceLength(std::string_view s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  if (c < 0x80) return 1;
  size_t len = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;  // no UTF-16 surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return kInvalid;
  }
  for (size_t k = 1; k < len; ++k) {
    if (i + k >= s.size()) return kNeedMore;
    unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
    if (byte(i + k) < min || byte(i + k) > max) return kInvalid;
  }
  return len;
}

// The line and column of byte `offset`: a line ends at LF, CR or CRLF.
TextPosition positionOf(std::string_view text, size_t offset) {
  TextPosition p{1, 1};
  for (size_t i = 0; i < offset;) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      ++p.line;
      p.column = 1;
      i += c == '\r' && i + 1 < offset && text[i + 1] == '\n' ? 2 : 1;
      continue;
    }
    ++p.column;
    size_t len = sequenceLength(text, i);
    i += len == kInvalid || len == kNeedMore ? 1 : len;
  }
  return p;
}

// Where the valid UTF-8 from byte `i` ends: at the first byte that starts no
// valid sequence (`invalid`), or, when more text may follow (`final` false),
// before a sequence the text cuts short.
struct ValidRun {
  size_t end;
  bool invalid;
};
ValidRun validRun(std::string_view text, size_t i, bool final) {
  while (i < text.size()) {
    // Runs of ASCII are skipped eight bytes at a time.
    if (i + 8 <= text.size()) {
      uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    size_t len = sequenceLength(text, i);
    if (len == kNeedMore && !final) return {i, false};
    if (len == kInvalid || len == kNeedMore) return {i, true};
    i += len;
  }
  return {i, false};
}

}  // namespace

std::optional<TextPosition> Utf8Scanner::scan(std::string_view text, bool final) {
  const ValidRun run = validRun(text, checked_, final);
  // Only a text that fails pays for counting lines and code points.
  if (run.invalid) return positionOf(text, run.end);
  checked_ = run.end;
  return std::nullopt;
}

std::optional<TextPosition> firstInvalidUtf8(std::string_view text) { return Utf8Scanner().scan(text, true); }

size_t validUtf8Prefix(std::string_view text) { return validRun(text, 0, true).end; }

std::string withValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (size_t i = 0; i < text.size();) {
    size_t valid = validUtf8Prefix(text.substr(i));
    out.append(text.substr(i, valid));
    i += valid;
    if (i < text.size()) {
      out += "\xEF\xBF\xBD";  // U+FFFD for the byte that starts no whole sequence
      ++i;
    }
  }
  return out;
}

bool equalLetterCaseAside(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

char32_t nextCodePoint(std::string_view text, size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  if (i + n > text.size()) n = 1;
  char32_t cp = n == 1 ? lead : lead & (0x3F >> (n - 1));
  for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  i += n;
  return cp;
}

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace unitpack::host
