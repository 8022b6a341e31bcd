// The tolerant parser: every line kept with its place, whatever the line ends.
#include <gtest/gtest.h>

#include "model/source.h"

namespace unitpack::model {
namespace {

TEST(Source, KeepsRepeatsAndPositionsWithAnyLineEnd) {
  for (std::string end : {"\n", "\r\n", "\r"}) {
    std::string text = "\xEF\xBB\xBF[core]" + end + "name: a" + end + "  name :b " + end + "[core]" + end + "# note" +
                       end + "price: 5";
    SourceFile f = parseSource(text);
    EXPECT_TRUE(f.bom);
    ASSERT_EQ(f.sections.size(), 2u) << "line end " << end.size();
    ASSERT_EQ(f.sections[0].keys.size(), 2u);
    EXPECT_EQ(f.sections[0].keys[1].key, "name");
    EXPECT_EQ(f.sections[0].keys[1].value, "b");
    EXPECT_EQ(f.sections[0].keys[1].keySpan, (Span{2, 2, 6}));
    EXPECT_EQ(f.sections[0].lastLine, 2);
    EXPECT_EQ(f.sections[1].keys[0].keySpan.line, 5);
  }
}

TEST(Source, TripleQuotesJoinLinesAndAnOpenOneRunsToTheEnd) {
  SourceFile f = parseSource("[core]\nupdateUnitMemory: \"\"\"\na = 1,\nb = 2\n\"\"\"\nmass: 3\n");
  ASSERT_EQ(f.sections[0].keys.size(), 2u);
  EXPECT_EQ(f.sections[0].keys[0].value, "a = 1,b = 2");
  EXPECT_EQ(f.sections[0].keys[0].lastLine, 4);
  EXPECT_TRUE(f.oddities.empty());

  SourceFile open = parseSource("[core]\nx: \"\"\"never\n[graphics]\n");
  EXPECT_TRUE(open.sections[0].keys[0].unterminated);
  EXPECT_EQ(open.sections.size(), 1u);
}

TEST(Source, SeparatorsTheGameMisreadsAndOddLines) {
  SourceFile f = parseSource(
      "[core]\nmaxHp=5\nmass\xEF\xBC\x9A"
      "3\nimage: ROOT:a.png\njunk\n=======\n[open\n");
  const auto& keys = f.sections[0].keys;
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].separator, Separator::Equals);
  EXPECT_EQ(keys[1].separator, Separator::FullWidthColon);
  EXPECT_EQ(keys[1].value, "3");
  EXPECT_EQ(keys[2].value, "ROOT:a.png");
  ASSERT_EQ(f.oddities.size(), 3u);
  EXPECT_EQ(f.oddities[0].kind, Oddity::Kind::NoSeparator);
  EXPECT_EQ(f.oddities[1].kind, Oddity::Kind::MergeMarker);
  EXPECT_EQ(f.oddities[2].kind, Oddity::Kind::UnclosedHeader);
}

TEST(Source, ColumnsInCodePointsAndUtf16) {
  std::string s = "名\xF0\x9F\x98\x80x";  // 3-byte, 4-byte, 1-byte
  EXPECT_EQ(codePoints(s, 7), 2);
  EXPECT_EQ(utf16Units(s, 7), 3);
  EXPECT_EQ(utf16Units(s, 8), 4);
}

}  // namespace
}  // namespace unitpack::model
