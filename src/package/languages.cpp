// The table of languages and of the keys the game reads in language variants.
#include "package/languages.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace unitpack::package {

namespace {

// The package's own four first; then the codes real mods also write.
constexpr Language kLanguages[] = {
    {"zh", "中文", true},      {"en", "英文", true},    {"ru", "俄文", true},      {"ja", "日语", true},
    {"de", "德文", false},     {"fr", "法文", false},   {"es", "西班牙文", false}, {"pt", "葡萄牙文", false},
    {"it", "意大利文", false}, {"pl", "波兰文", false}, {"tr", "土耳其文", false}, {"uk", "乌克兰文", false},
    {"nl", "荷兰文", false},   {"ko", "韩文", false},
};

// ISO 639-1: every two-letter language code.
constexpr std::string_view kIso639_1[] = {
    "aa", "ab", "ae", "af", "ak", "am", "an", "ar", "as", "av", "ay", "az", "ba", "be", "bg", "bh", "bi", "bm", "bn",
    "bo", "br", "bs", "ca", "ce", "ch", "co", "cr", "cs", "cu", "cv", "cy", "da", "de", "dv", "dz", "ee", "el", "en",
    "eo", "es", "et", "eu", "fa", "ff", "fi", "fj", "fo", "fr", "fy", "ga", "gd", "gl", "gn", "gu", "gv", "ha", "he",
    "hi", "ho", "hr", "ht", "hu", "hy", "hz", "ia", "id", "ie", "ig", "ii", "ik", "io", "is", "it", "iu", "ja", "jv",
    "ka", "kg", "ki", "kj", "kk", "kl", "km", "kn", "ko", "kr", "ks", "ku", "kv", "kw", "ky", "la", "lb", "lg", "li",
    "ln", "lo", "lt", "lu", "lv", "mg", "mh", "mi", "mk", "ml", "mn", "mr", "ms", "mt", "my", "na", "nb", "nd", "ne",
    "ng", "nl", "nn", "no", "nr", "nv", "ny", "oc", "oj", "om", "or", "os", "pa", "pi", "pl", "ps", "pt", "qu", "rm",
    "rn", "ro", "ru", "rw", "sa", "sc", "sd", "se", "sg", "si", "sk", "sl", "sm", "sn", "so", "sq", "sr", "ss", "st",
    "su", "sv", "sw", "ta", "te", "tg", "th", "ti", "tk", "tl", "tn", "to", "tr", "ts", "tt", "tw", "ty", "ug", "uk",
    "ur", "uz", "ve", "vi", "vo", "wa", "wo", "xh", "yi", "yo", "za", "zh", "zu",
};

// The binary search relies on kIso639_1 staying in ascending order; a code added out of place may
// not be found. The match is exact, so "ZH" and an empty string both give false.
bool isIsoCode(std::string_view code) { return std::binary_search(std::begin(kIso639_1), std::end(kIso639_1), code); }

// all_of is true for an empty range, hence the separate empty test. The ranges are plain ASCII, so
// the bytes of Chinese text fail whatever the locale.
bool isLetters(std::string_view s) {
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// A region (CN, br) or a script (Hant) after a language code.
bool isRegion(std::string_view s) { return (s.size() == 2 || s.size() == 4) && isLetters(s); }

// The underscore belongs to the placeholder, so cutting it off leaves the bare key.
constexpr std::string_view kLangPlaceholder = "_{LANG}";

// KEY for KEY_{LANG}; "" for anything else, and for a family (canBuild_#_…_{LANG}).
std::string_view variantBase(std::string_view written) {
  // The <= also turns away a bare "_{LANG}", which would leave an empty key.
  if (written.size() <= kLangPlaceholder.size() || !written.ends_with(kLangPlaceholder)) return {};
  std::string_view base = written.substr(0, written.size() - kLangPlaceholder.size());
  // The result is a view into `written`, so it lives no longer than that text.
  return base.find_first_of("#{}.*") == std::string_view::npos ? base : std::string_view();
}

}  // namespace

bool isLanguageCode(std::string_view code) {
  // A size above 3 makes code[2] readable and leaves something after the separator: "zh_Hant"
  // splits into "zh" and "Hant", while "zh_" falls through and fails as a plain code.
  if (code.size() > 3 && (code[2] == '_' || code[2] == '-'))
    return isIsoCode(code.substr(0, 2)) && isRegion(code.substr(3));
  return isIsoCode(code);
}

// Must accept the same codes as isLanguageCode, so change the two together. The pattern is
// unanchored, and its groups are non-capturing so that they don't shift the group numbers of an
// expression it is put into.
const std::string& languageCodePattern() {
  static const std::string pattern = [] {
    std::string out = "(?:";
    // The last code gets no bar, since an empty alternative would let a missing code match.
    for (std::string_view code : kIso639_1)
      out += std::string(code) + (code == kIso639_1[std::size(kIso639_1) - 1] ? "" : "|");
    return out + ")(?:[-_](?:[A-Za-z]{2}|[A-Za-z]{4}))?";
  }();
  return pattern;
}

std::optional<VariantParts> splitLanguageVariant(std::string_view key) {
  const size_t last = key.rfind('_');
  // An underscore in first place would leave an empty base, so "_zh" is no variant.
  if (last == std::string_view::npos || last == 0) return std::nullopt;
  // displayText_zh_cn: a region after a code belongs to the code.
  if (last >= 4 && key[last - 3] == '_' && isIsoCode(key.substr(last - 2, 2)) && isRegion(key.substr(last + 1))) {
    // For displayText_zh_cn, last is 14 and key[11] is the earlier underscore: the base is the
    // first 11 characters and the code starts at 12. Requiring last >= 4 keeps the base non-empty.
    return VariantParts{key.substr(0, last - 3), key.substr(last - 2)};
  }
  // A hyphenated region needs no special case: displayText_pt-BR splits at its one underscore into
  // displayText and pt-BR.
  return VariantParts{key.substr(0, last), key.substr(last + 1)};
}

std::span<const Language> languages() { return kLanguages; }

const Language* findLanguage(std::string_view code) {
  for (const auto& l : kLanguages) {
    // Compares the whole code, so "zh_CN" finds nothing; strip the region first.
    if (l.code == code) return &l;
  }
  return nullptr;
}

std::vector<const KeyRow*> languageVariantBases(std::string_view node) {
  std::vector<const KeyRow*> out;
  const NodeVocabulary* v = findVocabulary(node);
  // An unknown node gives an empty list here, whereas vocabularyOf in modules.cpp throws.
  if (!v) return out;
  auto add = [&](std::string_view base) {
    if (base.empty()) return;
    auto row =
        std::find_if(v->rows.begin(), v->rows.end(), [&](const KeyRow& r) { return r.key == base && r.offered; });
    // A base documented both in a row and in alsoRead is listed once. The pointers refer to the
    // vocabulary's own rows.
    if (row != v->rows.end() && std::find(out.begin(), out.end(), &*row) == out.end()) out.push_back(&*row);
  };
  // The order follows the _{LANG} entries, rows before alsoRead, and not the places of the base
  // rows.
  for (const auto& r : v->rows) add(variantBase(r.englishLine()));
  for (const auto& k : v->alsoRead) add(variantBase(k.key));
  return out;
}

}  // namespace unitpack::package
