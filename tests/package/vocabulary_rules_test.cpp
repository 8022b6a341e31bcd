// Rules every node vocabulary keeps, checked on all 17 tables.
#include <gtest/gtest.h>

#include <set>

#include "package/vocabulary.h"

namespace unitpack::package {
namespace {

bool holdsQuoteOrBackslash(std::string_view s) { return s.find_first_of("'\"\\") != std::string_view::npos; }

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

INSTANTIATE_TEST_SUITE_P(Nodes, EveryVocabulary, ::testing::ValuesIn(vocabulariesInLoadOrder().begin(),
                                                                     vocabulariesInLoadOrder().end()),
                         [](const auto& test) { return std::string(test.param->name); });

}  // namespace
}  // namespace unitpack::package
