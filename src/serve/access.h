// Who may use a running `unitpack serve`: whoever holds the random token of
// this run, given once in the address (`?token=`) and then kept by the browser
// as a cookie (HttpOnly, SameSite=Strict). The cookie's name carries the port,
// so two servers on one machine do not take each other's token.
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

  // True when the query's token or the Cookie header's token is this run's;
  // compared in constant time.
  bool allows(const std::optional<std::string>& queryToken, std::string_view cookieHeader) const;

 private:
  bool matches(std::string_view candidate) const;
  std::string token_;
  std::string cookieName_;
};

// The value of one cookie in a Cookie header, nullopt when absent.
std::optional<std::string_view> cookieValue(std::string_view header, std::string_view name);

}  // namespace unitpack::serve
