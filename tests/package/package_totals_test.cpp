// Properties of the whole package that no single node table can check alone:
// the totals of keyword records, titles shared between different keys, and the
// value completions that one block registers for keys of other nodes.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "package/package.h"
#include "support/loaded_package.h"

namespace unitpack::package {
namespace {

using testing::sharedLoad;

TEST(PackageTotals, ObjectRecordsAndPlainEntriesAcrossAllKeywordSets) {
  const auto& reg = sharedLoad().registry();
  size_t records = 0, plain = 0;
  auto tally = [&](const std::vector<host::Entry>& entries) {
    for (const auto& e : entries) {
      bool object = e.form == host::Entry::Form::Text && host::isObjectRecord(e.text);
      (object ? records : plain)++;
    }
  };
  for (const auto& s : reg.nodeKeywordSets()) tally(s.entries);
  for (const auto& s : reg.globalKeywordSets()) tally(s.entries);
  EXPECT_EQ(records, 2288u);
  EXPECT_EQ(plain, 835u);
}

TEST(PackageTotals, DifferentKeysShareATitleOnlyWhereTheGameVocabularyGivesThemOne) {
  // Each pair here is fixed by the vocabularies; the key translations give the
  // two keys texts of their own, so translation stays reversible.
  const std::map<std::string, std::set<std::string>> given = {
      {"加速度", {"moveAccelerationSpeed", "targetSpeedAcceleration"}},
      {"图像", {"Image", "image"}},
      {"多向动画度数", {"animation_direction_units", "direction_units"}},
      {"建造速度", {"buildSpeed", "nanoBuildSpeed"}},
      {"排序", {"order", "pos"}},
      {"旋转速度", {"rotateSpeed", "spinRate"}},
      {"检索偏移", {"searchOffsetX", "searchOffsetY"}},
      {"炮塔图像缩放", {"scaleTurretImagesTo", "turretImageScale"}},
      {"炮塔大小", {"size", "turretSize"}},
      {"炮塔转速", {"turnSpeed", "turretTurnSpeed"}},
      {"绘制图层", {"drawLayer", "layer"}},
      {"转弯速度", {"maxTurnSpeed", "turnSpeed"}},
      {"转换时保留字段", {"convertTo_keepCurrentFields", "whenBuilding_temporarilyConvertTo_keepFields"}},
      {"锁定原因描述", {"isLockedAltMessage", "isLockedMessage"}},
      {"阴影图像", {"imageShadow", "image_shadow"}},
      {"隐藏", {"hidden", "invisible"}},
      {"高度速度", {"hSpeed", "heightSpeed"}},
  };
  std::map<std::string, std::set<std::string>> keysByTitle;
  for (const NodeVocabulary* v : vocabulariesInLoadOrder()) {
    // Offered keys only: a details-only record of a key's language variants
    // (description_.*) carries the title of its key.
    for (const auto& row : v->rows) {
      if (row.offered) keysByTitle[std::string(row.title)].insert(std::string(row.key));
    }
  }
  std::map<std::string, std::set<std::string>> shared;
  for (const auto& [title, keys] : keysByTitle) {
    if (keys.size() > 1) shared[title] = keys;
  }
  EXPECT_EQ(shared, given);
}

// The value sets of the value-completion module: auto-popup sets behind a key
// and its colon whose proposals carry one of the three value versions.
std::map<std::string, size_t> valueSetsByPrefix(const host::Registry& reg) {
  std::map<std::string, size_t> count;
  for (const auto& s : reg.globalKeywordSets()) {
    if (!s.prefix || !s.autoPopup || s.entries.empty()) continue;
    auto f = host::parseRecord(s.entries.front().text);
    if (f && (f->version == "布尔值" || f->version == "提示" || f->version == "值")) ++count[*s.prefix];
  }
  return count;
}

TEST(ValueCompletionTotals, TwentyThreeKeysAreRegisteredByMoreThanOneBlock) {
  auto count = valueSetsByPrefix(sharedLoad().registry());
  size_t total = 0;
  std::map<std::string, size_t> repeated;
  for (const auto& [prefix, n] : count) {
    total += n;
    if (n > 1) repeated[prefix.substr(0, prefix.size() - 1)] = n;
  }
  EXPECT_EQ(total, 830u);
  const std::map<std::string, size_t> expected = {
      {"copyFrom", 3},
      {"price", 3},
      {"addResources", 2},
      {"aimOffsetSpread", 2},
      {"alpha", 2},
      {"buildSpeed", 2},
      {"delayedStartTimer", 2},
      {"frame", 2},
      {"frame_height", 2},
      {"frame_width", 2},
      {"idleDir", 2},
      {"imageScale", 2},
      {"isLockedAlt2Message", 2},
      {"isLockedAltMessage", 2},
      {"isLockedMessage", 2},
      {"life", 2},
      {"name", 2},
      {"pivotOffset", 2},
      {"priority", 2},
      {"speed", 2},
      {"tags", 2},
      {"xOffsetAbsolute", 2},
      {"yOffsetAbsolute", 2},
  };
  EXPECT_EQ(repeated, expected);
}

TEST(ValueCompletionTotals, EveryKeyLeftOutOfItsBlockIsServedByAnother) {
  const auto& reg = sharedLoad().registry();
  auto count = valueSetsByPrefix(reg);
  // Which nodes hold the key-line rule of each key.
  std::map<std::string, std::set<std::string>> ruleNodes;
  for (const auto& s : reg.nodeKeywordSets()) {
    if (s.rule.size() > 8 && s.rule.rfind("^ *", 0) == 0) ruleNodes[s.rule.substr(3, s.rule.size() - 8)].insert(s.node);
  }
  size_t leftOut = 0;
  for (const NodeVocabulary* v : vocabulariesInLoadOrder()) {
    for (const auto& row : v->rows) {
      std::string key(row.detailsKey());
      if (row.value.kind != ValueKind::Elsewhere) {
        EXPECT_TRUE(ruleNodes[key].count(std::string(v->name))) << v->name << " " << key;
        continue;
      }
      ++leftOut;
      SCOPED_TRACE(std::string(v->name) + " " + key);
      EXPECT_GE(count[key + ":"], 1u);
      // The key-line rule exists only in the nodes whose block registered the key.
      EXPECT_FALSE(ruleNodes[key].count(std::string(v->name)));
      EXPECT_FALSE(ruleNodes[key].empty());
    }
  }
  EXPECT_EQ(leftOut, 49u);
}

// Per node, in block order: keyword records, details records (of which
// expression records), and the block's boolean, type-hint and list completions
// with the values of its lists.
struct NodeCounts {
  const char* node;
  size_t keywords, details, expressionDetails, booleans, hints, lists, listValues;
};

TEST(ValueCompletionTotals, EveryNodeAndBlockHasItsCounts) {
  const NodeCounts expected[] = {
      {"action", 166, 170, 4, 51, 105, 8, 63},   {"ai", 20, 20, 0, 8, 12, 0, 0},
      {"animation", 19, 19, 0, 1, 17, 1, 7},     {"attachment", 28, 28, 0, 19, 3, 0, 0},
      {"attack", 26, 26, 0, 11, 10, 1, 4},       {"canBuild", 14, 15, 1, 5, 7, 1, 3},
      {"core", 155, 157, 7, 57, 95, 4, 19},      {"decal", 53, 53, 0, 16, 26, 2, 13},
      {"effect", 68, 68, 0, 13, 51, 1, 5},       {"global_resource", 7, 7, 0, 1, 3, 0, 0},
      {"graphics", 59, 59, 0, 22, 33, 2, 13},    {"legorarm", 36, 36, 0, 11, 24, 0, 0},
      {"movement", 21, 21, 0, 6, 13, 1, 8},      {"placementRule", 13, 14, 1, 4, 9, 1, 6},
      {"projectile", 106, 106, 0, 32, 68, 3, 8}, {"resource", 5, 5, 0, 3, 1, 0, 0},
      {"turret", 75, 75, 0, 16, 50, 2, 27},
  };
  const auto& reg = sharedLoad().registry();
  // The value module registers each completion and then its key-line rule, so
  // the two lists pair up in order; the rule names the block's node.
  std::vector<const host::GlobalKeywordSet*> values;
  for (const auto& s : reg.globalKeywordSets()) {
    if (!s.prefix || !s.autoPopup || s.entries.empty()) continue;
    auto f = host::parseRecord(s.entries.front().text);
    if (f && (f->version == "布尔值" || f->version == "提示" || f->version == "值")) values.push_back(&s);
  }
  std::vector<const host::NodeKeywordSet*> rules;
  for (const auto& s : reg.nodeKeywordSets()) {
    if (s.rule.rfind("^ *", 0) == 0) rules.push_back(&s);
  }
  ASSERT_EQ(values.size(), rules.size());
  std::map<std::string, NodeCounts> got;
  std::vector<std::string> blockOrder;
  for (size_t i = 0; i < values.size(); ++i) {
    const std::string& node = rules[i]->node;
    EXPECT_EQ(*values[i]->prefix, rules[i]->rule.substr(3, rules[i]->rule.size() - 8) + ":");
    if (blockOrder.empty() || blockOrder.back() != node) blockOrder.push_back(node);
    auto& c = got[node];
    auto version = host::parseRecord(values[i]->entries.front().text)->version;
    if (version == "布尔值") ++c.booleans;
    if (version == "提示") ++c.hints;
    if (version == "值") {
      ++c.lists;
      c.listValues += values[i]->entries.size();
    }
  }
  for (const auto& s : reg.nodeKeywordSets()) {
    if (s.rule == "\\s") got[s.node].keywords += s.entries.size();
  }
  for (const auto& d : reg.details()) {
    ++got[d.node].details;
    if (d.regex) ++got[d.node].expressionDetails;
  }
  std::vector<std::string> expectedOrder;
  for (const auto& e : expected) {
    SCOPED_TRACE(e.node);
    expectedOrder.emplace_back(e.node);
    const auto& c = got[e.node];
    EXPECT_EQ(c.keywords, e.keywords);
    EXPECT_EQ(c.details, e.details);
    EXPECT_EQ(c.expressionDetails, e.expressionDetails);
    EXPECT_EQ(c.booleans, e.booleans);
    EXPECT_EQ(c.hints, e.hints);
    EXPECT_EQ(c.lists, e.lists);
    EXPECT_EQ(c.listValues, e.listValues);
  }
  EXPECT_EQ(blockOrder, expectedOrder);
}

}  // namespace
}  // namespace unitpack::package
