// The animation node: its 19 keys, their details records and its block of
// value completions, with the keyframe keys offered as arm_{time} and
// documented and completed as arm#_[time].
#include <gtest/gtest.h>

#include "support/node_checks.h"

namespace unitpack::package {
namespace {

using namespace unitpack::testing;

const std::vector<ExpectedKey> kRows = {
    {"onActions", "动画条件", "string", "list"},
    {"onActionsQueuedUnitPlayAt", "在队列中有单位播放", " float", "值：0-1"},
    {"blendIn", "融入时间", "time", "值类型：time"},
    {"blendOut", "切换融合", "time", "值类型：time"},
    {"pingPong", "缩放效果", "bool", "bool"},
    {"KeyframeTimeScale", "帧时长缩放", "float", "值类型：float"},
    {"arm_{time}", "胳膊关键帧", "list", "值类型：list", "arm#_[time]"},
    {"leg_{time}", "腿关键帧", "list", "值类型：list", "leg#_[time]"},
    {"body_{time}", "主体关键帧", "list", "值类型：list", "body_[time]"},
    {"effect_{time}", "效果关键帧", "list", "值类型：list", "effect_[time]"},
    {"direction_units", "多向动画度数", "float", "值类型：float"},
    {"direction_strideX", "多向动画x向", "int", "值类型：int"},
    {"direction_strideY", "多向动画y向", "int", "值类型：int"},
    {"direction_starting", "多向动画朝向", "float", "值类型：float"},
    {"start", "开始", "int", "值类型：int，不推荐使用，用于类似animation_TYPE_pingPong形式的动画"},
    {"end", "结束", "int", "值类型：int，不推荐使用"},
    {"scale_start", "缩放开始", "float", "值类型：float，不推荐使用，建议使用主体关键帧"},
    {"scale_end", "缩放结束", "float", "值类型：float，不推荐使用，建议使用主体关键帧"},
    {"speed", "速度", "float", "值类型：float，速度越小越快，仅用于效果开始、结束、scale_start、scale_end"},
};

const Values kOnActions = {
    {"move", "移动"},
    {"attack", "攻击"},
    {"idle", "闲置"},
    {"underConstruction", "在建造中"},
    {"underConstructionWithLinkedBuiltTime", "建造中并将动画拉伸至建造时长"},
    {"queuedUnits", "生产中"},
    {"Unknown", "未知"},
};

TEST(AnimationNode, OffersItsNineteenKeysInOrderWithTheirTitles) {
  expectKeywords("animation", kRows);
  const auto* set = nodeKeySet(registry(), "animation");
  ASSERT_TRUE(set);
  // The keyframe keyword inserts its braces; {time} is text to overwrite, not a tab stop.
  ASSERT_EQ(set->entries.size(), 19u);
  EXPECT_EQ(set->entries[6].text,
            "{'tag':'k','title':'arm_{time}','tip':'胳膊关键帧','text':'arm_{time}:','version':'animation'}");
}

TEST(AnimationNode, DetailsRecordsFollowTheKeysWithExactEditTypes) {
  // The bracket forms are plain keys.
  expectDetails("animation", kRows);
  const auto details = detailsOf(registry(), "animation");
  ASSERT_EQ(details.size(), kRows.size());
  // The leading blank of onActionsQueuedUnitPlayAt's edit type stays.
  EXPECT_EQ(details[1]->lines[3], "编辑类型: float");
  // No record stands under the text the keyword inserts.
  for (const auto* d : details) EXPECT_EQ(d->key.find('{'), std::string::npos) << d->key;
}

TEST(AnimationNode, HintsAreChineseProseOfModestLength) {
  // No animation hint merely repeats its title.
  expectHints("animation", proseHints());
}

TEST(AnimationNode, ValueBlockCallsOneHelperPerRowInRowOrder) {
  ASSERT_EQ(countOf(kRows, "none"), 0u);
  expectBlock("animation", kRows, kOnActions);
}

TEST(AnimationNode, KeyframeCompletionsStandUnderTheBracketForms) {
  for (const char* key : {"arm#_[time]", "leg#_[time]", "body_[time]", "effect_[time]"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(valueSets(registry(), std::string(key) + ":").size(), 1u);
  }
  for (const char* key : {"arm_{time}", "leg_{time}", "body_{time}", "effect_{time}"}) {
    EXPECT_TRUE(valueSets(registry(), std::string(key) + ":").empty()) << key;
  }
}

TEST(AnimationNode, OnActionsOffersSevenStatesEndingWithCapitalisedUnknown) {
  const auto sets = valueSets(registry(), "onActions:");
  ASSERT_EQ(sets.size(), 1u);
  ASSERT_EQ(sets[0]->entries.size(), 7u);
  EXPECT_EQ(sets[0]->entries.front().text,
            "{'title':'移动','text':'move','tip':'move','version':'值','icon':'b','tag':'v','priority':10}");
  EXPECT_EQ(sets[0]->entries.back().text,
            "{'title':'未知','text':'Unknown','tip':'Unknown','version':'值','icon':'b','tag':'v','priority':10}");
}

TEST(AnimationNode, SpeedKeepsItsOwnLongHintBesideOtherBlocks) {
  EXPECT_TRUE(offers("speed", typeHint("值类型：float，速度越小越快，仅用于效果开始、结束、scale_start、scale_end")));
}

}  // namespace
}  // namespace unitpack::package
