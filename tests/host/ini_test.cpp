/*
 * Checks how mod .ini text is split into sections, keys and values, and how a repeated name is
 * refused. IniArray::parse gives either a whole result or none; on refusal it fills the Failure it
 * was handed with the offending line and the line of the first occurrence. Lookups then go by
 * section header, brackets included, and key. Line numbers count from 1 and include comments and
 * blank lines.
 */
#include "host/ini.h"

#include <gtest/gtest.h>

namespace unitpack::host {
namespace {

TEST(IniArray, ReadsFilesAsModdersWriteThem) {
  // Mixes a byte order mark, CRLF ends, indentation, blanks around values and a last line without
  // a line break. The escape \xBF ends at the # after it; a hex digit in that place would be read
  // as part of the escape.
  std::string text =
      "\xEF\xBB\xBF# a comment\r\n"
      "[core]\r\n"
      "  name: tank\r\n"
      "price :  500 \r\n"
      "\r\n"
      "    # indented comment: with a colon\r\n"
      "[graphics]\r\n"
      "image: tank.png";
  auto ini = IniArray::parse(text);
  ASSERT_TRUE(ini);
  EXPECT_TRUE(ini->contains("[core]"));
  EXPECT_TRUE(ini->contains("[core]", "name"));
  EXPECT_EQ(ini->get("[core]", "name"), "tank");
  EXPECT_EQ(ini->get("[core]", "price"), "500");
  EXPECT_EQ(ini->get("[graphics]", "image"), "tank.png");
  EXPECT_FALSE(ini->contains("[core]", "image"));
  EXPECT_FALSE(ini->contains("[attack]", "canAttack"));  // section missing
  EXPECT_EQ(ini->get("[core]")->line, 2);
}

TEST(IniArray, ValuesMayKeepColonsAndRunOverLinesInTripleQuotes) {
  std::string text =
      "[action_a]\n"
      "text: Build: now\n"
      "setUnitMemory: \"\"\"\n"
      "a: 1,\n"
      "text: 2\n"
      "\"\"\"\n"
      "price: 5\n";
  auto ini = IniArray::parse(text);
  ASSERT_TRUE(ini);
  // The first colon parts key from value, so later colons stay in the value.
  EXPECT_EQ(ini->get("[action_a]", "text"), "Build: now");
  // The value starts right after the opening quotes, hence its leading line break. The lines
  // inside are text, not keys, which the check for "a" below confirms.
  EXPECT_EQ(ini->get("[action_a]", "setUnitMemory"), "\na: 1,\ntext: 2\n");
  EXPECT_EQ(ini->get("[action_a]", "price"), "5");
  EXPECT_FALSE(ini->contains("[action_a]", "a"));
}

TEST(IniArray, RepeatedHeadersOrKeysGiveNoResultAndNameTheLine) {
  struct Case {
    const char* text;
    int line, firstLine;
  };
  for (const Case& c : {Case{"[core]\nname: a\n[core]\n", 3, 1}, Case{"[core]\nname: a\n\nname: b\n", 4, 2},
                        Case{"[a]\n[b]\n[a]\n", 3, 1}}) {
    SCOPED_TRACE(c.text);
    IniArray::Failure failure{};
    EXPECT_FALSE(IniArray::parse(c.text, &failure));
    EXPECT_EQ(failure.line, c.line);
    EXPECT_EQ(failure.firstLine, c.firstLine);
    EXPECT_FALSE(failure.what.empty());
  }
}

TEST(IniArray, SameKeyInTwoSectionsIsFine) {
  auto ini = IniArray::parse("[turret_a]\nx: 1\n[turret_b]\nx: 2\n");
  ASSERT_TRUE(ini);
  EXPECT_EQ(ini->get("[turret_b]", "x"), "2");
}

TEST(IniArray, AfterALargeSectionKeysAreJudgedInTheirOwnSection) {
  std::string big = "[a]\n";
  for (int i = 0; i < 500; ++i) big += "k" + std::to_string(i) + ": " + std::to_string(i) + "\n";
  auto ini = IniArray::parse(big + "[b]\nk1: x\nk2: y\n");
  ASSERT_TRUE(ini);
  EXPECT_EQ(ini->get("[a]")->keys.size(), 500u);
  EXPECT_EQ(ini->get("[b]", "k1"), "x");
  IniArray::Failure failure{};
  EXPECT_FALSE(IniArray::parse(big + "[b]\nk1: x\nk1: y\n", &failure));
  EXPECT_EQ(failure.line, 504);
  EXPECT_EQ(failure.firstLine, 503);
  EXPECT_EQ(failure.what, "key k1 occurs twice in [b]");
}

TEST(IniArray, EmptyTextParsesToNoSections) {
  auto ini = IniArray::parse("");
  // Empty text is a valid result with no sections, unlike the missing result of a refusal.
  ASSERT_TRUE(ini);
  EXPECT_TRUE(ini->sections().empty());
}

}  // namespace
}  // namespace unitpack::host
