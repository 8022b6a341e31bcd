// The [graphics] section as the package registers it: its keys, their details
// records and the value completions of the graphics block.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "host/record.h"
#include "support/loaded_package.h"

namespace unitpack::package {
namespace {

using testing::sharedLoad;

const std::vector<std::string> kKeys = {
    "image", "image_back", "image_back_always_use_full_image", "image_wreak", "image_shield", "image_offsetX",
    "image_offsetY", "isVisible", "isVisibleToEnemies", "teamColorsUseHue", "teamColoringMode", "scaleImagesTo",
    "imageScale", "drawLayer", "whenBeingBuiltMakeTransparentTill", "icon_zoomed_out", "icon_zoomed_out_neverShow",
    "icon_build", "image_turret", "turretImageScale", "teamColorsOnTurret", "scaleTurretImagesTo",
    "lock_body_rotation_with_main_turret", "lock_leg_rotation_with_main_turret", "image_shadow", "shadowOffsetX",
    "shadowOffsetY", "image_shadow_frames", "lock_shadow_rotation_with_main_turret", "total_frames", "default_frame",
    "frame_width", "frame_height", "splastEffect", "dustEffect", "splastEffectReverse", "dustEffectReverse",
    "movementEffect", "movementEffectReverse", "movementEffectRate", "movementEffectReverseFlipEffects",
    "repairEffect", "repairEffectAtTarget", "repairEffectRate", "reclaimEffect", "reclaimEffectAtTarget",
    "reclaimEffectRate", "rotate_with_direction", "animation_direction_units", "animation_direction_strideX",
    "animation_direction_strideY", "animation_direction_starting", "disableLowHpFire", "disableLowHpSmoke",
    "showTransportBar", "showHealthBar", "showEnergyBar", "showShieldBar", "showQueueBar",
};

const std::map<std::string, std::vector<std::string>> kEditTypes = {
    {"file (image)",
     {"image", "image_back", "image_wreak", "image_shield", "icon_zoomed_out", "icon_build", "image_turret",
      "image_shadow"}},
    {"bool",
     {"image_back_always_use_full_image", "teamColorsUseHue", "icon_zoomed_out_neverShow", "teamColorsOnTurret",
      "lock_body_rotation_with_main_turret", "lock_leg_rotation_with_main_turret", "image_shadow_frames",
      "lock_shadow_rotation_with_main_turret", "splastEffect", "dustEffect", "splastEffectReverse",
      "dustEffectReverse", "movementEffectReverseFlipEffects", "rotate_with_direction", "disableLowHpFire",
      "disableLowHpSmoke", "showTransportBar", "showHealthBar", "showEnergyBar", "showShieldBar", "showQueueBar"}},
    {"int",
     {"image_offsetX", "image_offsetY", "total_frames", "default_frame", "frame_width", "frame_height",
      "animation_direction_strideX", "animation_direction_strideY"}},
    {"logic", {"isVisible", "isVisibleToEnemies"}},
    {"string", {"teamColoringMode", "drawLayer"}},
    {"float",
     {"scaleImagesTo", "imageScale", "whenBeingBuiltMakeTransparentTill", "turretImageScale", "scaleTurretImagesTo",
      "shadowOffsetX", "shadowOffsetY", "movementEffectRate", "repairEffectRate", "reclaimEffectRate",
      "animation_direction_units", "animation_direction_starting"}},
    {"effect",
     {"movementEffect", "movementEffectReverse", "repairEffect", "repairEffectAtTarget", "reclaimEffect",
      "reclaimEffectAtTarget"}},
};

// One proposal as the host shows it: title, text, tip, version.
using Proposal = std::tuple<std::string, std::string, std::string, std::string>;

std::vector<Proposal> boolean() { return {{"真", "true", "true", "布尔值"}, {"假", "false", "false", "布尔值"}}; }
std::vector<Proposal> typeHint(const std::string& hint) { return {{"参数", "", hint, "提示"}}; }
std::vector<Proposal> list(const std::vector<std::pair<std::string, std::string>>& values) {
  std::vector<Proposal> out;
  for (const auto& [value, title] : values) out.emplace_back(title, value, value, "值");
  return out;
}

// Every value completion registered under the key's trigger prefix, read back.
std::vector<std::vector<Proposal>> proposalsAfter(const std::string& key) {
  std::vector<std::vector<Proposal>> out;
  for (const auto* set : testing::valueSets(sharedLoad().registry(), key + ":")) {
    EXPECT_TRUE(set->autoPopup) << key;
    std::vector<Proposal> proposals;
    for (const auto& e : set->entries) {
      auto f = host::parseRecord(e.text);
      if (!f) ADD_FAILURE() << e.text;
      if (f) proposals.emplace_back(*f->title, *f->text, *f->tip, *f->version);
    }
    out.push_back(proposals);
  }
  return out;
}

// The keys that a node's block completed, read from the key-line rules
// "^ *KEY *:.*" that it bound to the node, in call order.
std::vector<std::string> completedKeys(const std::string& node) {
  std::vector<std::string> out;
  for (const auto& s : sharedLoad().registry().nodeKeywordSets()) {
    if (s.node != node || s.rule.rfind("^ *", 0) != 0) continue;
    out.push_back(s.rule.substr(3, s.rule.size() - 3 - std::string(" *:.*").size()));
    EXPECT_EQ(s.entries, std::vector<host::Entry>{" "}) << s.rule;
  }
  return out;
}

size_t codePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

TEST(GraphicsKeywords, FiftyNineKeysInOrderEachInsertingKeyAndColon) {
  const auto* set = testing::nodeKeySet(sharedLoad().registry(), "graphics");
  ASSERT_TRUE(set);
  ASSERT_EQ(set->entries.size(), 59u);
  std::vector<std::string> keys;
  for (const auto& e : set->entries) {
    auto f = host::parseRecord(e.text);
    ASSERT_TRUE(f) << e.text;
    EXPECT_EQ(*f->text, *f->title + ":");
    EXPECT_EQ(f->version, "graphics");
    keys.push_back(*f->title);
  }
  EXPECT_EQ(keys, kKeys);
  EXPECT_EQ(set->entries[13].text,
            "{'tag':'k','title':'drawLayer','tip':'绘制图层','text':'drawLayer:','version':'graphics'}");
}

TEST(GraphicsKeywords, TellingTitlesAreExact) {
  const std::map<std::string, std::string> titles = {
      {"image", "主体图像"},
      {"image_wreak", "死亡图像"},
      {"isVisible", "可见"},
      {"isVisibleToEnemies", "对敌人可见"},
      {"teamColorsUseHue", "阵营色色相"},
      {"drawLayer", "绘制图层"},
      {"whenBeingBuiltMakeTransparentTill", "建造时透明度"},
      {"turretImageScale", "炮塔图像缩放"},
      {"scaleTurretImagesTo", "炮塔图像缩放"},
      {"image_shadow_frames", "阴影图像指定"},
      {"splastEffect", "水波效果"},
      {"animation_direction_units", "多向动画度数"},
  };
  const auto* set = testing::nodeKeySet(sharedLoad().registry(), "graphics");
  ASSERT_TRUE(set);
  std::map<std::string, std::string> got;
  for (const auto& e : set->entries) {
    auto f = host::parseRecord(e.text);
    ASSERT_TRUE(f);
    if (titles.count(*f->title)) got[*f->title] = *f->tip;
  }
  EXPECT_EQ(got, titles);
}

// The key translations are made from these titles, so they must not repeat
// (except where the game's two turret scale keys share one) nor take a Chinese
// text that the translation table fixes for another key.
TEST(GraphicsKeywords, TitlesStayReversible) {
  const std::set<std::string> fixedElsewhere = {
      "图像",     "阴影_图像", "图像阴影", "图层",     "阵营色色调", "炮塔图像比例", "调整炮塔图像比例至",
      "灰尘效果", "灰尘_效果", "多向度数", "多向x向",  "多向y向",    "多向朝向",     "多向动画x向",
      "多向动画y向", "多向动画朝向", "隐藏炮塔图像", "腿图像", "是可见", "可见条件", "不显示",
  };
  std::map<std::string, std::vector<std::string>> keysByTitle;
  for (const auto& row : graphicsVocabulary().rows) {
    EXPECT_FALSE(fixedElsewhere.count(std::string(row.title))) << row.key << " " << row.title;
    keysByTitle[std::string(row.title)].emplace_back(row.key);
  }
  for (const auto& [title, keys] : keysByTitle) {
    if (title == "炮塔图像缩放") {
      EXPECT_EQ(keys, (std::vector<std::string>{"turretImageScale", "scaleTurretImagesTo"}));
    } else {
      EXPECT_EQ(keys.size(), 1u) << title;
    }
  }
}

TEST(GraphicsDetails, OneRecordPerKeyWithTitleHintAndEditType) {
  const auto& reg = sharedLoad().registry();
  auto details = testing::detailsOf(reg, "graphics");
  ASSERT_EQ(details.size(), 59u);
  const auto* set = testing::nodeKeySet(reg, "graphics");
  ASSERT_TRUE(set);
  std::map<std::string, std::string> editOf;
  for (const auto& [edit, keys] : kEditTypes) {
    for (const auto& k : keys) EXPECT_TRUE(editOf.emplace(k, edit).second) << k;
  }
  ASSERT_EQ(editOf.size(), 59u);
  for (size_t i = 0; i < details.size(); ++i) {
    const auto& d = *details[i];
    SCOPED_TRACE(d.key);
    EXPECT_EQ(d.key, kKeys[i]);
    EXPECT_FALSE(d.regex);
    ASSERT_EQ(d.lines.size(), 4u);
    EXPECT_EQ(d.lines[0], "英文:" + d.key);
    EXPECT_EQ(d.lines[1], "中文:" + *host::parseRecord(set->entries[i].text)->tip);
    const std::string hint = d.lines[2].substr(std::string("提示:").size());
    EXPECT_FALSE(hint.empty());
    EXPECT_NE("中文:" + hint, d.lines[1]) << "the hint says more than the title";
    EXPECT_LE(codePoints(hint), 500u);
    EXPECT_EQ(d.lines[3], "编辑类型:" + editOf[d.key]);
  }
}

TEST(GraphicsValues, FiftySevenCompletionsInKeyOrderSkippingTheSharedTwo) {
  std::vector<std::string> expected;
  for (const auto& k : kKeys) {
    if (k != "isVisible" && k != "total_frames") expected.push_back(k);
  }
  EXPECT_EQ(completedKeys("graphics"), expected);
}

TEST(GraphicsValues, EachKeyGetsTheCompletionItsKindCallsFor) {
  std::map<std::string, std::vector<Proposal>> expected;
  for (const auto& k : kEditTypes.at("bool")) expected[k] = boolean();
  expected["isVisibleToEnemies"] = boolean();  // edit type logic, offered as true/false
  for (const char* edit : {"file (image)", "int", "float", "effect"}) {
    for (const auto& k : kEditTypes.at(edit)) expected[k] = typeHint(std::string("值类型：") + edit);
  }
  expected.erase("total_frames");
  expected["teamColoringMode"] =
      list({{"disabled", "禁用"}, {"hueShift", "色相偏移"}, {"hueAdd", "色相添加"}, {"pureGreen", "纯绿"}});
  expected["drawLayer"] = list({{"ground", "陆上单位默认1"},
                                {"ground2", "陆上单位默认2"},
                                {"ground2", "运输船"},
                                {"wreaks", "残骸"},
                                {"underwater", "水下"},
                                {"bottom", "底部"},
                                {"experimentals", "实验单位"},
                                {"air", "空中"},
                                {"top", "顶部"}});
  ASSERT_EQ(expected.size(), 57u);
  for (const auto& [key, proposals] : expected) {
    SCOPED_TRACE(key);
    auto sets = proposalsAfter(key);
    EXPECT_NE(std::find(sets.begin(), sets.end(), proposals), sets.end());
  }
}

}  // namespace
}  // namespace unitpack::package
