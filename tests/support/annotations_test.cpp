// The test annotations themselves: marks out, positions in bytes, code points
// and UTF-16 units.
#include "support/annotations.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace unitpack::testing {
namespace {

TEST(Annotations, PointsAndRangesLeaveTheTextAndKnowTheirColumns) {
  Annotations a("[co^re]\n$key^生命😀$after^x: [[10]]\n$v[[真]]");
  EXPECT_EQ(a.code(), "[core]\n生命😀x: 10\n真");
  const auto p = a.point();
  EXPECT_EQ(p.line, 0);
  EXPECT_EQ(p.byte, 3u);
  EXPECT_EQ(p.offset, 3u);
  const auto after = a.point("after");
  EXPECT_EQ(after.line, 1);
  EXPECT_EQ(after.byte, 10u);   // 生 命 three bytes each, 😀 four
  EXPECT_EQ(after.column, 3u);  // three code points
  EXPECT_EQ(after.utf16, 4u);   // 😀 takes two units
  EXPECT_EQ(a.point("key").byte, 0u);
  const auto r = a.range();
  EXPECT_EQ(r.begin.column, 6u);
  EXPECT_EQ(r.end.column, 8u);
  EXPECT_EQ(a.range("v").begin.line, 2);
  EXPECT_EQ(a.range("v").end.byte, 3u);
}

TEST(Annotations, RepeatedNamesAndBadMarks) {
  Annotations a("$p^a\n$p^b");
  ASSERT_EQ(a.points("p").size(), 2u);
  EXPECT_EQ(a.points("p")[1].line, 1);
  EXPECT_THROW(a.point("p"), std::invalid_argument);  // not exactly one
  EXPECT_THROW(a.point(), std::invalid_argument);
  EXPECT_THROW(Annotations("[[open"), std::invalid_argument);
  EXPECT_THROW(Annotations("$x no mark"), std::invalid_argument);
  EXPECT_EQ(Annotations("a]]b").code(), "a]]b");  // a close without an open is text
}

}  // namespace
}  // namespace unitpack::testing
