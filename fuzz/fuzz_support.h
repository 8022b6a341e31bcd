// Fuzz support: the package loaded once per process, from the archive the
// build makes, for the targets that need the registry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/host.h"
#include "host/text.h"
#include "package/open.h"

namespace unitpack::fuzz {

inline const host::Host& loadedPackage() {
  static const auto opened = [] {
    package::OpenOptions o;
    o.archive = std::filesystem::path(UNITPACK_FUZZ_ARCHIVE);
    return package::open(std::move(o));
  }();
  return *opened.host;
}

inline std::string_view asText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Whether the input is UTF-8: the front ends give the engine nothing else.
inline bool isUtf8(std::string_view text) { return !host::firstInvalidUtf8(text); }

// Stops the run with the finding's description: libFuzzer keeps the input.
[[noreturn]] inline void fail(const std::string& what) {
  fprintf(stderr, "fuzz finding: %s\n", what.c_str());
  abort();
}

}  // namespace unitpack::fuzz
