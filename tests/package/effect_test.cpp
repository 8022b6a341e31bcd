// The [effect_NAME] sections as the package registers them: their keys, the
// details records and the value completions of the effect block.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "host/record.h"
#include "support/loaded_package.h"

namespace unitpack::package {
namespace {

using testing::sharedLoad;

const std::vector<std::string> kKeys = {
    "life", "lifeRandom", "alsoEmitEffectsOnDeath", "alsoEmitEffects", "ifSpawnFailsEmitEffects", "alsoPlaySound",
    "createWhenOffscreen", "createWhenZoomedOut", "createWhenOverLiquid", "createWhenOverLand", "spawnChance",
    "showInFog", "delayedStartTimer", "delayedStartTimerRandom", "liveAfterAttachedDies", "priority",
    "attachedToUnit", "alwayStartDirAtZero", "atmospheric", "physics", "physicsGravity", "xOffsetRelative",
    "yOffsetRelative", "xOffsetRelativeRandom", "yOffsetRelativeRandom", "xOffsetAbsolute", "yOffsetAbsolute",
    "xOffsetAbsoluteRandom", "yOffsetAbsoluteRandom", "xSpeedRelative", "ySpeedRelative", "xSpeedRelativeRandom",
    "ySpeedRelativeRandom", "xSpeedAbsolute", "ySpeedAbsolute", "xSpeedAbsoluteRandom", "ySpeedAbsoluteRandom",
    "hOffset", "hOffsetRandom", "hSpeed", "hSpeedRandom", "dirOffset", "dirOffsetRandom", "dirSpeed",
    "dirSpeedRandom", "pivotOffset", "pivotOffsetRandom", "frameIndex", "frameIndexRandom", "stripIndex", "Image",
    "imageShadow", "scaleTo", "scaleFrom", "color", "teamColorRatio", "drawUnderUnits", "fadeInTime", "fadeOut",
    "alpha", "shadow", "total_frames", "animateFrameStart", "animateFrameEnd", "animateFramePingPong",
    "animateFrameSpeed", "animateFrameSpeedRandom", "animateFrameLooping",
};

const std::map<std::string, std::vector<std::string>> kEditTypes = {
    {"float",
     {"life", "lifeRandom", "spawnChance", "delayedStartTimer", "delayedStartTimerRandom", "physicsGravity",
      "xOffsetRelative", "yOffsetRelative", "xOffsetRelativeRandom", "yOffsetRelativeRandom", "xOffsetAbsolute",
      "yOffsetAbsolute", "xOffsetAbsoluteRandom", "yOffsetAbsoluteRandom", "xSpeedRelative", "ySpeedRelative",
      "xSpeedRelativeRandom", "ySpeedRelativeRandom", "xSpeedAbsolute", "ySpeedAbsolute", "xSpeedAbsoluteRandom",
      "ySpeedAbsoluteRandom", "hOffset", "hOffsetRandom", "hSpeed", "hSpeedRandom", "dirOffset", "dirOffsetRandom",
      "dirSpeed", "dirSpeedRandom", "scaleTo", "scaleFrom", "teamColorRatio", "fadeInTime", "alpha"}},
    {"effect ref", {"alsoEmitEffectsOnDeath", "alsoEmitEffects", "ifSpawnFailsEmitEffects"}},
    {"sound ref", {"alsoPlaySound"}},
    {"bool",
     {"createWhenOffscreen", "createWhenZoomedOut", "createWhenOverLiquid", "createWhenOverLand",
      "liveAfterAttachedDies", "attachedToUnit", "alwayStartDirAtZero", "atmospheric", "physics", "drawUnderUnits",
      "fadeOut", "shadow", "animateFrameLooping"}},
    {"boolean", {"showInFog"}},
    {"string", {"priority"}},
    {"", {"pivotOffset", "pivotOffsetRandom"}},
    {"int",
     {"frameIndex", "frameIndexRandom", "total_frames", "animateFrameStart", "animateFrameEnd",
      "animateFramePingPong"}},
    {"int/string", {"stripIndex"}},
    {"image", {"Image", "imageShadow"}},
    {"color", {"color"}},
    {"time", {"animateFrameSpeed", "animateFrameSpeedRandom"}},
};

// The keys whose completion another block registers.
const std::set<std::string> kServedElsewhere = {"color", "teamColorRatio", "drawUnderUnits"};

// One proposal as the host shows it: title, text, tip, version.
using Proposal = std::tuple<std::string, std::string, std::string, std::string>;
using Proposals = std::vector<Proposal>;

Proposals boolean() { return {{"真", "true", "true", "布尔值"}, {"假", "false", "false", "布尔值"}}; }
Proposals typeHint(const std::string& hint) { return {{"参数", "", hint, "提示"}}; }
Proposals list(const std::vector<std::pair<std::string, std::string>>& values) {
  Proposals out;
  for (const auto& [value, title] : values) out.emplace_back(title, value, value, "值");
  return out;
}

Proposals readProposals(const host::GlobalKeywordSet& set) {
  Proposals out;
  for (const auto& e : set.entries) {
    auto f = host::parseRecord(e.text);
    if (!f) ADD_FAILURE() << e.text;
    if (f) out.emplace_back(*f->title, *f->text, *f->tip, *f->version);
  }
  return out;
}

// The completions that one node's block registered, in call order. Each helper
// call makes the value set "KEY:" and then the key-line rule "^ *KEY *:.*"
// bound to the block's node, so the n-th rule of a key belongs to the n-th set
// of that prefix.
std::vector<std::pair<std::string, Proposals>> blockCompletions(const std::string& node) {
  const auto& reg = sharedLoad().registry();
  std::map<std::string, size_t> seen;
  std::vector<std::pair<std::string, Proposals>> out;
  const std::string head = "^ *", tail = " *:.*";
  for (const auto& s : reg.nodeKeywordSets()) {
    if (s.rule.rfind(head, 0) != 0 || s.rule.size() < head.size() + tail.size()) continue;
    const std::string key = s.rule.substr(head.size(), s.rule.size() - head.size() - tail.size());
    const size_t n = seen[key]++;
    if (s.node != node) continue;
    EXPECT_EQ(s.entries, std::vector<host::Entry>{" "}) << s.rule;
    auto sets = testing::valueSets(reg, key + ":");
    if (n >= sets.size()) {
      ADD_FAILURE() << "no value set for " << key;
      continue;
    }
    EXPECT_TRUE(sets[n]->autoPopup) << key;
    out.emplace_back(key, readProposals(*sets[n]));
  }
  return out;
}

size_t codePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

std::map<std::string, std::string> titlesOffered() {
  std::map<std::string, std::string> out;
  const auto* set = testing::nodeKeySet(sharedLoad().registry(), "effect");
  if (!set) return out;
  for (const auto& e : set->entries) {
    auto f = host::parseRecord(e.text);
    if (f) out[*f->title] = *f->tip;
  }
  return out;
}

TEST(EffectNode, RegisteredWithItsHeaderPatterns) {
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& n : sharedLoad().registry().nodes()) {
    if (n.name == "effect") got.emplace_back(n.english, n.chinese);
  }
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"effect_.*", "效果_.*"}}));
}

TEST(EffectKeywords, SixtyEightKeysInOrderEachInsertingKeyAndColon) {
  const auto* set = testing::nodeKeySet(sharedLoad().registry(), "effect");
  ASSERT_TRUE(set);
  ASSERT_EQ(set->entries.size(), 68u);
  std::vector<std::string> keys;
  for (const auto& e : set->entries) {
    auto f = host::parseRecord(e.text);
    ASSERT_TRUE(f) << e.text;
    EXPECT_EQ(f->order, (std::vector<std::string>{"tag", "title", "tip", "text", "version"}));
    EXPECT_EQ(f->tag, "k");
    EXPECT_EQ(*f->text, *f->title + ":");
    EXPECT_EQ(f->version, "effect");
    keys.push_back(*f->title);
  }
  EXPECT_EQ(keys, kKeys);
  EXPECT_EQ(set->entries.front().text,
            "{'tag':'k','title':'life','tip':'效果存在时间','text':'life:','version':'effect'}");
  EXPECT_EQ(set->entries[50].text, "{'tag':'k','title':'Image','tip':'图像','text':'Image:','version':'effect'}");
  // The game's own spellings stand; no corrected or lower-case form is added.
  const auto titles = titlesOffered();
  EXPECT_EQ(titles.count("image"), 0u);
  EXPECT_EQ(titles.count("alwaysStartDirAtZero"), 0u);
  EXPECT_EQ(titles.count("alwayStartDirAtZero"), 1u);
}

TEST(EffectKeywords, TellingTitlesAreExact) {
  const std::map<std::string, std::string> fixed = {
      {"life", "效果存在时间"},   {"priority", "优先级"},         {"alwayStartDirAtZero", "初始角度总是为零"},
      {"atmospheric", "空气效果"}, {"hSpeed", "高度速度"},         {"hSpeedRandom", "随机高度速度偏移"},
      {"dirSpeed", "转速"},       {"pivotOffset", "枢轴偏移"},     {"stripIndex", "图像集"},
      {"Image", "图像"},          {"imageShadow", "阴影图像"},     {"teamColorRatio", "队伍色相"},
      {"animateFramePingPong", "动画帧重放"},
  };
  const auto titles = titlesOffered();
  for (const auto& [key, title] : fixed) {
    ASSERT_TRUE(titles.count(key)) << key;
    EXPECT_EQ(titles.at(key), title) << key;
  }
}

// The key translations are made from these titles: within the node no title
// repeats, and none takes a Chinese text that the translation table fixes for
// another key.
TEST(EffectKeywords, TitlesStayReversible) {
  const std::set<std::string> fixedForOtherKeys = {
      "(效果)存在时间", "高度_速度", "图像阴影", "图层",     "顺序",     "阴影_图像", "绘制图层", "排序",
      "旋转速度",       "旋转速率", "转弯速度", "最大转弯速度", "加速度", "减速度",   "炮塔转速", "炮塔转动速度",
      "建造速度",       "隐藏",     "不显示",   "X",        "Y",        "x",        "y",        "动画帧开始时随机添加",
      "修正需要标签",   "阵营色色相", "阵营色色调",
  };
  std::map<std::string, std::string> keyOfTitle;
  for (const auto& row : effectVocabulary().rows) {
    const std::string title(row.title), key(row.key);
    EXPECT_FALSE(fixedForOtherKeys.count(title)) << key << " " << title;
    auto [it, fresh] = keyOfTitle.emplace(title, key);
    EXPECT_TRUE(fresh) << title << " is given to " << it->second << " and " << key;
  }
}

TEST(EffectDetails, OneRecordPerKeyWithTitleHintAndEditType) {
  const auto& reg = sharedLoad().registry();
  auto details = testing::detailsOf(reg, "effect");
  ASSERT_EQ(details.size(), 68u);
  const auto titles = titlesOffered();
  std::map<std::string, std::string> editOf;
  for (const auto& [edit, keys] : kEditTypes) {
    for (const auto& k : keys) EXPECT_TRUE(editOf.emplace(k, edit).second) << k;
  }
  ASSERT_EQ(editOf.size(), 68u);
  for (size_t i = 0; i < details.size(); ++i) {
    const auto& d = *details[i];
    SCOPED_TRACE(d.key);
    EXPECT_EQ(d.key, kKeys[i]);
    EXPECT_FALSE(d.regex);
    ASSERT_EQ(d.lines.size(), 4u) << "no further lines";
    EXPECT_EQ(d.lines[0], "英文:" + d.key);
    EXPECT_EQ(d.lines[1], "中文:" + titles.at(d.key));
    EXPECT_EQ(d.lines[3], "编辑类型:" + editOf.at(d.key));
    ASSERT_EQ(d.lines[2].rfind("提示:", 0), 0u);
    const std::string hint = d.lines[2].substr(std::string("提示:").size());
    if (d.key == "pivotOffsetRandom") {
      EXPECT_EQ(hint, "");
      continue;
    }
    EXPECT_FALSE(hint.empty());
    EXPECT_NE(hint, titles.at(d.key)) << "the hint says more than the title";
    EXPECT_LE(codePoints(hint), 500u);
  }
}

TEST(EffectDetails, HintsNameTheFactsThatMatter) {
  // A hint of a key that works with, or against, another names it.
  const std::vector<std::pair<std::string, std::vector<std::string>>> mentions = {
      {"stripIndex", {"Image", "effects", "explode_big", "light_50", "shockwave", "frameIndex"}},
      {"Image", {"stripIndex", "total_frames"}},
      {"ifSpawnFailsEmitEffects", {"spawnChance"}},
      {"physicsGravity", {"physics"}},
      {"shadow", {"imageShadow"}},
      {"total_frames", {"frameIndex"}},
      {"priority", {"verylow", "low", "high", "veryhigh", "critical", "很低", "至关重要"}},
      {"alsoEmitEffects", {"CUSTOM:"}},
      {"color", {"#"}},
      {"life", {"200", "60"}},
      {"spawnChance", {"0 到 1"}},
  };
  std::map<std::string, std::string> hintOf;
  for (const auto* d : testing::detailsOf(sharedLoad().registry(), "effect")) hintOf[d->key] = d->lines.at(2);
  for (const auto& [key, words] : mentions) {
    for (const auto& w : words) EXPECT_NE(hintOf[key].find(w), std::string::npos) << key << " lacks " << w;
  }
}

TEST(EffectValues, SixtyFiveCompletionsInKeyOrderSkippingThreeKeys) {
  std::vector<std::string> expected;
  for (const auto& k : kKeys) {
    if (!kServedElsewhere.count(k)) expected.push_back(k);
  }
  std::vector<std::string> got;
  for (const auto& [key, proposals] : blockCompletions("effect")) got.push_back(key);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(got.size(), 65u);
}

TEST(EffectValues, EachKeyGetsTheCompletionItsKindCallsFor) {
  std::map<std::string, Proposals> expected;
  for (const auto& [edit, keys] : kEditTypes) {
    for (const auto& k : keys) {
      if (edit == "bool" || edit == "boolean") {
        expected[k] = boolean();
      } else {
        expected[k] = typeHint(edit.empty() ? "" : "值类型：" + edit);
      }
    }
  }
  expected["priority"] = list(
      {{"verylow", "很低"}, {"low", "低"}, {"high", "高"}, {"veryhigh", "很高"}, {"critical", "至关重要"}});
  for (const auto& k : kServedElsewhere) expected.erase(k);

  size_t booleans = 0, hints = 0, lists = 0;
  for (const auto& [key, proposals] : blockCompletions("effect")) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(expected.count(key));
    EXPECT_EQ(proposals, expected.at(key));
    if (proposals == boolean()) {
      ++booleans;
    } else if (proposals.size() == 1 && std::get<3>(proposals[0]) == "提示") {
      ++hints;
    } else {
      ++lists;
    }
  }
  EXPECT_EQ(booleans, 13u);
  EXPECT_EQ(hints, 51u);
  EXPECT_EQ(lists, 1u);
}

TEST(EffectValues, TellingCompletions) {
  std::map<std::string, Proposals> got;
  for (auto& [key, proposals] : blockCompletions("effect")) got[key] = proposals;
  // An empty edit type gives an ordinary type hint with an empty tip.
  EXPECT_EQ(got["pivotOffset"], typeHint(""));
  EXPECT_EQ(got["pivotOffsetRandom"], typeHint(""));
  // "boolean", not "bool", and still true/false.
  EXPECT_EQ(got["showInFog"], boolean());
  EXPECT_EQ(got["Image"], typeHint("值类型：image"));
  EXPECT_EQ(got["stripIndex"], typeHint("值类型：int/string"));
  EXPECT_EQ(got["animateFrameSpeed"], typeHint("值类型：time"));
  // teamColorRatio is a float, but the effect block leaves it to another block.
  EXPECT_EQ(got.count("teamColorRatio"), 0u);
  EXPECT_EQ(got.count("drawUnderUnits"), 0u);
  EXPECT_EQ(got.count("color"), 0u);
}

TEST(EffectValues, BooleanKeysAreTranslatedAsTrueAndFalse) {
  std::set<std::string> translated;
  for (const auto& t : sharedLoad().registry().valueTranslations()) translated.insert(t.keys.begin(), t.keys.end());
  for (const auto& [key, proposals] : blockCompletions("effect")) {
    if (proposals == boolean()) {
      EXPECT_TRUE(translated.count(key)) << key;
    }
  }
}

}  // namespace
}  // namespace unitpack::package
