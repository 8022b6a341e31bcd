// The completions inside logic expressions: behind "if ", "not " and "self.".
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "package/package.h"
#include "support/loaded_package.h"

namespace unitpack::package {
namespace {

using host::Entry;
using testing::sharedLoad;
using testing::valueSets;

// Throws instead of asserting, because gtest's ASSERT macros need a function that returns void.
// The exception ends the calling test before it can read a wrong or absent set. Prefixes are
// passed with their last character, the space in "if " or the dot in "self.".
const host::GlobalKeywordSet& onlySet(const std::string& prefix) {
  auto sets = valueSets(sharedLoad().registry(), prefix);
  if (sets.size() != 1) throw std::runtime_error("expected one set behind \"" + prefix + "\"");
  return *sets.front();
}

TEST(LogicSets, IfAndNotOfferTheirPlainEntriesInOrder) {
  struct Case {
    std::string prefix;
    std::vector<Entry> entries;
  };
  const Case cases[] = {
      {"if ",
       {Entry::titled("not", "不是", "not"), Entry::titled("self", "自身", "self"), Entry("numberOfUnitsInEnemyTeam")}},
      // A second negation is not offered after "not ".
      {"not ", {Entry::titled("self", "自身", "self"), Entry("numberOfUnitsInEnemyTeam")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    const auto& set = onlySet(c.prefix);
    EXPECT_TRUE(set.autoPopup);
    // Compares whole vectors, so an extra, missing or reordered entry fails as well as a changed
    // title.
    EXPECT_EQ(set.entries, c.entries);
  }
}

// The self records, parsed; the set holds nothing else.
std::vector<host::RecordFields> selfRecords() {
  std::vector<host::RecordFields> out;
  for (const auto& e : onlySet("self.").entries) {
    EXPECT_EQ(e.form, Entry::Form::Text);
    auto r = host::parseRecord(e.text);
    // A text that does not parse is reported here and left out of the result, so the list gets
    // shorter and the callers' check for 73 records fails too.
    EXPECT_TRUE(r.has_value()) << e.text;
    if (r) out.push_back(*r);
  }
  return out;
}

TEST(LogicSets, SelfRecordsHaveExactlyTheirFiveFields) {
  EXPECT_TRUE(onlySet("self.").autoPopup);
  const auto records = selfRecords();
  ASSERT_EQ(records.size(), 73u);
  const std::vector<std::string> order = {"icon", "title", "tip", "text", "version"};
  for (const auto& r : records) {
    SCOPED_TRACE(r.text.value_or("?"));
    // Compares the field names in the order they were parsed, so an added field or two swapped
    // ones fail even when the values are right.
    EXPECT_EQ(r.order, order);  // no tag, no priority
    EXPECT_EQ(r.icon, "s");
    EXPECT_EQ(r.version, "self");
    EXPECT_EQ(r.tip, "self." + r.text.value_or(""));
  }
}

TEST(LogicSets, SelfNamesKeepTheGamesForms) {
  const auto records = selfRecords();
  // Must stop the test on a mismatch: the rows below index up to records[72].
  ASSERT_EQ(records.size(), 73u);
  // Row (1-based), inserted text, title.
  struct Row {
    size_t row;
    const char *text, *title;
  };
  // Rows 9 and 67 insert the same text under different titles, which is why the count further down
  // allows isAtTopSpeed twice.
  const Row rows[] = {
      {1, "isUnderwater", "自身在水下"},
      {2, "underwater", "自身在水下"},
      {3, "gound", "自身在地上"},
      {4, "ground", "自身在地上"},
      {9, "isAtTopSpeed", "自身到达最高速度"},
      {13, "isOverClift", "自身在悬崖上"},
      {19, "resource.RESOURCE_TYPE", "自身资源类型"},
      {22, "hp", "自身血量"},
      {27, "ammoIncludingQueued", "自身弹药数量（包括队列中）"},
      {29, "energyIncludingQueued", "自身能量值（包括队列中）"},
      {39, "x()", "自身坐标x"},
      {40, "y()", "自身坐标y"},
      {41, "z()", "自身坐标z"},
      {56, "numberOfUnitsInAllyNotOwnTeam", "盟友拥有此单位的数量"},
      {66, "maxspeed", "自身最大速度"},
      {67, "isAtTopSpeed", "自身已到达最大速度"},
      {73, "numberOfConnections", "自身连接数"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    EXPECT_EQ(records[r.row - 1].text, r.text);
    EXPECT_EQ(records[r.row - 1].title, r.title);
  }
  EXPECT_EQ(records[21].tip, "self.hp");

  // Parentheses only on the coordinates; no name twice but isAtTopSpeed.
  std::vector<std::string> texts;
  for (const auto& r : records) texts.push_back(*r.text);
  for (const auto& t : texts) {
    const bool coordinate = t == "x()" || t == "y()" || t == "z()";
    EXPECT_EQ(t.find('(') != std::string::npos, coordinate) << t;
    // Counts over the full list for each name, so isAtTopSpeed is met twice and expects 2 both
    // times.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), t), t == "isAtTopSpeed" ? 2 : 1) << t;
  }
  // This name is offered bare behind "if " and "not ", not as a property of self.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "numberOfUnitsInEnemyTeam"), 0);
}

TEST(LogicSets, SelfTitlesSpeakOfTheUnitItselfBarTheTeamAndGameRows) {
  const auto records = selfRecords();
  ASSERT_EQ(records.size(), 73u);
  // Row numbers start at 1, hence i + 1 below; row 56, for example, has a title about allies.
  const std::vector<size_t> others = {37, 38, 56, 62, 63, 71, 72};
  for (size_t i = 0; i < records.size(); ++i) {
    const std::string& title = *records[i].title;
    const bool other = std::find(others.begin(), others.end(), i + 1) != others.end();
    // rfind with position 0 matches only at the start of the title. The comparison works both
    // ways: a listed row that does begin with 自身 fails too.
    EXPECT_EQ(title.rfind("自身", 0) == 0, !other) << "row " << i + 1 << ": " << title;
    // The full-width parentheses of rows 27 and 29 are the only ones.
    EXPECT_EQ(title.find("（") != std::string::npos, i + 1 == 27 || i + 1 == 29) << title;
    // Looks for ASCII characters only; the bytes of full-width parentheses in UTF-8 never match
    // them. Titles stand between single quotes in the record text.
    EXPECT_EQ(title.find_first_of("()'\"\\"), std::string::npos) << title;
  }
}

TEST(LogicSets, KeywordOfSelfServesSelfAndTheTemplateFormRemains) {
  // The package installed but not loaded, to run one module.
  auto options = testing::testLoadOptions();
  // With a whole load, 全局/模板 would already have replaced the two-argument keyword that 全局/self
  // defines.
  options.load = false;
  auto bare = open(std::move(options));
  auto& g = bare.host->globals();
  bare.host->runModule("全局/self");
  ASSERT_TRUE(g.defined("keyword"));
  EXPECT_EQ(g.function("keyword")->arity, 2);
  EXPECT_EQ(g.call("keyword", {"hp", "自身血量"}).get<std::string>(),
            "{'icon':'s','title':'自身血量','tip':'self.hp','text':'hp','version':'self'}");

  // After a whole load the three-argument form of 全局/模板 is the one defined.
  const auto* kw = sharedLoad().host->globals().function("keyword");
  ASSERT_NE(kw, nullptr);
  EXPECT_EQ(kw->arity, 3);
  auto r = host::parseRecord(sharedLoad().host->globals().call("keyword", {"t", "p", "x"}).get<std::string>());
  ASSERT_TRUE(r);
  // The tag tells the two forms apart, since the records of self carry none.
  EXPECT_EQ(r->tag, "mb");
}

TEST(LogicSets, TheThreeModulesRunInOrderAfterTheTranslations) {
  const auto& run = sharedLoad().host->modulesRun();
  // Gives the position of a module's first run, or run.size() if it did not run; that value on the
  // left of a comparison below makes it fail.
  auto at = [&](const char* path) { return std::find(run.begin(), run.end(), path) - run.begin(); };
  EXPECT_LT(at("翻译/value翻译/布尔值类型"), at("全局/if"));
  EXPECT_LT(at("全局/if"), at("全局/not"));
  EXPECT_LT(at("全局/not"), at("全局/self"));
  // The three-argument keyword remains after a load because of this order: the later definition
  // wins.
  EXPECT_LT(at("全局/self"), at("全局/模板"));
}

}  // namespace
}  // namespace unitpack::package
