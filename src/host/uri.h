// Percent-encoding and file: URIs (RFC 3986), written once for every front
// end: the HTTP client's addresses, the language server's document URIs, the
// web server's request targets, the MCP server's resource URIs and the SARIF
// report's artifact locations.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace unitpack::host {

// The value of a hexadecimal digit in either case, or -1.
int hexValue(char c);
// The upper-case hexadecimal digit of 0…15: RFC 3986 §2.1 asks producers for upper case.
char hexDigit(unsigned value);

// A byte that stands for itself anywhere in a URI: ALPHA, DIGIT, '-', '.', '_', '~'.
bool isUnreserved(unsigned char c);

// `text` with every byte that `keep` refuses written as %XX.
std::string percentEncode(std::string_view text, bool (*keep)(unsigned char));
// One path segment (or a query's name or value): every byte but the unreserved ones escaped, '/' too.
std::string encodeSegment(std::string_view segment);
// A file path as a URI path, absolute or relative: each segment as encodeSegment writes it, the '/' between
// them kept. Escaping ':' as well keeps a relative path from reading as a scheme.
std::string encodePath(std::string_view path);
// The file: URI of an absolute local path: "file://" and its generic form as encodePath writes it
// ("/tmp/my mod/坦克" → "file:///tmp/my%20mod/%E5%9D%A6%E5%85%8B").
std::string fileUri(const std::filesystem::path& absolute);

// Percent-decoded text, or where it could not be decoded.
struct Decoded {
  std::string text;
  std::optional<size_t> badEscape;  // the offset of the first '%' not followed by two hex digits
  bool ok() const { return !badEscape; }
};
// Decodes %XX escapes (either case); with `plusIsSpace` (a form's query parts) '+' is a space.
Decoded percentDecode(std::string_view text, bool plusIsSpace = false);

// The local path of a file: URI ("file:///…" or "file://localhost/…"), percent escapes decoded and the path
// made lexically normal; what follows a '?' or '#' is not part of it. nullopt for another scheme, another
// host, a malformed escape or an escaped NUL byte.
std::optional<std::filesystem::path> pathOfFileUri(std::string_view uri);

}  // namespace unitpack::host
