// The language variants of keys: the languages the game reads a key in
// (displayText_ru is displayText for a player whose game runs in Russian, by
// the ISO 639-1 code), and which keys of a node the game reads so. The
// package's module 节点/语言 registers the variants of five keys in the
// languages it offers; editors offer the rest from the same data.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "package/vocabulary.h"

namespace unitpack::package {

struct Language {
  std::string_view code;  // ISO 639-1, as the key's suffix: "zh"
  std::string_view name;  // Chinese: "中文"
  bool offered;           // registered by the package's own variants
};
// The languages in the order offered: the package's first.
std::span<const Language> languages();
// The language of a code, or nullptr.
const Language* findLanguage(std::string_view code);

// The rows of a node's keys that the game also reads as KEY_{LANG}: where the
// vocabulary documents KEY_{LANG} (a row or a key the game also reads) and
// offers KEY itself. In the vocabulary's order.
std::vector<const KeyRow*> languageVariantBases(std::string_view node);

}  // namespace unitpack::package
