// Rules every node vocabulary keeps, checked on all 17 tables.
#include <gtest/gtest.h>

#include <set>

#include "package/vocabulary.h"

namespace unitpack::package {
namespace {

// True when the text has a single quote, a double quote or a backslash; empty text gives false.
bool holdsQuoteOrBackslash(std::string_view s) { return s.find_first_of("'\"\\") != std::string_view::npos; }

// The parameter is a pointer, so each test body runs once per table and reads the table in place.
class EveryVocabulary : public ::testing::TestWithParam<const NodeVocabulary*> {};

TEST_P(EveryVocabulary, ValuesJoinIntoRecordsWithoutEscaping) {
  for (const auto& row : GetParam()->rows) {
    SCOPED_TRACE(std::string(row.key));
    EXPECT_FALSE(holdsQuoteOrBackslash(row.key));
    EXPECT_FALSE(holdsQuoteOrBackslash(row.title));
    EXPECT_FALSE(holdsQuoteOrBackslash(row.hint));
    EXPECT_FALSE(holdsQuoteOrBackslash(row.edit));
    EXPECT_FALSE(holdsQuoteOrBackslash(row.value.hint));
    for (const auto& v : row.value.values) {
      EXPECT_FALSE(holdsQuoteOrBackslash(v.value));
      EXPECT_FALSE(holdsQuoteOrBackslash(v.title));
    }
    for (const auto& extra : row.extra) EXPECT_FALSE(holdsQuoteOrBackslash(extra.value));
  }
}

TEST_P(EveryVocabulary, EachRowIsComplete) {
  // The set is new for each table, so the same details key may occur in two tables but not twice
  // in one.
  std::set<std::string_view> detailsKeys;
  for (const auto& row : GetParam()->rows) {
    SCOPED_TRACE(std::string(row.key));
    EXPECT_FALSE(row.key.empty());
    EXPECT_FALSE(row.title.empty());
    EXPECT_TRUE(detailsKeys.insert(row.detailsKey()).second) << "details key twice";
    if (row.value.kind == ValueKind::List) {
      EXPECT_FALSE(row.value.values.empty());
    }
    if (row.regex) {
      EXPECT_FALSE(row.english.empty()) << "an expression record shows a readable English line";
    }
  }
}

// Chinese prose: at least one CJK ideograph (U+4E00..U+9FFF, three bytes from E4 to E9 in UTF-8).
bool holdsChinese(std::string_view s) {
  // Stopping two bytes before the end means a lead byte counts only with room for its whole
  // character, and adding to i avoids unsigned underflow on text shorter than two bytes.
  for (size_t i = 0; i + 2 < s.size(); ++i) {
    // Where char is signed, 0xE5 would read as -27 and miss the range, hence the cast.
    auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0xE4 && c <= 0xE9) return true;
  }
  return false;
}

TEST_P(EveryVocabulary, HintsAreChineseProseOfAtMostAboutFiveHundredCharacters) {
  for (const auto& row : GetParam()->rows) {
    SCOPED_TRACE(std::string(row.detailsKey()));
    if (row.hint.empty()) continue;  // the five empty hints are checked below
    EXPECT_TRUE(holdsChinese(row.hint));
    size_t codePoints = 0;
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): E5 9D A6 61 is four bytes
    // but two code points.
    for (char c : row.hint) codePoints += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    EXPECT_LE(codePoints, 520u);
  }
}

// The comparison is order-sensitive: names come in load order, then row order, so moving a table
// or row can change the expected list.
TEST(AllVocabularies, ExactlyFiveHintsAreEmpty) {
  std::vector<std::string> empty;
  for (const NodeVocabulary* v : vocabulariesInLoadOrder()) {
    for (const auto& row : v->rows) {
      if (row.hint.empty()) empty.push_back(std::string(v->name) + " " + std::string(row.detailsKey()));
    }
  }
  EXPECT_EQ(empty,
            (std::vector<std::string>{"action takeResources_excludeUnitsWithoutCustomTarget1EqualTo",
                                      "action takeResources_saveFirstUnitToCustomTarget1",
                                      "action takeResources_saveFirstUnitToCustomTarget2", "effect pivotOffsetRandom",
                                      "projectile ignoreParentShootDamageMultiplier"}));
}

// begin() and end() come from separate calls, which must view the same storage. GoogleTest needs
// each table name to be unique and made of ASCII letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Nodes, EveryVocabulary,
                         ::testing::ValuesIn(vocabulariesInLoadOrder().begin(), vocabulariesInLoadOrder().end()),
                         [](const auto& test) { return std::string(test.param->name); });

}  // namespace
}  // namespace unitpack::package
