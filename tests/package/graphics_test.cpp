// The [graphics] section as the package registers it: its keys, their details
// records and the value completions of the graphics block.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "support/node_checks.h"

namespace unitpack::package {
namespace {

using namespace unitpack::testing;

// clang-format off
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
// clang-format on

const EditGroups kEditTypes = {
    {"file (image)",
     {"image", "image_back", "image_wreak", "image_shield", "icon_zoomed_out", "icon_build", "image_turret",
      "image_shadow"}},
    {"bool",
     {"image_back_always_use_full_image", "teamColorsUseHue", "icon_zoomed_out_neverShow", "teamColorsOnTurret",
      // clang-format off
      "lock_body_rotation_with_main_turret", "lock_leg_rotation_with_main_turret", "image_shadow_frames",
      "lock_shadow_rotation_with_main_turret", "splastEffect", "dustEffect", "splastEffectReverse",
      "dustEffectReverse", "movementEffectReverseFlipEffects", "rotate_with_direction", "disableLowHpFire",
      "disableLowHpSmoke", "showTransportBar", "showHealthBar", "showEnergyBar", "showShieldBar", "showQueueBar"}},
    // clang-format on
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

// kKeys is a vector, so comparing against it fails on a swapped pair as well as on a missing or
// extra key. A key added to the vocabulary must therefore go into kKeys at the same position, and
// the counts of 59 here and in the details test must move with it.
TEST(GraphicsKeywords, FiftyNineKeysInOrderEachInsertingKeyAndColon) {
  const auto* set = nodeKeySet(registry(), "graphics");
  ASSERT_TRUE(set);
  // An ASSERT rather than an EXPECT, because entries[13] below is read without a bounds check and
  // a shorter list has to end the test here.
  ASSERT_EQ(set->entries.size(), 59u);
  EXPECT_EQ(offeredKeys("graphics"), kKeys);
  // One entry is spelled out in full to pin the text format. Index 13 counts from zero: image is
  // 0, isVisible is 7, imageScale is 12, so drawLayer comes next.
  EXPECT_EQ(set->entries[13].text,
            "{'tag':'k','title':'drawLayer','tip':'绘制图层','text':'drawLayer:','version':'graphics'}");
}

// Only a sample of the keys is held to literal titles. turretImageScale and scaleTurretImagesTo
// carry the same title on purpose, which is the one repetition the next test allows.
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
  expectTitles("graphics", titles);
}

// The key translations are made from these titles, so they must not repeat
// (except where the game's two turret scale keys share one) nor take a Chinese
// text that the translation table fixes for another key.
TEST(GraphicsKeywords, TitlesStayReversible) {
  // clang-format off
  const std::set<std::string> fixedElsewhere = {
      "图像",     "阴影_图像", "图像阴影", "图层",     "阵营色色调", "炮塔图像比例", "调整炮塔图像比例至",
      "灰尘效果", "灰尘_效果", "多向度数", "多向x向",  "多向y向",    "多向朝向",     "多向动画x向",
      "多向动画y向", "多向动画朝向", "隐藏炮塔图像", "腿图像", "是可见", "可见条件", "不显示",
  };
  // clang-format on
  expectTitlesStayReversible("graphics", rowTitles(graphicsVocabulary()), fixedElsewhere,
                             {{"炮塔图像缩放", {"turretImageScale", "scaleTurretImagesTo"}}});
}

// The expected edit types come from kEditTypes, which groups keys by type, while the order of the
// records comes from kKeys. A new key needs an entry in both.
TEST(GraphicsDetails, OneRecordPerKeyWithTitleHintAndEditType) {
  ASSERT_EQ(detailsOf(registry(), "graphics").size(), 59u);
  const auto editOf = editTypeOf(kEditTypes);
  // The groups add up to 8 image files, 21 bools, 8 ints, 2 logic, 2 strings, 12 floats and 6
  // effects, which makes 59. Checking the size first reports a key left out of the groups here,
  // before the records are compared.
  ASSERT_EQ(editOf.size(), 59u);
  expectDetails("graphics", kKeys, editOf);
  expectHints("graphics", {});
}

// The block keeps the order of the keyword list, so the expected list is kKeys with two names
// taken out: 59 - 2 = 57.
TEST(GraphicsValues, FiftySevenCompletionsInKeyOrderSkippingTheSharedTwo) {
  EXPECT_EQ(blockKeys("graphics"), keysBut(kKeys, {"isVisible", "total_frames"}));
}

// The expected completions are derived from the edit types, and the exceptions are then written
// over them. Later steps change what earlier ones put in the map, so their order matters.
TEST(GraphicsValues, EachKeyGetsTheCompletionItsKindCallsFor) {
  std::map<std::string, Proposals> expected;
  for (const auto& k : kEditTypes.at("bool")) expected[k] = boolean();
  expected["isVisibleToEnemies"] = boolean();  // edit type logic, offered as true/false
  // The logic and string groups are left out of this loop. Of the logic keys isVisibleToEnemies is
  // set above and isVisible gets no entry, while the two string keys receive value lists below.
  for (const char* edit : {"file (image)", "int", "float", "effect"}) {
    for (const auto& k : kEditTypes.at(edit)) expected[k] = typeHint(std::string("值类型：") + edit);
  }
  // total_frames belongs to the int group, so the loop above has just given it a type hint. It has
  // to be removed after that loop, since the graphics block does not complete it.
  expected.erase("total_frames");
  expected["teamColoringMode"] =
      list({{"disabled", "禁用"}, {"hueShift", "色相偏移"}, {"hueAdd", "色相添加"}, {"pureGreen", "纯绿"}});
  // ground2 appears twice under different labels, so the proposals are not unique by value and
  // must not be merged.
  expected["drawLayer"] = list({{"ground", "陆上单位默认1"},
                                {"ground2", "陆上单位默认2"},
                                {"ground2", "运输船"},
                                {"wreaks", "残骸"},
                                {"underwater", "水下"},
                                {"bottom", "底部"},
                                {"experimentals", "实验单位"},
                                {"air", "空中"},
                                {"top", "顶部"}});
  // The sum is 21 bools and isVisibleToEnemies, then 8 + 8 + 12 + 6 = 34 type hints, less
  // total_frames, plus the two lists: 22 + 34 - 1 + 2 = 57. It matches the number of block keys in
  // the test above.
  ASSERT_EQ(expected.size(), 57u);
  for (const auto& [key, proposals] : expected) expectOffered(key, proposals);
}

}  // namespace
}  // namespace unitpack::package
