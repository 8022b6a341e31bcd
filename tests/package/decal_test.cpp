// The [decal_NAME] sections as the package registers them: their keys, the
// details records and the value completions of the decal block.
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
    "layer", "order", "onlyWhenSelectedByOwnPlayer", "onlyWhenSelectedByEnemyPlayer",
    "onlyWhenSelectedByAllyNotOwnPlayer", "onlyWhenSelectedByAnyPlayer", "includeParentsSelection",
    "onlyPlayersWithUnitControl", "onlyTeam", "onlyWithZoomLevelOrMore", "onlyWhileActive", "onlyOnBodyFrameOf",
    "onlyWhileAlive", "onlyInPreview", "onlyOnNonPreview", "imageScale", "imageScaleX", "imageScaleY", "image",
    "teamColors", "imageStack", "stack_hOffset", "stack_frameOffset", "stack_drawInReverseOrder",
    "stack_indexStart", "stack_indexCount", "total_frames", "frame_verticalOrdering", "frame_width", "frame_height",
    "frame", "addBodyFrameMultipliedBy", "isVisible", "xOffsetRelative", "yOffsetRelative", "xOffsetAbsolute",
    "yOffsetAbsolute", "hOffset", "dirOffset", "pivotOffset", "alwaysStartDirAtZero", "alwaysStartHeightAtZero",
    "basePosition", "basePositionFromLeg", "basePositionFromTurret", "basePositionFromLegEnd", "drawLineTo",
    "image_shadow", "shadowOffsetX", "shadowOffsetY", "color", "alpha", "lineWidth",
};
// clang-format on

const std::map<std::string, std::vector<std::string>> kEditTypes = {
    {"layer type", {"layer"}},
    {"float",
     {"order", "addBodyFrameMultipliedBy", "xOffsetRelative", "yOffsetRelative", "hOffset", "dirOffset",
      "shadowOffsetX", "shadowOffsetY", "lineWidth"}},
    {"bool",
     {"onlyWhenSelectedByOwnPlayer", "onlyWhenSelectedByEnemyPlayer", "onlyWhenSelectedByAllyNotOwnPlayer",
      // clang-format off
      "onlyWhenSelectedByAnyPlayer", "includeParentsSelection", "onlyPlayersWithUnitControl",
      "onlyWithZoomLevelOrMore", "onlyWhileActive", "onlyWhileAlive", "onlyInPreview", "onlyOnNonPreview",
      "teamColors", "frame_verticalOrdering", "alwaysStartDirAtZero", "alwaysStartHeightAtZero"}},
    // clang-format on
    {"TeamRelation", {"onlyTeam"}},
    {"int static integer", {"onlyOnBodyFrameOf"}},
    {"dynamic float", {"imageScale", "imageScaleX", "imageScaleY", "xOffsetAbsolute", "yOffsetAbsolute"}},
    {"file(image)", {"image", "imageStack", "image_shadow"}},
    {"int/static integer",
     {"stack_hOffset", "stack_frameOffset", "stack_drawInReverseOrder", "total_frames", "frame_width", "frame_height"}},
    {"dynamic int/static integer", {"stack_indexStart", "stack_indexCount", "frame"}},
    {"LogicBoolean", {"isVisible"}},
    {"float (180>X>-180)", {"pivotOffset"}},
    {"unit ref", {"basePosition"}},
    {"leg ref", {"basePositionFromLeg"}},
    {"turret ref", {"basePositionFromTurret"}},
    {"leg/arm ref", {"basePositionFromLegEnd"}},
    {"unit or marker", {"drawLineTo"}},
    {"color", {"color"}},
    {"dynamic float (0-1)", {"alpha"}},
};

// The keys whose completion another block registers (graphics or effect).
const std::set<std::string> kServedElsewhere = {
    "image",     "total_frames", "xOffsetRelative", "yOffsetRelative", "hOffset",
    "dirOffset", "image_shadow", "shadowOffsetX",   "shadowOffsetY",
};

// The hints that only repeat the key's title.
// clang-format off
const std::set<std::string> kHintIsTitle = {
    "onlyWhenSelectedByEnemyPlayer", "onlyWhenSelectedByAllyNotOwnPlayer", "imageScale", "imageScaleX",
    "imageScaleY", "image", "stack_drawInReverseOrder", "frame_width", "frame_height", "dirOffset", "image_shadow",
    "shadowOffsetX", "shadowOffsetY",
};
// clang-format on

const Values kLayers = {
    {"shadow", "阴影"},    {"beforeBody", "在主体之上"},   {"afterBody", "在主体之下"},
    {"onTop", "在最顶端"}, {"beforeUI", "在显示界面之上"}, {"inactive", "在行动中"},
};

// Each pair holds the value that goes into the file first and its Chinese title second, as in
// kLayers. Order counts: the completion list is compared in this order, and TellingCompletions
// expects "own" at the front and "any" at the back. These 7 rows and the 6 of kLayers make up the
// 13 list values counted below, so a row added here changes that count as well.
const Values kTeamRelations = {
    {"own", "己方"},  {"notOwn", "非己方"}, {"neutral", "中立方"}, {"allyNotOwn", "除自己外盟友"},
    {"ally", "盟友"}, {"enemy", "敌方"},    {"any", "任意"},
};

// The English pattern comes first and the Chinese one second. Comparing the whole list also fails
// on a second pattern registered for the node.
TEST(DecalNode, RegisteredWithItsHeaderPatterns) {
  EXPECT_EQ(headerPatterns("decal"), (Headers{{"decal_.*", "贴花_.*"}}));
}

// The key set is looked up by node name and compared with kKeys as a sequence, so a moved key
// fails just as a missing one does.
TEST(DecalKeywords, FiftyThreeKeysInOrderEachInsertingKeyAndColon) {
  const auto* set = nodeKeySet(registry(), "decal");
  ASSERT_TRUE(set);
  // An assertion rather than an expectation, because front() and back() below need a set that is
  // not empty.
  ASSERT_EQ(set->entries.size(), 53u);
  const auto keys = offeredKeys("decal");
  EXPECT_EQ(keys, kKeys);
  // The first and last records are compared as whole strings, which pins the field order, the
  // single quotes and the colon after the inserted key. The version field carries the node's name.
  EXPECT_EQ(set->entries.front().text,
            "{'tag':'k','title':'layer','tip':'绘制图层','text':'layer:','version':'decal'}");
  EXPECT_EQ(set->entries.back().text,
            "{'tag':'k','title':'lineWidth','tip':'线条宽度','text':'lineWidth:','version':'decal'}");
}

// Pins 16 of the 53 titles. The others are held only by the rules of TitlesStayReversible, so a
// title that must keep its exact wording belongs in this map.
TEST(DecalKeywords, TellingTitlesAreExact) {
  const std::map<std::string, std::string> fixed = {
      {"layer", "绘制图层"},
      {"order", "排序"},
      {"onlyTeam", "仅在查看者为特定队伍时显示"},
      {"onlyOnNonPreview", "仅在非预览中显示(与上一条相反)"},
      {"imageScale", "图像缩放(倍数)"},
      {"image", "图像"},
      {"total_frames", "总帧数(跟后面两个二选一使用)"},
      {"frame_verticalOrdering", "帧清单"},
      {"pivotOffset", "坐标系旋转"},
      {"alwaysStartDirAtZero", "总是固定朝向角为零(总是朝上)"},
      {"basePosition", "中心位置(填单位参考)"},
      {"basePositionFromLegEnd", "以腿为中心位置"},
      {"drawLineTo", "绘制线条到(受到颜色和宽度影响)"},
      {"image_shadow", "阴影图像"},
      {"color", "颜色(影像图像和线条)"},
      {"alpha", "透明度(影像颜色和线条)"},
  };
  // The map is ordered by key, so its order says nothing about the order in which the node offers
  // its keys.
  expectTitles("decal", fixed);
}

// The key translations are made from these titles: within the node no title
// repeats, and none takes a Chinese text that the translation table fixes for
// another key.
TEST(DecalKeywords, TitlesStayReversible) {
  // clang-format off
  const std::set<std::string> fixedForOtherKeys = {
      "图层",     "顺序",     "阴影_图像", "(效果)存在时间", "效果存在时间", "高度速度", "高度_速度", "图像阴影",
      "图像集",   "枢轴偏移", "转速",      "队伍色相",       "旋转速度",     "旋转速率", "炮塔大小", "炮塔_大小",
      "隐藏",     "不显示",   "X",         "Y",              "x",            "y",        "检索偏移", "阵营色色相",
      "阵营色色调", "修正需要标签",
  };
  // clang-format on
  expectTitlesStayReversible("decal", rowTitles(decalVocabulary()), fixedForOtherKeys);
}

// Ties three sources together: the registered details records, the key list and the edit types.
// The hints are checked apart from the records, with kHintIsTitle naming the keys whose hint
// merely repeats the title.
TEST(DecalDetails, OneRecordPerKeyWithTitleHintAndEditType) {
  ASSERT_EQ(detailsOf(registry(), "decal").size(), 53u);
  // Turns kEditTypes round, from type to keys into key to type. A key left out of that table, or
  // listed under two types, would leave a count other than the 53 asserted next.
  const auto editOf = editTypeOf(kEditTypes);
  ASSERT_EQ(editOf.size(), 53u);
  expectDetails("decal", kKeys, editOf);
  expectHints("decal", {.titleOnly = kHintIsTitle});
}

// Looks for fragments inside the hints instead of comparing them whole, so a hint may be reworded
// as long as it still names the related keys and values.
TEST(DecalDetails, HintsNameTheFactsThatMatter) {
  Mentions mentions = {
      {"order", {"0", "layer"}},
      {"onlyWhileAlive", {"beforeUI", "layer"}},
      {"total_frames", {"frame_width", "frame_height"}},
      {"frame", {"total_frames"}},
      {"pivotOffset", {"xOffsetRelative", "yOffsetRelative"}},
      {"isVisible", {"if "}},
      {"imageStack", {"*"}},
      {"drawLineTo", {"color", "lineWidth"}},
      {"onlyInPreview", {"onlyOnNonPreview"}},
  };
  // Adds one entry per value under the same key, so "layer" occurs six times and its hint has to
  // contain all six values. The 9 fixed entries, 6 layers and 7 relations give 22 in total.
  for (const auto& lv : kLayers) mentions.push_back({"layer", {lv.first}});
  for (const auto& tv : kTeamRelations) mentions.push_back({"onlyTeam", {tv.first}});
  expectHintsMention("decal", mentions);
}

// Of the 53 keys, the 9 in kServedElsewhere have their completion registered by another block,
// which leaves 44.
TEST(DecalValues, FortyFourCompletionsInKeyOrderSkippingNineKeys) {
  std::vector<std::string> got;
  for (const auto& [key, proposals] : blockCompletions("decal")) got.push_back(key);
  // Compares sequences, so the completions must follow the order of kKeys with those nine taken
  // out.
  EXPECT_EQ(got, keysBut(kKeys, kServedElsewhere));
  EXPECT_EQ(got.size(), 44u);
}

// Builds the expected table in three steps whose order matters: a default from each edit type,
// then the exceptions, then the removal of keys that are served elsewhere.
TEST(DecalValues, EachKeyGetsTheCompletionItsKindCallsFor) {
  std::map<std::string, Proposals> expected;
  for (const auto& [edit, keys] : kEditTypes) {
    // The default is true/false for "bool" and otherwise a hint made of a label and the type. For
    // alpha that gives "值类型：dynamic float (0-1)".
    for (const auto& k : keys) expected[k] = edit == "bool" ? boolean() : typeHint("值类型：" + edit);
  }
  // The three exceptions overwrite what the loop stored. isVisible has the type LogicBoolean, so
  // the loop gave it a type hint, yet it is completed with true and false.
  expected["isVisible"] = boolean();
  expected["layer"] = list(kLayers);
  expected["onlyTeam"] = list(kTeamRelations);
  // Comes last so that no earlier assignment can put one of these keys back.
  for (const auto& k : kServedElsewhere) expected.erase(k);

  const auto n = expectCompletions("decal", blockCompletions("decal"), expected);
  // The 15 keys typed "bool" plus isVisible. None of them is served elsewhere.
  EXPECT_EQ(n.booleans, 16u);
  // What remains of the 44 keys after 16 booleans and 2 lists.
  EXPECT_EQ(n.hints, 26u);
  EXPECT_EQ(n.lists, 2u);
  EXPECT_EQ(n.listValues, 13u);
}

TEST(DecalValues, TellingCompletions) {
  std::map<std::string, Proposals> got;
  // Indexing the map below with a key that has no completion yields an empty value, so a missing
  // completion shows up as a failed comparison.
  for (auto& [key, proposals] : blockCompletions("decal")) got[key] = proposals;
  // Written as the game documents them: no slash, no blank before the parenthesis.
  EXPECT_EQ(got["onlyOnBodyFrameOf"], typeHint("值类型：int static integer"));
  // The star form of imageStack is described in its hint, while the type shown here stays the
  // plain file type.
  EXPECT_EQ(got["imageStack"], typeHint("值类型：file(image)"));
  EXPECT_EQ(got["pivotOffset"], typeHint("值类型：float (180>X>-180)"));
  EXPECT_EQ(got["alpha"], typeHint("值类型：dynamic float (0-1)"));
  // stack_drawInReverseOrder reads like a switch but is typed as an integer.
  EXPECT_EQ(got["stack_drawInReverseOrder"], typeHint("值类型：int/static integer"));
  // This holds although its edit type is LogicBoolean, the exception made in the test above.
  EXPECT_EQ(got["isVisible"], boolean());
  // color and isVisible are completed here for every node that lists them.
  EXPECT_EQ(got["color"], typeHint("值类型：color"));
  // The layer list: beforeBody is titled above the body, afterBody below it.
  ASSERT_EQ(got["layer"].size(), 6u);
  // Element 0 is the Chinese title shown to the user and element 1 the value itself. The two
  // entries are easy to swap, since the value names and the titles seem to point in opposite
  // directions.
  EXPECT_EQ(got["layer"][1], (Proposal{"在主体之上", "beforeBody", "beforeBody", "值"}));
  EXPECT_EQ(got["layer"][2], (Proposal{"在主体之下", "afterBody", "afterBody", "值"}));
  ASSERT_EQ(got["onlyTeam"].size(), 7u);
  // Only the ends are checked here. The test of all completions compares the seven values in full.
  EXPECT_EQ(std::get<1>(got["onlyTeam"].front()), "own");
  EXPECT_EQ(std::get<1>(got["onlyTeam"].back()), "any");
}

TEST(DecalValues, BooleanKeysAreTranslatedAsTrueAndFalse) { expectBooleansTranslated("decal"); }

}  // namespace
}  // namespace unitpack::package
