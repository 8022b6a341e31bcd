// Highlight spans of the package's word group.
#include "engine/highlighter.h"

#include <gtest/gtest.h>

#include "package/package.h"
#include "support/loaded_package.h"

namespace unitpack::engine {
namespace {

// Checks word matching against a loaded package. The words are found in four lines of text, and
// the last check runs the same text under the light theme, where the first span takes another
// colour.
TEST(Highlighting, WholeWordsOnlyWithTheThemeColour) {
  testing::LoadedPackage newer(53);
  Highlighter h(newer.registry());
  // Columns count characters from 1, not bytes: on the last line NONE_X takes 4 to 9 and the two
  // Chinese characters 11 and 12, so the final NONE starts at 14, where a byte count would say 18.
  // The NONE inside NONE_X gives no span, because the underscore continues the word.
  std::string text = "[movement]\nmovementType: 跨水和悬崖\nimage: SHARED:beam.png\nx: NONE_X 无敌 NONE\n";
  auto spans = h.spans(text, Theme::Dark);
  struct Expect {
    int line;
    size_t column, length;
  };
  const Expect expected[] = {{2, 15, 5}, {3, 8, 6}, {4, 14, 4}};
  // ASSERT stops the test here on a wrong count, so the loop below cannot index past the end of
  // spans.
  ASSERT_EQ(spans.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(spans[i].line, expected[i].line);
    EXPECT_EQ(spans[i].column, expected[i].column);
    EXPECT_EQ(spans[i].length, expected[i].length);
    EXPECT_EQ(spans[i].colour, "#0ADFE4");
    EXPECT_TRUE(spans[i].bold);
  }
  EXPECT_EQ(h.spans(text, Theme::Light)[0].colour, "#259939");
}

// A BOM is no character of line 1, and a lone CR ends a line.
TEST(Highlighting, ABomShiftsNoColumnAndCrEndsALine) {
  testing::LoadedPackage newer(53);
  Highlighter h(newer.registry());
  struct Case {
    std::string text;
    int line;
    size_t column;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBFx NONE", 1, 3},
      {"\xEF\xBB\xBFNONE", 1, 1},
      {"x: 1\rmovementType: NONE", 2, 15},
      {"\xEF\xBB\xBF[movement]\r\nmovementType: NONE", 2, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto spans = h.spans(c.text, Theme::Dark);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].line, c.line);
    EXPECT_EQ(spans[0].column, c.column);
    EXPECT_EQ(spans[0].length, 4u);
  }
}

// Package 52 registers its words in the old form, which carries a single colour, so the theme
// passed in makes no difference.
TEST(Highlighting, TheOldFormHasOneColourForBothThemes) {
  testing::LoadedPackage older(52);
  Highlighter h(older.registry());
  auto dark = h.spans("movementType: LAND", Theme::Dark);
  auto light = h.spans("movementType: LAND", Theme::Light);
  ASSERT_EQ(dark.size(), 1u);
  EXPECT_EQ(dark[0].colour, "#239382");
  EXPECT_EQ(light[0].colour, "#239382");
  EXPECT_FALSE(dark[0].bold);
}

// The shorter word is a prefix of the longer one and is registered first, yet the span covers all
// 16 characters of OVER_CLIFF_WATER. The pattern then matches self.hp after the "if", at column
// 24.
TEST(Highlighting, LongerWordsWinAndPatternsMatchAnywhere) {
  host::Registry reg;
  reg.codeHighlight(false, true, false, false)
      .setDarkTheme("#111111", "0")
      .setLightTheme("#222222", "0")
      .add(std::vector<std::string>{"OVER_CLIFF", "OVER_CLIFF_WATER"})
      .add("self\\.[a-z]+", true);
  Highlighter h(reg);
  auto spans = h.spans("a: OVER_CLIFF_WATER if self.hp", Theme::Dark);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0].length, 16u);
  EXPECT_EQ(spans[1].column, 24u);
  EXPECT_TRUE(spans[1].italic);
}

// A line at a time: every line with its own line end, so that the pieces give
// the text back; each line's spans by column, and groups in registration
// order where two start at the same column.
TEST(Highlighting, LineByLineGivesEveryLineWithItsEndAndItsSpansByColumn) {
  // NONE is registered in both groups, so each NONE gives two spans at one column. The colours
  // tell which group a span came from.
  host::Registry reg;
  reg.codeHighlight(true, false, false, false).setDarkTheme("#111111", "0").add(std::vector<std::string>{"NONE"});
  reg.codeHighlight(false, true, false, false)
      .setDarkTheme("#222222", "0")
      .add(std::vector<std::string>{"NONE"})
      .add("self\\.[a-z]+", true);
  Highlighter h(reg);
  // Holds each kind of line end once: CR LF, a lone LF after an empty line, a lone CR, and none at
  // the end of the text. The BOM belongs to no line, so the first line is handed over starting at
  // x.
  const std::string text = "\xEF\xBB\xBFx: NONE if self.hp\r\n\ny: self.a NONE\rNONE";
  struct Line {
    std::string text, end;
    std::vector<std::pair<size_t, std::string>> spans;  // column, colour
  };
  std::vector<Line> seen;
  // The callback copies the views into strings of its own, so the comparison after the walk does
  // not depend on how long the views stay valid.
  h.eachLine(text, Theme::Dark, [&](std::string_view line, std::string_view end, auto spans) {
    Line l{std::string(line), std::string(end), {}};
    for (const auto& s : spans) l.spans.emplace_back(s.column, s.colour);
    seen.push_back(l);
  });
  const std::vector<Line> expected = {
      {"x: NONE if self.hp", "\r\n", {{4, "#111111"}, {4, "#222222"}, {12, "#222222"}}},
      {"", "\n", {}},
      {"y: self.a NONE", "\r", {{4, "#222222"}, {11, "#111111"}, {11, "#222222"}}},
      {"NONE", "", {{1, "#111111"}, {1, "#222222"}}},
  };
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].text, expected[i].text);
    EXPECT_EQ(seen[i].end, expected[i].end);
    EXPECT_EQ(seen[i].spans, expected[i].spans);
  }
  auto all = h.spans(text, Theme::Dark);  // the same spans, in one list
  ASSERT_EQ(all.size(), 8u);
  EXPECT_EQ(all[3].line, 3);
  EXPECT_EQ(all[7].line, 4);
}

// Walks one group through its states in order: dark alone serves both themes, then each theme has
// its own, then light alone serves dark. An old-form group reads its single colour instead, and
// gives an empty string while that is unset.
TEST(Highlighting, AThemeWithoutAColourTakesTheOtherOnesTheOldFormHasOneForBoth) {
  host::HighlightGroupData g;
  g.dark = std::make_pair(std::string("#111111"), std::string("0"));
  EXPECT_EQ(themeColour(g, Theme::Dark), "#111111");
  EXPECT_EQ(themeColour(g, Theme::Light), "#111111");
  g.light = std::make_pair(std::string("#222222"), std::string("0"));
  EXPECT_EQ(themeColour(g, Theme::Light), "#222222");
  g.dark.reset();
  EXPECT_EQ(themeColour(g, Theme::Dark), "#222222");
  host::HighlightGroupData old;
  old.newForm = false;
  EXPECT_EQ(themeColour(old, Theme::Dark), "");
  old.colour = std::make_pair(std::string("#239382"), std::string("0"));
  EXPECT_EQ(themeColour(old, Theme::Light), "#239382");
}

}  // namespace
}  // namespace unitpack::engine
