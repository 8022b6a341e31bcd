// Properties of the whole package that no single node table can check alone:
// the totals of keyword records, titles shared between different keys, and the
// value completions that one block registers for keys of other nodes.
#include <gtest/gtest.h>

#include <map>
#include <set>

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
  EXPECT_EQ(records, 2289u);
  EXPECT_EQ(plain, 834u);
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
  EXPECT_EQ(total, 829u);
  const std::map<std::string, size_t> expected = {
      {"copyFrom", 3},        {"price", 3},           {"addResources", 2},       {"aimOffsetSpread", 2},
      {"alpha", 2},           {"buildSpeed", 2},      {"delayedStartTimer", 2},  {"frame", 2},
      {"frame_height", 2},    {"frame_width", 2},     {"idleDir", 2},            {"imageScale", 2},
      {"isLockedAlt2Message", 2}, {"isLockedAltMessage", 2}, {"isLockedMessage", 2}, {"life", 2},
      {"name", 2},            {"pivotOffset", 2},     {"priority", 2},           {"speed", 2},
      {"tags", 2},            {"xOffsetAbsolute", 2}, {"yOffsetAbsolute", 2},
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
  EXPECT_EQ(leftOut, 48u);
}

}  // namespace
}  // namespace unitpack::package
