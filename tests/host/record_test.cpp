/*
 * Checks the single-quoted, JSON-like records that describe an editor entry, in both directions.
 * RecordBuilder and JsonKeyWord write the text, and parseRecord reads it back into optional fields
 * plus the order they came in. Values are joined without escaping, so the reader has to find where
 * each one ends. The last tests cover how a record's kind is chosen from its tag and icon, and the
 * zip: prefix of picture icons.
 */
#include "host/record.h"

#include <gtest/gtest.h>

namespace unitpack::host {
namespace {

TEST(RecordBuilder, WritesMembersInCallOrderWithPriorityUnquoted) {
  std::string text = RecordBuilder()
                         .field("title", "真")
                         .field("text", "true")
                         .field("tip", "true")
                         .field("version", "布尔值")
                         .field("icon", "b")
                         .field("tag", "v")
                         .number("priority", 10)
                         .str();
  EXPECT_EQ(text, "{'title':'真','text':'true','tip':'true','version':'布尔值','icon':'b','tag':'v','priority':10}");
}

// An empty value still gets its member.
TEST(RecordBuilder, JoinsValuesUnescaped) {
  // A regular-expression key goes into the text exactly as given.
  EXPECT_EQ(RecordBuilder().field("text", "text_.*:").field("tip", "").str(), "{'text':'text_.*:','tip':''}");
}

TEST(ParseRecord, ReadsBackEveryField) {
  auto f = parseRecord("{'tag':'k','title':'name','tip':'单位名称','text':'name:','version':'core'}");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->tag, "k");
  EXPECT_EQ(f->title, "name");
  EXPECT_EQ(f->tip, "单位名称");
  EXPECT_EQ(f->text, "name:");
  EXPECT_EQ(f->version, "core");
  EXPECT_FALSE(f->icon);
  EXPECT_FALSE(f->priority);
  // order names just the fields the text holds, in its own order; icon and priority are absent and
  // stay unset.
  EXPECT_EQ(f->order, (std::vector<std::string>{"tag", "title", "tip", "text", "version"}));
}

TEST(ParseRecord, ValuesMayHoldBracesCommasColonsAndLineBreaks) {
  // The \n here are real line breaks inside the value. The comma in "a, b" does not end the field,
  // nor does the brace after x end the record.
  auto f = parseRecord("{'title':'基础模板','text':'[core]\nname: a, b {x}\nprice: 1','priority':10}");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->text, "[core]\nname: a, b {x}\nprice: 1");
  EXPECT_EQ(f->priority, 10);
}

TEST(ParseRecord, TellsPlainEntriesAndMalformedObjectsApart) {
  // In turn: a blank, a bare word, a missing brace, an unquoted value, a space after the brace, a
  // priority that is no number, and an unquoted key. Even the single trailing space makes the text
  // a plain entry.
  for (const char* text : {" ", "numberOfUnitsInEnemyTeam", "{'title':'x'", "{'title':x}", "{'title':'x'} ",
                           "{'priority':ten}", "{title:'x'}"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parseRecord(text));
    EXPECT_FALSE(isObjectRecord(text));
  }
  EXPECT_TRUE(isObjectRecord("{'text':''}"));
}

TEST(JsonKeyWord, HoldsOnlyTheFieldsSetInTheOrderFirstSet) {
  JsonKeyWord k;
  k.setIcon("zip:shared/beam.png").setTitle("beam").setTip("SHARED:beam").setText("beam.png");
  // The title is set a second time here and still comes out in second place, after icon, and only
  // once.
  k.setVersion("游戏内部资源").setPriority(10).setTitle("beam");
  std::string text = k.toJson();
  EXPECT_EQ(text,
            "{'icon':'zip:shared/beam.png','title':'beam','tip':'SHARED:beam','text':'beam.png',"
            "'version':'游戏内部资源','priority':10}");
  auto f = parseRecord(text);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->priority, 10);
  EXPECT_FALSE(f->tag);
}

TEST(RecordKinds, ComeFromTheTagThenTheIcon) {
  using K = RecordKind;
  struct Case {
    std::optional<std::string> tag, icon;
    K kind;
  };
  // A known tag decides before the icon is looked at, so "k" with a picture icon is still a node
  // key. "zipper" lacks the colon of the prefix and is no picture, and a pair that fits no rule is
  // Other.
  const Case cases[] = {
      {"k", std::nullopt, K::NodeKey},
      {"v", "b", K::ValueProposal},
      {"b", "b", K::SectionHeader},
      {"mb", std::nullopt, K::Template},
      {"move", "t", K::MovementType},
      {std::nullopt, "s", K::SelfName},
      {std::nullopt, "zip:shared/beam.png", K::Picture},
      {std::nullopt, "zipper", K::Other},
      {"a", "f", K::Other},
      {std::nullopt, std::nullopt, K::Other},
      {"k", "zip:x.png", K::NodeKey},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(recordKind(c.tag, c.icon), c.kind) << c.tag.value_or("-") << " " << c.icon.value_or("-");
  }
}

TEST(RecordKinds, PictureIconsCarryTheirArchivePath) {
  EXPECT_EQ(pictureIcon("shared/beam.png"), "zip:shared/beam.png");
  EXPECT_EQ(pictureOf("zip:shared/beam.png"), "shared/beam.png");
  // The bare prefix gives an empty path, which differs from no picture at all. The prefix is
  // matched by case, so "Zip:" gives none.
  EXPECT_EQ(pictureOf("zip:"), "");
  EXPECT_EQ(pictureOf("b"), std::nullopt);
  EXPECT_EQ(pictureOf("Zip:shared/beam.png"), std::nullopt);
}

}  // namespace
}  // namespace unitpack::host
