// Test support: the shared corpus of real unit files, which stands beside the
// checkout (UNITPACK_CORPUS names another place). Tests that read it skip when
// it is not there.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace unitpack::testing {

inline std::optional<std::filesystem::path> corpusDir() {
  const char* named = std::getenv("UNITPACK_CORPUS");
  for (std::filesystem::path p : {named ? std::filesystem::path(named) : std::filesystem::path(UNITPACK_CORPUS_DIR),
                                  std::filesystem::path("/work/shared/corpus")}) {
    if (std::filesystem::is_directory(p)) return p;
  }
  return std::nullopt;
}

}  // namespace unitpack::testing
