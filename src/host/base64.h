// Base64 (the standard alphabet, with padding), by libsodium: for the keys and
// signatures of notices and the pictures a front end inlines as data: URLs.
#pragma once

#include <string>
#include <string_view>

namespace unitpack::host {

std::string base64(std::string_view bytes);

}  // namespace unitpack::host
