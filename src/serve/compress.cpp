/*
 * Packs answers with zlib and decides when packing applies. gzip() does the work in one call over
 * a buffer sized beforehand, acceptsGzip() reads the client's Accept-Encoding, and compressible()
 * judges the content type. The three share no state.
 */
#include "serve/compress.h"

#include <zlib.h>

#include <cctype>
#include <stdexcept>

namespace unitpack::serve {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// `lower` must already be lowercase, since only `a` is folded.
bool equalsLower(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != lower[i]) return false;
  }
  return true;
}

}  // namespace

std::string gzip(std::string_view bytes, int level) {
  z_stream z{};
  // 15 window bits, +16: a gzip header and trailer rather than zlib's.
  if (deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("zlib could not start compressing");
  }
  // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH has room to end
  // the stream.
  std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int status = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  // Checked only after deflateEnd, so zlib's state is released before the throw too.
  if (status != Z_STREAM_END) throw std::runtime_error("zlib could not compress an answer");
  return out;
}

bool acceptsGzip(std::string_view header) {
  while (!header.empty()) {
    size_t comma = header.find(',');
    std::string_view item = trim(header.substr(0, comma));
    header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
    size_t semi = item.find(';');
    std::string_view coding = trim(item.substr(0, semi));
    if (!equalsLower(coding, "gzip") && coding != "*") continue;
    if (semi == std::string_view::npos) return true;
    std::string_view param = trim(item.substr(semi + 1));
    // A parameter other than q carries no refusal, so the coding counts as accepted.
    if (param.size() < 2 || std::tolower(static_cast<unsigned char>(param[0])) != 'q' || param[1] != '=') return true;
    std::string_view q = trim(param.substr(2));
    // q=0, q=0.0, q=0.000: refused; any other weight accepts.
    if (q.empty() || q[0] != '0' || q.find_first_not_of("0.") != std::string_view::npos) return true;
    // "*;q=0" settles nothing for a gzip item named later, so the scan goes on; "gzip;q=0" refuses
    // at once. In "*;q=0, gzip" the second item still returns true.
    if (coding == "*") continue;
    return false;
  }
  return false;
}

bool compressible(std::string_view type) {
  return type.starts_with("text/") || type.starts_with("application/json") ||
         type.starts_with("application/javascript") || type.starts_with("image/svg+xml");
}

}  // namespace unitpack::serve
