/*
 * Has libsodium encode into a string it sized beforehand.
 */
#include "host/base64.h"

#include <sodium.h>

namespace unitpack::host {

std::string base64(std::string_view bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  // Counted in the length: 3 input bytes give 5, cut to 4; none give 1, cut to 0.
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

}  // namespace unitpack::host
