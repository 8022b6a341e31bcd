// The language variants of keys: the languages the game reads a key in
// (displayText_ru is displayText for a player whose game runs in Russian, by
// the ISO 639-1 code), and which keys of a node the game reads so. The
// package's module 节点/语言 (nodes/language.cpp) registers the variants of
// five keys in the languages it offers; the vocabulary, the checks and editors
// read the rest from the same data.
#pragma once

#include <optional>
#include <span>
#include <string>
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

// Whether `code` is how the game names a language after a text key:
// an ISO 639-1 code in lower case (zh, ru), optionally with a region or a
// script after - or _ (zh_CN, pt-BR, zh_Hant).
bool isLanguageCode(std::string_view code);
// The same as an RE2 expression, for a key's {LANG} placeholder.
const std::string& languageCodePattern();

// A key written as a language variant, KEY_CODE: the key and the code as
// written (the code's region kept with it: displayText_zh_cn is displayText
// and zh_cn); nullopt for a key without an underscore. Says nothing of
// whether either is known.
struct VariantParts {
  std::string_view base, code;
};
std::optional<VariantParts> splitLanguageVariant(std::string_view key);

// The rows of a node's keys that the game also reads as KEY_{LANG}: where the
// vocabulary documents KEY_{LANG} (a row or a key the game also reads) and
// offers KEY itself. In the vocabulary's order.
std::vector<const KeyRow*> languageVariantBases(std::string_view node);

}  // namespace unitpack::package
