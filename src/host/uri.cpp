/*
 * Turns text and local paths into percent-encoded URI form and back. Encoding runs through
 * percentEncode, where a predicate decides which bytes stay; decoding runs through percentDecode,
 * which pathOfFileUri calls once scheme, host, query and fragment are stripped. No state is kept
 * between calls.
 */
#include "host/uri.h"

namespace unitpack::host {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char hexDigit(unsigned value) { return "0123456789ABCDEF"[value & 15]; }

bool isUnreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

std::string percentEncode(std::string_view text, bool (*keep)(unsigned char)) {
  std::string out;
  out.reserve(text.size());
  // Taking each byte as unsigned keeps c >> 4 within 0 to 15: 0xE5 gives 14, then 5 once hexDigit
  // masks it, so %E5.
  for (unsigned char c : text) {
    if (keep(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hexDigit(c >> 4);
      out += hexDigit(c);
    }
  }
  return out;
}

std::string encodeSegment(std::string_view segment) { return percentEncode(segment, isUnreserved); }

std::string encodePath(std::string_view path) {
  return percentEncode(path, [](unsigned char c) { return c == '/' || isUnreserved(c); });
}

std::string fileUri(const std::filesystem::path& absolute) { return "file://" + encodePath(absolute.generic_string()); }

Decoded percentDecode(std::string_view text, bool plusIsSpace) {
  Decoded d;
  d.text.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+' && plusIsSpace) {
      d.text += ' ';
    } else if (c != '%') {
      d.text += c;
    } else {
      // A digit past the end counts as invalid, so a text ending in "%4" reports that % instead of
      // reading beyond it.
      int hi = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
      int lo = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
      if (hi < 0 || lo < 0) {
        d.badEscape = i;
        return d;
      }
      d.text += static_cast<char>(hi * 16 + lo);
      i += 2;
    }
  }
  return d;
}

std::optional<std::filesystem::path> pathOfFileUri(std::string_view uri) {
  static constexpr std::string_view kScheme = "file://";
  if (uri.substr(0, kScheme.size()) != kScheme) return std::nullopt;
  uri.remove_prefix(kScheme.size());
  if (uri.substr(0, 9) == "localhost") uri.remove_prefix(9);
  if (uri.empty() || uri.front() != '/') return std::nullopt;  // a remote host
  // The cut comes before decoding, so an escaped # stays in the name: "/a%23b#c" gives "/a#b".
  uri = uri.substr(0, uri.find_first_of("?#"));
  Decoded path = percentDecode(uri);
  if (!path.ok() || path.text.find('\0') != std::string::npos) return std::nullopt;
  return std::filesystem::path(path.text).lexically_normal();
}

}  // namespace unitpack::host
