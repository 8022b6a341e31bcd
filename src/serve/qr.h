// The server's address as a QR code drawn on a terminal, so that a phone's
// camera can open it.
#pragma once

#include <string>
#include <string_view>

namespace unitpack::serve {

// Lines of half-block characters with explicit black and white colours (so
// the code reads on a dark or a light terminal), two modules a character
// cell, with the quiet zone around it. Empty when the text cannot be encoded.
std::string qrLines(std::string_view text);

}  // namespace unitpack::serve
