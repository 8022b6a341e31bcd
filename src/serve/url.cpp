/*
 * Cuts a request target at '?', '&' and '=' while it is still encoded and only then decodes the
 * pieces, so an escaped separator stays part of its value: "/api/file?path=a%26b" gives the path
 * "/api/file" and one parameter, path = "a&b".
 */
#include "serve/url.h"

#include "host/uri.h"

namespace unitpack::serve {

namespace {

std::optional<std::string> decoded(std::string_view text, bool plusIsSpace) {
  host::Decoded d = host::percentDecode(text, plusIsSpace);
  if (!d.ok()) return std::nullopt;
  return std::move(d.text);
}

}  // namespace

std::optional<Target> parseTarget(std::string_view target) {
  Target t;
  size_t q = target.find('?');
  auto path = decoded(target.substr(0, q), false);
  if (!path || path->find('\0') != std::string::npos) return std::nullopt;
  t.path = std::move(*path);
  if (q == std::string_view::npos) return t;
  std::string_view query = target.substr(q + 1);
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view part = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (part.empty()) continue;
    size_t eq = part.find('=');
    auto name = decoded(part.substr(0, eq), true);
    // A part without '=' is a name with an empty value: "?a" gives a = "".
    auto value = decoded(eq == std::string_view::npos ? std::string_view() : part.substr(eq + 1), true);
    if (!name || !value) return std::nullopt;
    t.query[*name] = std::move(*value);
  }
  return t;
}

}  // namespace unitpack::serve
