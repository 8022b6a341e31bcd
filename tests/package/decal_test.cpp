// The [decal_NAME] sections as the package registers them: their keys, the
// details records and the value completions of the decal block.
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

const std::map<std::string, std::vector<std::string>> kEditTypes = {
    {"layer type", {"layer"}},
    {"float",
     {"order", "addBodyFrameMultipliedBy", "xOffsetRelative", "yOffsetRelative", "hOffset", "dirOffset",
      "shadowOffsetX", "shadowOffsetY", "lineWidth"}},
    {"bool",
     {"onlyWhenSelectedByOwnPlayer", "onlyWhenSelectedByEnemyPlayer", "onlyWhenSelectedByAllyNotOwnPlayer",
      "onlyWhenSelectedByAnyPlayer", "includeParentsSelection", "onlyPlayersWithUnitControl",
      "onlyWithZoomLevelOrMore", "onlyWhileActive", "onlyWhileAlive", "onlyInPreview", "onlyOnNonPreview",
      "teamColors", "frame_verticalOrdering", "alwaysStartDirAtZero", "alwaysStartHeightAtZero"}},
    {"TeamRelation", {"onlyTeam"}},
    {"int static integer", {"onlyOnBodyFrameOf"}},
    {"dynamic float", {"imageScale", "imageScaleX", "imageScaleY", "xOffsetAbsolute", "yOffsetAbsolute"}},
    {"file(image)", {"image", "imageStack", "image_shadow"}},
    {"int/static integer",
     {"stack_hOffset", "stack_frameOffset", "stack_drawInReverseOrder", "total_frames", "frame_width",
      "frame_height"}},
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
    "image", "total_frames", "xOffsetRelative", "yOffsetRelative", "hOffset",
    "dirOffset", "image_shadow", "shadowOffsetX", "shadowOffsetY",
};

// The hints that only repeat the key's title.
const std::set<std::string> kHintIsTitle = {
    "onlyWhenSelectedByEnemyPlayer", "onlyWhenSelectedByAllyNotOwnPlayer", "imageScale", "imageScaleX",
    "imageScaleY", "image", "stack_drawInReverseOrder", "frame_width", "frame_height", "dirOffset", "image_shadow",
    "shadowOffsetX", "shadowOffsetY",
};

const std::vector<std::pair<std::string, std::string>> kLayers = {
    {"shadow", "阴影"},     {"beforeBody", "在主体之上"},    {"afterBody", "在主体之下"},
    {"onTop", "在最顶端"},   {"beforeUI", "在显示界面之上"}, {"inactive", "在行动中"},
};

const std::vector<std::pair<std::string, std::string>> kTeamRelations = {
    {"own", "己方"},  {"notOwn", "非己方"}, {"neutral", "中立方"}, {"allyNotOwn", "除自己外盟友"},
    {"ally", "盟友"}, {"enemy", "敌方"},    {"any", "任意"},
};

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
  const auto* set = testing::nodeKeySet(sharedLoad().registry(), "decal");
  if (!set) return out;
  for (const auto& e : set->entries) {
    auto f = host::parseRecord(e.text);
    if (f) out[*f->title] = *f->tip;
  }
  return out;
}

TEST(DecalNode, RegisteredWithItsHeaderPatterns) {
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& n : sharedLoad().registry().nodes()) {
    if (n.name == "decal") got.emplace_back(n.english, n.chinese);
  }
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"decal_.*", "贴花_.*"}}));
}

TEST(DecalKeywords, FiftyThreeKeysInOrderEachInsertingKeyAndColon) {
  const auto* set = testing::nodeKeySet(sharedLoad().registry(), "decal");
  ASSERT_TRUE(set);
  ASSERT_EQ(set->entries.size(), 53u);
  std::vector<std::string> keys;
  for (const auto& e : set->entries) {
    auto f = host::parseRecord(e.text);
    ASSERT_TRUE(f) << e.text;
    EXPECT_EQ(f->order, (std::vector<std::string>{"tag", "title", "tip", "text", "version"}));
    EXPECT_EQ(f->tag, "k");
    EXPECT_EQ(*f->text, *f->title + ":");
    EXPECT_EQ(f->version, "decal");
    keys.push_back(*f->title);
  }
  EXPECT_EQ(keys, kKeys);
  EXPECT_EQ(set->entries.front().text,
            "{'tag':'k','title':'layer','tip':'绘制图层','text':'layer:','version':'decal'}");
  EXPECT_EQ(set->entries.back().text,
            "{'tag':'k','title':'lineWidth','tip':'线条宽度','text':'lineWidth:','version':'decal'}");
}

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
  const auto titles = titlesOffered();
  for (const auto& [key, title] : fixed) {
    ASSERT_TRUE(titles.count(key)) << key;
    EXPECT_EQ(titles.at(key), title) << key;
  }
}

// The key translations are made from these titles: within the node no title
// repeats, and none takes a Chinese text that the translation table fixes for
// another key.
TEST(DecalKeywords, TitlesStayReversible) {
  const std::set<std::string> fixedForOtherKeys = {
      "图层",     "顺序",     "阴影_图像", "(效果)存在时间", "效果存在时间", "高度速度", "高度_速度", "图像阴影",
      "图像集",   "枢轴偏移", "转速",      "队伍色相",       "旋转速度",     "旋转速率", "炮塔大小", "炮塔_大小",
      "隐藏",     "不显示",   "X",         "Y",              "x",            "y",        "检索偏移", "阵营色色相",
      "阵营色色调", "修正需要标签",
  };
  std::map<std::string, std::string> keyOfTitle;
  for (const auto& row : decalVocabulary().rows) {
    const std::string title(row.title), key(row.key);
    EXPECT_FALSE(fixedForOtherKeys.count(title)) << key << " " << title;
    auto [it, fresh] = keyOfTitle.emplace(title, key);
    EXPECT_TRUE(fresh) << title << " is given to " << it->second << " and " << key;
  }
}

TEST(DecalDetails, OneRecordPerKeyWithTitleHintAndEditType) {
  const auto& reg = sharedLoad().registry();
  auto details = testing::detailsOf(reg, "decal");
  ASSERT_EQ(details.size(), 53u);
  const auto titles = titlesOffered();
  std::map<std::string, std::string> editOf;
  for (const auto& [edit, keys] : kEditTypes) {
    for (const auto& k : keys) EXPECT_TRUE(editOf.emplace(k, edit).second) << k;
  }
  ASSERT_EQ(editOf.size(), 53u);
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
    if (kHintIsTitle.count(d.key)) {
      EXPECT_EQ(hint, titles.at(d.key));
    } else {
      EXPECT_FALSE(hint.empty());
      EXPECT_NE(hint, titles.at(d.key)) << "the hint says more than the title";
      EXPECT_LE(codePoints(hint), 500u);
    }
  }
}

TEST(DecalDetails, HintsNameTheFactsThatMatter) {
  std::vector<std::pair<std::string, std::vector<std::string>>> mentions = {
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
  for (const auto& lv : kLayers) mentions.push_back({"layer", {lv.first}});
  for (const auto& tv : kTeamRelations) mentions.push_back({"onlyTeam", {tv.first}});
  std::map<std::string, std::string> hintOf;
  for (const auto* d : testing::detailsOf(sharedLoad().registry(), "decal")) hintOf[d->key] = d->lines.at(2);
  for (const auto& [key, words] : mentions) {
    for (const auto& w : words) EXPECT_NE(hintOf[key].find(w), std::string::npos) << key << " lacks " << w;
  }
}

TEST(DecalValues, FortyFourCompletionsInKeyOrderSkippingNineKeys) {
  std::vector<std::string> expected;
  for (const auto& k : kKeys) {
    if (!kServedElsewhere.count(k)) expected.push_back(k);
  }
  std::vector<std::string> got;
  for (const auto& [key, proposals] : blockCompletions("decal")) got.push_back(key);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(got.size(), 44u);
}

TEST(DecalValues, EachKeyGetsTheCompletionItsKindCallsFor) {
  std::map<std::string, Proposals> expected;
  for (const auto& [edit, keys] : kEditTypes) {
    for (const auto& k : keys) expected[k] = edit == "bool" ? boolean() : typeHint("值类型：" + edit);
  }
  expected["isVisible"] = boolean();
  expected["layer"] = list(kLayers);
  expected["onlyTeam"] = list(kTeamRelations);
  for (const auto& k : kServedElsewhere) expected.erase(k);

  size_t booleans = 0, hints = 0, lists = 0, listValues = 0;
  for (const auto& [key, proposals] : blockCompletions("decal")) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(expected.count(key));
    EXPECT_EQ(proposals, expected.at(key));
    if (proposals == boolean()) {
      ++booleans;
    } else if (proposals.size() == 1 && std::get<3>(proposals[0]) == "提示") {
      ++hints;
    } else {
      ++lists;
      listValues += proposals.size();
    }
  }
  EXPECT_EQ(booleans, 16u);
  EXPECT_EQ(hints, 26u);
  EXPECT_EQ(lists, 2u);
  EXPECT_EQ(listValues, 13u);
}

TEST(DecalValues, TellingCompletions) {
  std::map<std::string, Proposals> got;
  for (auto& [key, proposals] : blockCompletions("decal")) got[key] = proposals;
  // Written as the game documents them: no slash, no blank before the parenthesis.
  EXPECT_EQ(got["onlyOnBodyFrameOf"], typeHint("值类型：int static integer"));
  EXPECT_EQ(got["imageStack"], typeHint("值类型：file(image)"));
  EXPECT_EQ(got["pivotOffset"], typeHint("值类型：float (180>X>-180)"));
  EXPECT_EQ(got["alpha"], typeHint("值类型：dynamic float (0-1)"));
  // stack_drawInReverseOrder reads like a switch but is typed as an integer.
  EXPECT_EQ(got["stack_drawInReverseOrder"], typeHint("值类型：int/static integer"));
  EXPECT_EQ(got["isVisible"], boolean());
  // color and isVisible are completed here for every node that lists them.
  EXPECT_EQ(got["color"], typeHint("值类型：color"));
  // The layer list: beforeBody is titled above the body, afterBody below it.
  ASSERT_EQ(got["layer"].size(), 6u);
  EXPECT_EQ(got["layer"][1], (Proposal{"在主体之上", "beforeBody", "beforeBody", "值"}));
  EXPECT_EQ(got["layer"][2], (Proposal{"在主体之下", "afterBody", "afterBody", "值"}));
  ASSERT_EQ(got["onlyTeam"].size(), 7u);
  EXPECT_EQ(std::get<1>(got["onlyTeam"].front()), "own");
  EXPECT_EQ(std::get<1>(got["onlyTeam"].back()), "any");
}

TEST(DecalValues, BooleanKeysAreTranslatedAsTrueAndFalse) {
  std::set<std::string> translated;
  for (const auto& t : sharedLoad().registry().valueTranslations()) translated.insert(t.keys.begin(), t.keys.end());
  for (const auto& [key, proposals] : blockCompletions("decal")) {
    if (proposals == boolean()) {
      EXPECT_TRUE(translated.count(key)) << key;
    }
  }
}

}  // namespace
}  // namespace unitpack::package
