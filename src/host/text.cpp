#include "host/text.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace unitpack::host {

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not one.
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
    return 0;
  }
  if (i + len > s.size()) return 0;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (size_t k = 2; k < len; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  return len;
}

}  // namespace

namespace {

// The offset of the first byte that does not start a valid sequence, or npos.
// Runs of ASCII are skipped eight bytes at a time.
size_t firstInvalidOffset(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    if (i + 8 <= s.size()) {
      uint64_t word;
      std::memcpy(&word, s.data() + i, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    size_t len = sequenceLength(s, i);
    if (len == 0) return i;
    i += len;
  }
  return std::string_view::npos;
}

}  // namespace

std::optional<TextPosition> firstInvalidUtf8(std::string_view text) {
  size_t bad = firstInvalidOffset(text);
  if (bad == std::string_view::npos) return std::nullopt;
  // Only a text that fails pays for counting lines and code points.
  int line = 1, column = 1;
  for (size_t i = 0; i < bad; i += sequenceLength(text, i)) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return TextPosition{line, column};
}

std::optional<std::string> readUserFile(const std::string& path, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  auto status = fs::status(path, ec);
  if (ec || !fs::exists(status)) {
    error = path + ": no such file";
    return std::nullopt;
  }
  if (fs::is_directory(status)) {
    error = path + ": is a directory, not a unit file";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the file: " + std::strerror(errno);
    return std::nullopt;
  }
  // Read into a string of the file's size: no second copy of a large file.
  std::string text;
  if (auto size = fs::file_size(path, ec); !ec) text.reserve(static_cast<size_t>(size));
  char piece[1 << 16];
  while (in.read(piece, sizeof piece) || in.gcount() > 0) text.append(piece, static_cast<size_t>(in.gcount()));
  if (in.bad()) {
    error = path + ": cannot read the file";
    return std::nullopt;
  }
  if (auto bad = firstInvalidUtf8(text)) {
    error = path + ":" + std::to_string(bad->line) + ":" + std::to_string(bad->column) +
            ": the file is not UTF-8 text (save it as UTF-8)";
    return std::nullopt;
  }
  return text;
}

}  // namespace unitpack::host
