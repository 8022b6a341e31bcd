// The facts in the vocabulary data: every fact well-formed, and every key row of
// the game's facts file for a package node covered by a row or an also-read key
// that findKey finds as the game writes the key.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "package/vocabulary.h"
#include "support/corpus.h"

namespace unitpack::package {
namespace {

// Whether `value`, written as in a unit file, is a value of `type`.
bool isValueOf(ValueType type, std::string_view value, std::span<const std::string_view> accepted) {
  static const RE2 kInt("[-+]?[0-9]+"), kFloat(R"([-+]?([0-9]+(\.[0-9]*)?|\.[0-9]+))");
  static const RE2 kTime(R"([-+]?([0-9]+(\.[0-9]*)?|\.[0-9]+)s?)"), kColour("#([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})");
  static const RE2 kInts(R"(\s*[-+]?[0-9]+\s*(,\s*[-+]?[0-9]+\s*)*)");
  switch (type) {
    case ValueType::Bool: return value == "true" || value == "false";
    case ValueType::Int: return RE2::FullMatch(value, kInt);
    case ValueType::Ints: return RE2::FullMatch(value, kInts);
    case ValueType::Float: return RE2::FullMatch(value, kFloat);
    case ValueType::Time: return RE2::FullMatch(value, kTime);
    case ValueType::Colour: return RE2::FullMatch(value, kColour);
    case ValueType::Enum: return std::find(accepted.begin(), accepted.end(), value) != accepted.end();
    case ValueType::Unknown: return false;
    default: return true;
  }
}

void expectWellFormed(const KeyFacts& f) {
  if (f.type != ValueType::Unknown) {
    EXPECT_EQ(parseValueType(valueTypeName(f.type)), f.type);
  }
  const bool closed = f.type == ValueType::Enum || f.type == ValueType::EnumList;
  EXPECT_EQ(closed, !f.accepted.empty()) << "accepted values go with enum types only, and they need them";
  const bool sectionRef = f.type == ValueType::SectionRef || f.type == ValueType::SectionRefs;
  EXPECT_EQ(sectionRef, !f.section.empty());
  if (!f.defaultValue.empty()) {
    EXPECT_TRUE(isValueOf(f.type, f.defaultValue, f.accepted)) << "default " << f.defaultValue;
    EXPECT_TRUE(f.defaultFrom.empty());
  }
  if (!f.since.empty()) {
    EXPECT_TRUE(parseGameVersion(f.since)) << f.since;
  }
  EXPECT_EQ(f.min.has_value(), f.max.has_value());
  if (f.min && f.max) {
    EXPECT_LE(*f.min, *f.max);
  }
  if (!f.replacedBy.empty()) {
    EXPECT_EQ(f.status, KeyStatus::Old);
  }
  for (auto r : f.related) EXPECT_FALSE(r.empty());
}

TEST(VocabularyFacts, EveryFactIsWellFormed) {
  size_t withFacts = 0;
  for (const NodeVocabulary* v : vocabulariesInLoadOrder()) {
    for (const KeyRow& row : v->rows) {
      SCOPED_TRACE(std::string(v->name) + " " + std::string(row.key));
      expectWellFormed(row.facts);
      withFacts += !row.facts.empty();
    }
    for (const GameKey& key : v->alsoRead) {
      SCOPED_TRACE(std::string(v->name) + " also " + std::string(key.key));
      EXPECT_FALSE(key.title.empty());
      expectWellFormed(key.facts);
      // Nothing is registered for it, and a row of the node never hides it.
      for (const KeyRow& row : v->rows) EXPECT_NE(row.key, key.key);
    }
  }
  EXPECT_GT(withFacts, 800u);
}

// The facts file's key as a unit file would write it: a number for #, a name
// for NAME, TYPE and the X of mutatorX, a time for [time], zh for {LANG}; a memory declaration
// names its memory.
std::string asWritten(std::string key) {
  if (key == "@memory") return "@memory hp";
  const std::pair<const char*, const char*> placeholders[] = {{"{NUM}", "2"},          {"#", "2"},
                                                              {"[time]", "10s"},       {"{LANG}", "zh"},
                                                              {"TYPE", "idle"},        {"NAME", "main"},
                                                              {"mutatorX", "mutator1"}};
  for (const auto& [from, to] : placeholders) {
    for (size_t at; (at = key.find(from)) != std::string::npos;) key.replace(at, std::string(from).size(), to);
  }
  return key;
}

std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  for (std::string cell; std::getline(in, cell, '\t');) out.push_back(cell);
  return out;
}

TEST(VocabularyFacts, EveryKeyOfTheFactsFileForAPackageNodeIsKnown) {
  const auto corpus = testing::corpusDir();
  const auto facts = corpus ? corpus->parent_path() / "reference" / "game-facts.tsv" : std::filesystem::path();
  if (!corpus || !std::filesystem::exists(facts)) GTEST_SKIP() << "no facts file beside the checkout";
  std::ifstream in(facts);
  std::string line;
  std::getline(in, line);  // the header
  size_t checked = 0;
  while (std::getline(in, line)) {
    const auto cells = splitTabs(line);
    if (cells.size() < 2) continue;
    const std::string node = cells[0] == "leg/arm" ? "legorarm" : cells[0];
    const std::string& key = cells[1];
    // Section rows ([core]) and the one row that names three keys at once.
    if (!findVocabulary(node) || key.empty() || key[0] == '[' || key.find('/') != std::string::npos) continue;
    SCOPED_TRACE(node + " " + key);
    ++checked;
    const KeyMatch m = findKey(node, asWritten(key));
    ASSERT_TRUE(m) << "written as " << asWritten(key);
    // A row that states a type, default, unit, values or version gives facts.
    const bool stated = std::any_of(cells.begin() + 2, cells.begin() + std::min<size_t>(cells.size(), 8),
                                    [](const std::string& c) { return !c.empty(); });
    if (stated) {
      EXPECT_FALSE(m.facts()->empty()) << "no facts for the key";
    }
  }
  EXPECT_GT(checked, 900u);
}

TEST(FindKey, FindsTheKeysTheGameAlsoReads) {
  struct Case {
    const char *node, *key, *found;
    KeyStatus status;
  };
  const Case cases[] = {
      {"core", "canBuild_3_name", "canBuild_#_name", KeyStatus::Old},
      {"core", "action_1_convertTo", "action_#_convertTo", KeyStatus::Old},
      {"graphics", "animation_idle_start", "animation_TYPE_start", KeyStatus::Old},
      {"graphics", "animation_idle_scale_end", "animation_TYPE_scale_end", KeyStatus::Old},
      {"effect", "image", "image", KeyStatus::Read},  // beside the package's Image
      {"turret", "barrelOffsetX_onOddShots", "barrelOffsetX_onOddShots", KeyStatus::Read},
      {"attack", "attackMovementSpeed", "attackMovementSpeed", KeyStatus::Unused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.node) + " " + c.key);
    const KeyMatch m = findKey(c.node, c.key);
    ASSERT_TRUE(m.gameKey);
    EXPECT_FALSE(m.row);
    EXPECT_EQ(m.gameKey->key, c.found);
    EXPECT_EQ(m.facts()->status, c.status);
  }
  // The language variants come from the package's expression rows.
  EXPECT_EQ(findKey("core", "displayText_zh").row->key, "displayText_.*");
  EXPECT_EQ(findKey("projectile", "mutator2_ifUnitWithTags").row->key, "mutatorX_ifUnitWithTags");
  EXPECT_FALSE(findKey("core", "canBuild_x_name"));
}

}  // namespace
}  // namespace unitpack::package
