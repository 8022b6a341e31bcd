/*
 * Makes one run's token, hands it to the browser in a Set-Cookie value and checks what later
 * requests bring back. allows() finds this port's cookie with cookieValue() and passes its value
 * on to matches(), which does the comparison.
 */
#include "serve/access.h"

#include <sodium.h>

#include <stdexcept>

namespace unitpack::serve {

namespace {

std::string randomToken() {
  if (sodium_init() < 0) throw std::runtime_error("the random number source is not available");
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  // Two hex digits for each byte plus the closing NUL: 32 bytes need 65 chars.
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

Access::Access(int port) : Access(port, randomToken()) {}

Access::Access(int port, std::string token)
    : token_(std::move(token)), cookieName_("unitpack-" + std::to_string(port)) {}

std::string Access::setCookie() const { return cookieName_ + "=" + token_ + "; Path=/; HttpOnly; SameSite=Strict"; }

bool Access::matches(std::string_view candidate) const {
  // sodium_memcmp reads token_.size() bytes from both sides, so a differing length must stop here;
  // an empty token matches nothing.
  if (candidate.size() != token_.size() || token_.empty()) return false;
  return sodium_memcmp(candidate.data(), token_.data(), token_.size()) == 0;
}

bool Access::allows(std::string_view cookieHeader) const {
  auto cookie = cookieValue(cookieHeader, cookieName_);
  return cookie && matches(*cookie);
}

// The result is a view into `header` and must not outlive its text. The first cookie of that name
// wins.
std::optional<std::string_view> cookieValue(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    size_t semi = header.find(';');
    std::string_view pair = trim(header.substr(0, semi));
    header = semi == std::string_view::npos ? std::string_view() : header.substr(semi + 1);
    size_t eq = pair.find('=');
    if (eq != std::string_view::npos && trim(pair.substr(0, eq)) == name) return trim(pair.substr(eq + 1));
  }
  return std::nullopt;
}

}  // namespace unitpack::serve
