// gzip for the web server's answers (zlib).
#pragma once

#include <string>
#include <string_view>

namespace unitpack::serve {

// The gzip form of `bytes` (RFC 1952), at zlib level `level` (1 fastest, 9 smallest).
std::string gzip(std::string_view bytes, int level = 6);
// True when an Accept-Encoding header accepts gzip (a "gzip" coding whose q is not 0).
bool acceptsGzip(std::string_view acceptEncoding);
// True for a Content-Type worth compressing: text, JSON, JavaScript, SVG.
bool compressible(std::string_view contentType);

}  // namespace unitpack::serve
