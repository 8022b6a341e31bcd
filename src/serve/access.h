// Who may use a running `unitpack serve`: whoever holds the random token of
// this run. The printed address carries it after '#', which a browser never
// sends nor keeps once the page has replaced its history entry; the page trades
// it (POST /api/session) for a cookie (HttpOnly, SameSite=Strict) that every
// later request carries. The cookie's name carries the port, so two servers on
// one machine do not take each other's token.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace unitpack::serve {

class Access {
 public:
  // A fresh random token (256 bits, hex).
  explicit Access(int port);
  // A given token (tests).
  Access(int port, std::string token);

  const std::string& token() const { return token_; }
  const std::string& cookieName() const { return cookieName_; }
  // The Set-Cookie value that hands the token to the browser.
  std::string setCookie() const;

  // True when the Cookie header carries this run's token; compared in constant time.
  bool allows(std::string_view cookieHeader) const;
  // True when `candidate` is this run's token; in constant time.
  bool matches(std::string_view candidate) const;

 private:
  std::string token_;
  std::string cookieName_;
};

// The value of one cookie in a Cookie header, nullopt when absent.
std::optional<std::string_view> cookieValue(std::string_view header, std::string_view name);

}  // namespace unitpack::serve
