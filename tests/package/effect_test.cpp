// The [effect_NAME] sections as the package registers them: their keys, the
// details records and the value completions of the effect block.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "support/node_checks.h"

namespace unitpack::package {
namespace {

using namespace unitpack::testing;

// clang-format off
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
// clang-format on

const std::map<std::string, std::vector<std::string>> kEditTypes = {
    {"float",
     {"life", "lifeRandom", "spawnChance", "delayedStartTimer", "delayedStartTimerRandom", "physicsGravity",
      // clang-format off
      "xOffsetRelative", "yOffsetRelative", "xOffsetRelativeRandom", "yOffsetRelativeRandom", "xOffsetAbsolute",
      "yOffsetAbsolute", "xOffsetAbsoluteRandom", "yOffsetAbsoluteRandom", "xSpeedRelative", "ySpeedRelative",
      "xSpeedRelativeRandom", "ySpeedRelativeRandom", "xSpeedAbsolute", "ySpeedAbsolute", "xSpeedAbsoluteRandom",
      "ySpeedAbsoluteRandom", "hOffset", "hOffsetRandom", "hSpeed", "hSpeedRandom", "dirOffset", "dirOffsetRandom",
      "dirSpeed", "dirSpeedRandom", "scaleTo", "scaleFrom", "teamColorRatio", "fadeInTime", "alpha"}},
    // clang-format on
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

// Effect sections carry a name after the underscore, so both patterns end in a wildcard.
TEST(EffectNode, RegisteredWithItsHeaderPatterns) {
  EXPECT_EQ(headerPatterns("effect"), (Headers{{"effect_.*", "效果_.*"}}));
}

// Compares the offered keys with kKeys as a sequence. Inserting a key in the middle therefore
// means updating the list, the count and the index used for Image below.
TEST(EffectKeywords, SixtyEightKeysInOrderEachInsertingKeyAndColon) {
  const auto* set = nodeKeySet(registry(), "effect");
  ASSERT_TRUE(set);
  // Guards front() and the fixed index 50 that follow.
  ASSERT_EQ(set->entries.size(), 68u);
  const auto keys = offeredKeys("effect");
  EXPECT_EQ(keys, kKeys);
  EXPECT_EQ(set->entries.front().text,
            "{'tag':'k','title':'life','tip':'效果存在时间','text':'life:','version':'effect'}");
  // Index 50 is the position of Image in kKeys, counted from zero. The capital letter has to
  // survive in both the title and the inserted text.
  EXPECT_EQ(set->entries[50].text, "{'tag':'k','title':'Image','tip':'图像','text':'Image:','version':'effect'}");
  // The game's own spellings stand; no corrected or lower-case form is added.
  const auto titles = titlesOf("effect");
  // Looks the names up exactly, case included, so "image" counts as absent although "Image" is
  // offered.
  EXPECT_EQ(titles.count("image"), 0u);
  EXPECT_EQ(titles.count("alwaysStartDirAtZero"), 0u);
  EXPECT_EQ(titles.count("alwayStartDirAtZero"), 1u);
}

// Pins 13 of the 68 titles. Several of them, such as 转速 for dirSpeed and 枢轴偏移 for pivotOffset, are
// also listed in the decal test as texts that a decal key may not take, so a rewording here
// concerns that list too.
TEST(EffectKeywords, TellingTitlesAreExact) {
  const std::map<std::string, std::string> fixed = {
      {"life", "效果存在时间"},
      {"priority", "优先级"},
      {"alwayStartDirAtZero", "初始角度总是为零"},
      {"atmospheric", "空气效果"},
      {"hSpeed", "高度速度"},
      {"hSpeedRandom", "随机高度速度偏移"},
      {"dirSpeed", "转速"},
      {"pivotOffset", "枢轴偏移"},
      {"stripIndex", "图像集"},
      {"Image", "图像"},
      {"imageShadow", "阴影图像"},
      {"teamColorRatio", "队伍色相"},
      {"animateFramePingPong", "动画帧重放"},
  };
  // Titles need to be unique within a node only: 图像 stands for Image here and for image in the
  // decal node.
  expectTitles("effect", fixed);
}

// The key translations are made from these titles: within the node no title
// repeats, and none takes a Chinese text that the translation table fixes for
// another key.
TEST(EffectKeywords, TitlesStayReversible) {
  // clang-format off
  const std::set<std::string> fixedForOtherKeys = {
      "(效果)存在时间", "高度_速度", "图像阴影", "图层",     "顺序",     "阴影_图像", "绘制图层", "排序",
      "旋转速度",       "旋转速率", "转弯速度", "最大转弯速度", "加速度", "减速度",   "炮塔转速", "炮塔转动速度",
      "建造速度",       "隐藏",     "不显示",   "X",        "Y",        "x",        "y",        "动画帧开始时随机添加",
      "修正需要标签",   "阵营色色相", "阵营色色调",
  };
  // clang-format on
  expectTitlesStayReversible("effect", rowTitles(effectVocabulary()), fixedForOtherKeys);
}

// Checks that records, keys and edit types cover the same 68 keys before comparing them one by
// one.
TEST(EffectDetails, OneRecordPerKeyWithTitleHintAndEditType) {
  ASSERT_EQ(detailsOf(registry(), "effect").size(), 68u);
  const auto editOf = editTypeOf(kEditTypes);
  // The table lists types with their keys, so this size shows that it covers 68 different keys. A
  // forgotten or repeated key would make it smaller.
  ASSERT_EQ(editOf.size(), 68u);
  expectDetails("effect", kKeys, editOf);
  // pivotOffsetRandom is the one key named as having an empty hint. pivotOffset also has an empty
  // edit type but is not exempted here.
  expectHints("effect", {.empty = {"pivotOffsetRandom"}});
}

// Searches for fragments, so the wording of the hints stays free while the related keys, the
// accepted values and the ranges must remain in them.
TEST(EffectDetails, HintsNameTheFactsThatMatter) {
  // A hint of a key that works with, or against, another names it.
  const Mentions mentions = {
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
  // Each fragment must occur literally: for spawnChance the hint needs "0 到 1" with its blanks.
  expectHintsMention("effect", mentions);
}

// The 68 keys less the 3 in kServedElsewhere leave 65, still in the order of kKeys.
TEST(EffectValues, SixtyFiveCompletionsInKeyOrderSkippingThreeKeys) {
  std::vector<std::string> got;
  for (const auto& [key, proposals] : blockCompletions("effect")) got.push_back(key);
  EXPECT_EQ(got, keysBut(kKeys, kServedElsewhere));
  EXPECT_EQ(got.size(), 65u);
}

// Derives a completion from each edit type, replaces the one exception and then drops the keys
// that another block serves.
TEST(EffectValues, EachKeyGetsTheCompletionItsKindCallsFor) {
  std::map<std::string, Proposals> expected;
  for (const auto& [edit, keys] : kEditTypes) {
    for (const auto& k : keys) {
      // Two spellings of the type lead to the same completion. showInFog is the one key typed
      // "boolean".
      if (edit == "bool" || edit == "boolean") {
        expected[k] = boolean();
      } else {
        // An empty type yields an empty tip instead of the label with nothing behind it. This
        // concerns pivotOffset and pivotOffsetRandom.
        expected[k] = typeHint(edit.empty() ? "" : "值类型：" + edit);
      }
    }
  }
  // Replaces the hint that the loop made from the type "string". The pairs are value and title, in
  // the order in which they are offered.
  expected["priority"] =
      list({{"verylow", "很低"}, {"low", "低"}, {"high", "高"}, {"veryhigh", "很高"}, {"critical", "至关重要"}});
  // Runs after the loop, which has created entries for these three keys as well.
  for (const auto& k : kServedElsewhere) expected.erase(k);

  const auto n = expectCompletions("effect", blockCompletions("effect"), expected);
  // There are 13 keys typed "bool" and one typed "boolean", less drawUnderUnits, which is served
  // elsewhere.
  EXPECT_EQ(n.booleans, 13u);
  // The 65 completions less 13 booleans and the one list of priority values.
  EXPECT_EQ(n.hints, 51u);
  EXPECT_EQ(n.lists, 1u);
}

TEST(EffectValues, TellingCompletions) {
  std::map<std::string, Proposals> got;
  // Collects the completions by key. The lookups below are by name, so this test does not depend
  // on their order.
  for (auto& [key, proposals] : blockCompletions("effect")) got[key] = proposals;
  // An empty edit type gives an ordinary type hint with an empty tip.
  EXPECT_EQ(got["pivotOffset"], typeHint(""));
  // Its hint is empty as well as its type, and the completion is registered all the same.
  EXPECT_EQ(got["pivotOffsetRandom"], typeHint(""));
  // "boolean", not "bool", and still true/false.
  EXPECT_EQ(got["showInFog"], boolean());
  // Looked up with the capital letter, since map keys are compared by case.
  EXPECT_EQ(got["Image"], typeHint("值类型：image"));
  EXPECT_EQ(got["stripIndex"], typeHint("值类型：int/string"));
  EXPECT_EQ(got["animateFrameSpeed"], typeHint("值类型：time"));
  // teamColorRatio is a float, but the effect block leaves it to another block.
  EXPECT_EQ(got.count("teamColorRatio"), 0u);
  // count() is used for absent keys because indexing the map would insert an entry.
  EXPECT_EQ(got.count("drawUnderUnits"), 0u);
  EXPECT_EQ(got.count("color"), 0u);
}

TEST(EffectValues, BooleanKeysAreTranslatedAsTrueAndFalse) { expectBooleansTranslated("effect"); }

}  // namespace
}  // namespace unitpack::package
