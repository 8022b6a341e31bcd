// The editor engine over the loaded package: sections, completion and details.
#include "engine/engine.h"

#include <gtest/gtest.h>

#include "package/package.h"
#include "package/vocabulary.h"
#include "support/annotations.h"
#include "support/loaded_package.h"

namespace unitpack::engine {
namespace {

// Checks the engine's answers against the loaded package: which node a section header belongs to,
// what completion offers at a position, and what details a key has. One engine is built on first
// use from the shared registry and serves nearly all the tests; the one on plain patterns builds
// two of its own from small registries. Completion tests go through completeAt(), which turns a
// marked text into a document and a position. Its results point into that document, so the
// documents are kept alive for the whole run.
const Engine& engine() {
  static const Engine e(testing::sharedLoad().registry());
  return e;
}

TEST(SectionNode, HeadersMapToTheFirstNodeWhosePatternMatchesTheWholeName) {
  struct Case {
    const char* header;
    std::optional<std::string> node;
  };
  // A pattern has to cover the whole name, so "[core_x]" is not core and "[global_resource_x]" is
  // not resource. Blanks around the brackets are ignored, but a name without brackets is no
  // header.
  const Case cases[] = {
      {"[core]", "core"},
      {"[核心]", "core"},
      {"  [core]  ", "core"},
      {"[core_x]", std::nullopt},
      {"[global_resource_x]", "global_resource"},
      {"[resource_gold]", "resource"},
      {"[hiddenAction_x]", "action"},
      {"[action_x]", "action"},
      {"[隐藏行为_x]", "action"},
      {"[腿脚_x]", "legorarm"},
      {"[leg_1]", "legorarm"},
      {"[胳膊_x]", "legorarm"},
      {"[ai]", "ai"},
      {"[电脑]", "ai"},
      {"[turret_main]", "turret"},
      {"[炮塔_main]", "turret"},
      {"[template_x]", std::nullopt},
      {"[comment_x]", std::nullopt},
      {"[unknown]", std::nullopt},
      {"core", std::nullopt},
      // Headers as the key translations write them.
      {"[腿_1]", "legorarm"},
      {"[手臂_left]", "legorarm"},
      {"[贴花_x]", "decal"},
      {"[模板_x]", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    EXPECT_EQ(engine().nodeOfHeader(c.header), c.node);
  }
}

// Name patterns that are a text, or a text and ".*", are decided by comparing
// texts; the answers are RE2's, which decides them once any pattern of the
// registry is another expression.
TEST(SectionNode, PlainNamePatternsAnswerAsTheirExpressionsDo) {
  // The two registries differ only in "digits", whose pattern is neither a text nor a text with
  // ".*"; that one node moves all the others to RE2.
  auto nodes = [](bool withExpression) {
    host::Registry reg;
    reg.node("unit", "unit_.*", "单位_.*");
    reg.node("core", "core", "核心");
    reg.node("later", "unit_x", "后");
    reg.node("any", "a.*", "任意");
    if (withExpression) reg.node("digits", "n[0-9]+", "数");
    return reg;
  };
  const host::Registry plain = nodes(false), mixed = nodes(true);
  const Engine byText(plain), byExpression(mixed);
  // An empty rest satisfies ".*", so "[unit_]" matches while "[unit]" lacks the underscore. A
  // blank inside the brackets belongs to the name, ".*" runs across a CR, and a cut-off UTF-8
  // character matches nothing.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"[unit_x]", "unit"},  // the first node by registration, not the exact text
      {"[unit_]", "unit"},       {"[unit]", std::nullopt},     {"[Unit_x]", std::nullopt}, {"[core]", "core"},
      {"[core ]", std::nullopt}, {"[核心]", "core"},           {"[单位_甲]", "unit"},      {"[a]", "any"},
      {"[a\rb]", "any"},         {"[\xE4\xBD]", std::nullopt},
  };
  for (const auto& [header, node] : cases) {
    SCOPED_TRACE(header);
    EXPECT_EQ(byText.nodeOfHeader(header), node);
    EXPECT_EQ(byExpression.nodeOfHeader(header), node);
  }
  // Only a real expression can match this name, which shows that the second engine does use RE2.
  EXPECT_EQ(byExpression.nodeOfHeader("[n12]"), "digits");
}

TEST(SectionNode, SectionTypesAsWrittenInFilesOrByUsers) {
  // A type may be a node's own name, a bare prefix such as "leg", a full section name, or a header
  // with its brackets.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"legorarm", "legorarm"},   {"leg", "legorarm"},         {"arm", "legorarm"},
      {"turret_main", "turret"},  {"[turret_main]", "turret"}, {"hiddenAction", "action"},
      {"核心", "core"},           {"腿", "legorarm"},          {"ai", "ai"},
      {"nonsense", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [type, node] : cases) {
    SCOPED_TRACE(type);
    EXPECT_EQ(engine().nodeOfSectionType(type), node);
  }
}

// Completion at the point marked ^ in the text.
CompletionResult completeAt(const std::string& marked, bool invoked) {
  const testing::Annotations a(marked);
  // The unique_ptr keeps each document at its address when the vector grows, so earlier results
  // stay usable.
  static std::vector<std::unique_ptr<Document>> docs;  // results point into their document
  docs.push_back(std::make_unique<Document>(a.code()));
  // With invoked true the user asked for completion; with false it is the list that pops up while
  // typing, which is stricter about where it appears.
  return engine().complete(*docs.back(), a.point().line, a.point().column, invoked);
}

std::vector<std::string> titles(const CompletionResult& r) {
  std::vector<std::string> out;
  // An item without a title becomes an empty string, so the positions still match those in
  // r.items.
  for (const auto* i : r.items) out.push_back(i->title.value_or(""));
  return out;
}

TEST(Completion, AnEmptyLineOffersTheNodesKeysInOrder) {
  for (const char* section : {"[core]", "[核心]"}) {
    auto r = completeAt(std::string(section) + "\n^\n", true);
    ASSERT_EQ(r.node, "core");
    std::vector<std::string> keys;
    for (const auto* i : r.items) {
      // Headers and other general entries are in the same list; only the keys from the node's own
      // set are compared.
      if (i->fromNodeSet) keys.push_back(*i->title);
    }
    std::vector<std::string> expected;
    // The expected order is that of the vocabulary's rows, with rows not marked as offered passed
    // over.
    for (const auto& row : package::coreVocabulary().rows) {
      if (row.offered) expected.emplace_back(row.key);
    }
    EXPECT_EQ(keys, expected);
    // The inserted text carries the colon, while the title is the bare key.
    EXPECT_EQ(r.items.front()->text, "name:");
  }
}

TEST(Completion, NoKeysInSectionsWithoutANodeButHeadersStillOffered) {
  for (const char* section : {"[template_x]", "[comment_x]"}) {
    auto r = completeAt(std::string(section) + "\n^", true);
    EXPECT_FALSE(r.node);
    for (const auto* i : r.items) EXPECT_FALSE(i->fromNodeSet);
    // A section without a node offers no keys, but the user must still be able to start another
    // section from there.
    auto t = titles(r);
    EXPECT_NE(std::find(t.begin(), t.end(), "core"), t.end());
  }
}

TEST(Completion, BooleanValuesPopUpInAnySectionOnceTheKeyAndColonAreTyped) {
  for (const char* section : {"[core]", "[turret_a]", "[template_x]"}) {
    SCOPED_TRACE(section);
    auto r = completeAt(std::string(section) + "\nisBio:^", false);
    // Titles are in Chinese, but the text put into the file is the English value.
    EXPECT_EQ(titles(r), (std::vector<std::string>{"真", "假"}));
    EXPECT_EQ(r.items[0]->text, "true");
    EXPECT_EQ(r.items[0]->prefix, "isBio:");
  }
}

TEST(Completion, TriggerPrefixesWantTheColonRightAfterTheKey) {
  // The blank before the colon keeps the prefix "maxHp:" from matching, so no item that hangs on
  // that prefix may appear.
  auto spaced = completeAt("[core]\nmaxHp :^", true);
  for (const auto* i : spaced.items) EXPECT_NE(i->prefix, "maxHp:");
  // ...but the key-line rule holds: the single blank entry of maxHp is offered.
  bool blank = false;
  for (const auto* i : spaced.items) blank |= i->fromNodeSet && i->text == " ";
  EXPECT_TRUE(blank);
  auto tight = completeAt("[core]\nmaxHp:^", false);
  // Without the blank there is exactly one item, the hint naming the value's type.
  ASSERT_EQ(tight.items.size(), 1u);
  EXPECT_EQ(tight.items[0]->tip, "值类型：int");
}

TEST(Completion, AValueBeingTypedFiltersTheProposals) {
  auto r = completeAt("[core]\nisBio: fa^", true);
  std::vector<std::string> values;
  for (const auto* i : r.items) {
    // An invoked list may hold other items too, so only those tied to this key's prefix are
    // compared; "fa" leaves "false" and drops "true".
    if (i->prefix == std::optional<std::string>("isBio:")) values.push_back(*i->text);
  }
  EXPECT_EQ(values, (std::vector<std::string>{"false"}));
  EXPECT_TRUE(completeAt("[core]\nisBio: fa^", false).items.empty());  // nothing pops up mid-word
}

TEST(Completion, LanguageVariantsOfferTheirPatternCompletions) {
  auto variants = completeAt("[action_a]\ndescription^", true);
  auto t = titles(variants);
  for (const char* v : {"description_zh", "description_en", "description_ru", "description_ja"}) {
    EXPECT_NE(std::find(t.begin(), t.end(), v), t.end()) << v;
  }
  // The value completion registered under text_.* answers text_en: and any other variant.
  for (const char* line : {"text_en:^", "text_zh:^"}) {
    auto r = completeAt(std::string("[action_a]\n") + line, false);
    ASSERT_FALSE(r.items.empty()) << line;
    // The item keeps the prefix as registered, expression included, and not the key that was
    // typed.
    EXPECT_EQ(r.items[0]->prefix, "text_.*:");
  }
  // The wildcard may also stand in the middle of a key: here ".*" covers the "3".
  auto built = completeAt("[core]\nbuiltFrom_3_name:^", false);
  ASSERT_FALSE(built.items.empty());
  EXPECT_EQ(built.items[0]->prefix, "builtFrom_.*_name:");
}

// The line does contain "isBio:", but the "x" joined to it makes it part of another word.
TEST(Completion, PrefixesNeedABoundaryBeforeThem) { EXPECT_TRUE(completeAt("[core]\nxisBio:^", false).items.empty()); }

TEST(Completion, SharedKeysCollectEveryBlocksProposal) {
  auto r = completeAt("[core]\nprice:^", false);
  std::vector<std::string> tips;
  for (const auto* i : r.items) tips.push_back(i->tip.value_or(""));
  // One hint for each of the blocks that define price: core, action and canBuild.
  EXPECT_EQ(tips.size(), 3u);
}

TEST(Completion, PositionsOutsideTheFileAreRejected) {
  const testing::Annotations a("[core]\nname: a^");
  Document doc(a.code());
  // The mark stands at the end of the last line, the furthest valid position: this column is
  // accepted, and one column or one line further throws.
  const auto end = a.point();
  EXPECT_THROW(engine().complete(doc, end.line + 1, 0, true), std::out_of_range);
  EXPECT_THROW(engine().complete(doc, -1, 0, true), std::out_of_range);
  EXPECT_THROW(engine().complete(doc, end.line, end.column + 1, true), std::out_of_range);
  EXPECT_NO_THROW(engine().complete(doc, end.line, end.column, true));
}

TEST(Completion, CommentsAndQuotedValuesOfferNothing) {
  EXPECT_TRUE(completeAt("[core]\n# isBio:^", true).items.empty());
  // The cursor's line looks like a key line, but the triple quotes opened above make it part of a
  // value.
  EXPECT_TRUE(completeAt("[core]\nsetUnitMemory: \"\"\"\nisBio:^\n\"\"\"", true).items.empty());
}

// What each kind of position offers, most fitting first.
TEST(Completion, AValuePositionOffersThatKeysValuesOfTheSectionsNodeFirst) {
  auto movement = completeAt("[movement]\nmovementType:^", true);
  auto t = titles(movement);
  // Asserted first because the comparison below reads eight titles and would run past a shorter
  // list.
  ASSERT_GE(t.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(t.begin(), t.begin() + 8),
            (std::vector<std::string>{"无", "陆地", "建筑", "空中", "水面", "两栖", "跨悬崖", "跨水和悬崖"}));
  for (const auto* i : movement.items) {
    EXPECT_NE(i->shape, CompletionItem::Shape::Header) << *i->title;
    EXPECT_NE(i->shape, CompletionItem::Shape::Template) << *i->title;
  }
  // The key line's single blank inserts nothing: beside the values it is left out.
  EXPECT_TRUE(
      std::none_of(movement.items.begin(), movement.items.end(), [](const auto* i) { return insertsNothing(*i); }));
  EXPECT_EQ(movement.items.front()->valueOf, "movement");
  // price: each block's hint, the section's own first.
  for (const char* node : {"core", "action", "canBuild"}) {
    // Builds "[core]" for core, and "[action_a]" or "[canBuild_a]" for the nodes whose sections
    // carry a name.
    std::string section = std::string("[") + node + (std::string(node) == "core" ? "]" : "_a]");
    auto price = completeAt(section + "\nprice:^", false);
    ASSERT_EQ(price.items.size(), 3u) << node;
    // All three hints are offered in each section; only the order depends on the section's node.
    EXPECT_EQ(price.items.front()->valueOf, node);
  }
  // A key the section's node lacks still gets the values, marked with their node.
  auto drawType = completeAt("[effect_a]\ndrawType:^", false);
  ASSERT_FALSE(drawType.items.empty());
  EXPECT_EQ(drawType.items.front()->valueOf, "projectile");
}

TEST(Completion, HeadersWhereAHeaderCanBeTypedTheTemplateOnAnEmptyLine) {
  auto has = [](const CompletionResult& r, CompletionItem::Shape shape) {
    return std::any_of(r.items.begin(), r.items.end(), [&](const auto* i) { return i->shape == shape; });
  };
  using Shape = CompletionItem::Shape;
  struct Case {
    const char* text;
    bool headers, templ;
  };
  // Headers fit on an empty line or after an opening bracket, but not in a value or a key. The
  // template wants a line with nothing on it, and a line of blanks counts as empty.
  const Case cases[] = {
      {"[core]\n^\n", true, true},          {"[core]\n[^\n", true, false},          {"[core]\n[tur^]\n", true, false},
      {"[core]\nmaxHp: ^\n", false, false}, {"[core]\nmaxHp: 3 ^\n", false, false}, {"[core]\n  ^  \n", true, true},
      {"[core]\nname^: x\n", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = completeAt(c.text, true);
    EXPECT_EQ(has(r, Shape::Header), c.headers);
    EXPECT_EQ(has(r, Shape::Template), c.templ);
  }
}

TEST(Completion, ValuesPopUpAfterTheColonAndABlankAndUnderAChineseKey) {
  EXPECT_EQ(titles(completeAt("[core]\nisBio: ^", false)), (std::vector<std::string>{"真", "假"}));
  EXPECT_EQ(titles(completeAt("[核心]\n生物单位: ^", false)), (std::vector<std::string>{"真", "假"}));
  EXPECT_EQ(titles(completeAt("[核心]\n生物单位:^", false)), (std::vector<std::string>{"真", "假"}));
  EXPECT_TRUE(completeAt("[core]\nisBio: ^true", false).items.empty());  // a value stands after the cursor
  EXPECT_TRUE(completeAt("[core]\nisBio:  x ^", false).items.empty());
}

TEST(Completion, LogicConnectorsOpenWhatFollowsIf) {
  // The list after "if" is the reference; "and" and "or" after a condition must open the same list
  // in the same order.
  auto ifs = titles(completeAt("[turret_a]\ncanShoot: if ^", false));
  ASSERT_FALSE(ifs.empty());
  for (const char* line : {"canShoot: if self.isMoving() and ^", "canShoot: if not self.hp(lessThan=5) or ^"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(titles(completeAt(std::string("[turret_a]\n") + line, false)), ifs);
  }
  EXPECT_TRUE(completeAt("[core]\ndisplayText: tanks and ^", false).items.empty());  // not a logic expression
  // "brand" ends in "and", but a connector counts only as a word of its own.
  EXPECT_TRUE(completeAt("[turret_a]\ncanShoot: if brand^", false).items.empty());
}

TEST(Completion, ValuesOfAKeyAreFoundByItsEnglishOrChineseName) {
  auto values = [](std::string_view key) {
    std::vector<std::string> out;
    for (const auto* i : engine().valuesOf(key)) out.push_back(i->text.value_or(""));
    return out;
  };
  EXPECT_EQ(values("isBio"), (std::vector<std::string>{"true", "false"}));
  EXPECT_EQ(values("生物单位"), values("isBio"));
  // text_en has no completion under its own name; the value comes from the one registered under
  // text_.*.
  EXPECT_EQ(values("text_en").size(), 1u);
  EXPECT_TRUE(values("nonsense").empty());
  EXPECT_EQ(engine().englishKey("最大生命值"), "maxHp");
  EXPECT_EQ(engine().englishKey("maxHp"), "maxHp");
  // An unknown key comes back unchanged, so the result can be used without a check.
  EXPECT_EQ(engine().englishKey("未知"), "未知");
}

TEST(Details, ExactRecordElseTheFirstMatchingExpression) {
  struct Case {
    const char *node, *key;
    std::optional<std::string> recordKey;
  };
  // A key with its own record uses it; otherwise an expression of the same node is tried, as for
  // "builtFrom_12_isLockedMessage". Records of other nodes do not count: turret has none for
  // maxHp.
  const Case cases[] = {
      {"core", "maxHp", "maxHp"},
      {"core", "builtFrom_3_name", "builtFrom_.*_name"},
      {"core", "builtFrom_12_isLockedMessage", "builtFrom_.*_isLockedMessage"},
      {"core", "displayText_ru", "displayText_.*"},
      {"action", "text_en", "text_.*"},
      {"core", "nonsense", std::nullopt},
      {"turret", "maxHp", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    auto d = engine().details(c.node, c.key);
    ASSERT_EQ(d.has_value(), c.recordKey.has_value());
    if (!d) continue;
    EXPECT_EQ(d->recordKey, *c.recordKey);
    // The regex flag is set exactly when the record was found through an expression, that is, when
    // its key differs from the one asked for.
    EXPECT_EQ(d->regex, *c.recordKey != c.key);
    // Seven bytes: two Chinese characters of three bytes each in UTF-8, and the colon.
    EXPECT_EQ(d->lines->front().substr(0, 7), "英文:");
  }
  auto built = engine().details("core", "builtFrom_3_name");
  // The text for the reader shows "#" where the record's key has ".*".
  EXPECT_EQ(built->lines->front(), "英文:builtFrom_#_name");
}

}  // namespace
}  // namespace unitpack::engine
