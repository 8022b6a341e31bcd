// The logic-expression checks on their own: which functions, arguments and
// values they judge, where the finding stands, and what they leave alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/logic_check.h"
#include "model/resource_check.h"

namespace unitpack::model {
namespace {

// Joins the ids with single blanks in the order of the findings, so one string comparison checks
// their number, order and kind at once. No findings give "", which is what the quiet cases expect.
std::string codes(const std::vector<LogicProblem>& found) {
  std::string out;
  for (const auto& p : found) out += (out.empty() ? "" : " ") + std::string(codeId(p.code));
  return out;
}

// Stands in for a mod that defines one resource, gold, besides the names isGameResourceName
// accepts. The comparison with gold is exact, so letter case counts here.
bool knownResource(std::string_view name) { return name == "gold" || isGameResourceName(name); }

TEST(LogicCheck, JudgesFunctionsArgumentsAndValues) {
  struct Case {
    const char* expression;
    const char* codes;  // what it finds, in order
  };
  // Each finding adds its own id, even when the same id repeats: three bad arguments in one
  // expression need "argument-type" three times. A row that holds two similar terms and expects
  // one id, such as the row with self.hp.x and self.nosuch.hp(), also states that the other term
  // passes.
  const Case cases[] = {
      // Known names, in any letter case, with or without brackets, on any unit.
      {"if self.hp(lessThan=50) and not self.isFlying", ""},
      {"if self.isControlledByAi() and self.hp(LESSTHAN=5)", ""},
      {"if parent.customTarget1.teamId() == self.teamId and attacking.hp() > 5", ""},
      {"if self.nearestUnit(withinRange=500, withTag='x').customTarget1 == nullUnit", ""},
      {"if numberOfUnitsInEnemyTeam(withTag='a', greaterThan=4) and game.nukesEnabled()", ""},
      {"if distance(self.x, self.y, 1, 2) < int(5.5) and createMarker(1, 2).teamId() == 0", ""},
      {"if memory.targets.contains(self) and memory.count.size > 2", ""},
      {"if self.overWater() and self.resource.gold > 1 and self.hasResources(gold=1, credits=2)", ""},
      // What it cannot be sure of passes: bare words, computed values, positional
      // arguments of a named function.
      {"if LAND == foo and self.hp(${limit}) and self.hasFlag(id=${flag})", ""},
      {"if self.readUnitMemory('x', type='float') > 1", ""},
      // Unknown functions: on a unit, called bare, on game.
      {"if self.isFlyin()", "unknown-function"},
      {"if numberOfUnitsInTeem(withTag='a') > 0", "unknown-function"},
      {"if game.mapWidht() > 5", "unknown-function"},
      {"if self.distance(1, 2, 3, 4) > 0", "unknown-function"},
      {"if self.hp.x > 0 or self.nosuch.hp()", "unknown-function"},
      // Arguments.
      {"if self.hp(lesThan=5)", "unknown-argument"},
      {"if int(1, 2)", "unknown-argument"},
      {"if self.hasFlag() or self.readUnitMemory(name='m')", "missing-argument missing-argument"},
      {"if distance(1, 2) > 0 and squareRoot() > 1", "missing-argument missing-argument"},
      {"if self.hasFlag(id='x') or self.hp(empty='yes') or self.hp(lessThan=true)",
       "argument-type argument-type argument-type"},
      {"if self.isOverPassableTile(type='SEA') or self.isOverPassableTile(type='land')", "argument-type"},
      // Resources: by name, as type, as argument names.
      {"if self.resource.silver > 1 or self.resource(type='silver') or self.hasResources(silver=1)",
       "unknown-resource unknown-resource unknown-resource"},
      // Nested calls and unbalanced brackets are walked without harm.
      {"if select(self.hasFlag(id='a'), 1, 2) > 0", "argument-type"},
      {"if self.hp(lessThan=(5", ""},
      {"if ((( self.isFlyin(", "unknown-function"},
      {"", ""},
  };
  for (const auto& c : cases) {
    // The cases share one EXPECT line, so a failure would not tell which of them broke without the
    // expression in the trace.
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(codes(checkLogicExpression(c.expression, knownResource)), c.codes);
  }
}

TEST(LogicCheck, PlacesFindingsAndFixesOnlyWhatIsCertain) {
  // Two misspellings in one expression show that the first finding does not stop the walk.
  const std::string e = "if self.isFlyin() and self.hp(lesThan=5)";
  auto found = checkLogicExpression(e, knownResource);
  // Stops the test here on a wrong count, as the lines below index both findings.
  ASSERT_EQ(found.size(), 2u);
  // begin and end are offsets into the whole expression, with end just past the last character:
  // isFlyin stands at 8 to 15, and lesThan further down at 30 to 37.
  EXPECT_EQ(e.substr(found[0].begin, found[0].end - found[0].begin), "isFlyin");
  EXPECT_EQ(found[0].fix, "isFlying");
  EXPECT_NE(found[0].en.find("did you mean isFlying?"), std::string::npos);
  EXPECT_EQ(e.substr(found[1].begin, found[1].end - found[1].begin), "lesThan");
  EXPECT_EQ(found[1].fix, "lessThan");
  // The message names the function as well as the argument, because the same argument may be right
  // for another function.
  EXPECT_NE(found[1].zh.find("hp 没有参数 lesThan"), std::string::npos);

  // Nothing near: no suggestion, no fix.
  auto far = checkLogicExpression("if self.somethingElse()", knownResource);
  // The unknown function is still reported. What is missing is the guess: fix holds no value and
  // the message leaves out its question.
  ASSERT_EQ(far.size(), 1u);
  EXPECT_FALSE(far[0].fix);
  EXPECT_EQ(far[0].en.find("did you mean"), std::string::npos);

  // The value's text inside quotes is where a resource stands.
  const std::string r = "if self.resource(type='silver')";
  auto res = checkLogicExpression(r, knownResource);
  ASSERT_EQ(res.size(), 1u);
  // The span runs from 23 to 29, inside the quotes, so replacing it would leave both quotes in
  // place.
  EXPECT_EQ(r.substr(res[0].begin, res[0].end - res[0].begin), "silver");
}

TEST(LogicCheck, ResourcesAreJudgedOnlyWhenTheModIsKnown) {
  // The same silver gives unknown-resource once a predicate is passed. With the argument left out,
  // or given as {}, there is nothing to judge the name by, so it passes.
  EXPECT_EQ(codes(checkLogicExpression("if self.resource.silver > 1")), "");
  EXPECT_EQ(codes(checkResourceList("silver=1", {})), "");
}

TEST(LogicCheck, AUnitReferenceStartsAfterTheWordUnitRef) {
  // The expected number is where the reference itself begins, after the word and all blanks behind
  // it: 7 letters and 1 blank give 8, 7 letters and 3 blanks give 10. With nothing after the
  // blanks there is no start, and a longer word such as unitRefs does not count.
  const std::pair<const char*, std::optional<size_t>> cases[] = {
      {"unitRef self.parent", 8},   {"UNITREF   memory.x", 10},   {"unitref", std::nullopt}, {"unitRef ", std::nullopt},
      {"unitref   ", std::nullopt}, {"unitRefs x", std::nullopt}, {"tank", std::nullopt},    {"", std::nullopt},
  };
  for (const auto& [value, start] : cases) EXPECT_EQ(unitReferenceStart(value), start) << value;
}

TEST(ResourceList, NamesBeforeTheirAmountsAreJudged) {
  struct Case {
    const char* value;
    const char* codes;
  };
  // A bare amount such as 8000 carries no name, so nothing is judged. In the row with four names
  // silver alone is reported: blanks before the equals sign do not hide it, ENERGY passes in
  // capitals, and setFlag and hp pass too. Names built from ${...} are left alone.
  const Case cases[] = {
      {"100", ""},
      {"credits=100, gold=5", ""},
      {"8000, experiment=4800", "unknown-resource"},
      {" silver = 5 ,ENERGY=1, setFlag=0-10, hp=-5", "unknown-resource"},
      {"${price}, ${res}=5", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(codes(checkResourceList(c.value, knownResource)), c.codes);
  }
  EXPECT_EQ(codes(checkResourceName(" silver ", knownResource)), "unknown-resource");
  // Game names pass in any letter case here, and an empty value or a placeholder gives no finding.
  for (const char* quiet : {"gold", "Credits", "IGNORE", "${what}", ""}) {
    EXPECT_EQ(codes(checkResourceName(quiet, knownResource)), "") << quiet;
  }
  const std::string v = "gold=1,  silver = 5";
  auto found = checkResourceList(v, knownResource);
  ASSERT_EQ(found.size(), 1u);
  // The blanks around the name stay out of the span: it covers 9 to 15, though two blanks come
  // before it and one after.
  EXPECT_EQ(v.substr(found[0].begin, found[0].end - found[0].begin), "silver");
}

}  // namespace
}  // namespace unitpack::model
