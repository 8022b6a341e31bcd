// The animation node: its 19 keys, their details records and its block of
// value completions, with the keyframe keys offered as arm_{time} and
// documented and completed as arm#_[time].
#include <gtest/gtest.h>

#include "package/records.h"
#include "support/loaded_package.h"

namespace unitpack::package {
namespace {

using testing::detailsOf;
using testing::nodeKeySet;
using testing::sharedLoad;
using testing::valueSets;

// One key of the node as the game's editor must show it: its Chinese title,
// edit type and value completion ("bool", "none", "list" or the hint text).
struct Expected {
  std::string key, title, edit, completion, record = {};
  std::string detailsKey() const { return record.empty() ? key : record; }
};

const std::vector<Expected> kRows = {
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

const std::vector<std::pair<std::string, std::string>> kOnActions = {
    {"move", "移动"},
    {"attack", "攻击"},
    {"idle", "闲置"},
    {"underConstruction", "在建造中"},
    {"underConstructionWithLinkedBuiltTime", "建造中并将动画拉伸至建造时长"},
    {"queuedUnits", "生产中"},
    {"Unknown", "未知"},
};

const host::Registry& reg() { return sharedLoad().registry(); }

std::vector<std::string> texts(const std::vector<host::Entry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.text);
  return out;
}

std::vector<std::string> boolEntries() {
  return {valueRecord("真", "true", "true", "布尔值"), valueRecord("假", "false", "false", "布尔值")};
}

// Whether some value completion behind `key:` offers exactly these entries.
bool offers(const std::string& key, const std::vector<std::string>& entries) {
  for (const auto* s : valueSets(reg(), key + ":")) {
    if (s->autoPopup && texts(s->entries) == entries) return true;
  }
  return false;
}

// The keys that a node's block completes, read from its key-line rules.
std::vector<std::string> blockKeys(const std::string& node) {
  std::vector<std::string> keys;
  for (const auto& s : reg().nodeKeywordSets()) {
    if (s.node != node || s.rule.rfind("^ *", 0) != 0) continue;
    EXPECT_EQ(texts(s.entries), std::vector<std::string>{" "}) << s.rule;
    EXPECT_EQ(s.rule.substr(s.rule.size() - 5), " *:.*") << s.rule;
    keys.push_back(s.rule.substr(3, s.rule.size() - 3 - 5));
  }
  return keys;
}

TEST(AnimationNode, OffersItsNineteenKeysInOrderWithTheirTitles) {
  const auto* set = nodeKeySet(reg(), "animation");
  ASSERT_TRUE(set);
  std::vector<std::string> expected;
  for (const auto& r : kRows) expected.push_back(nodeKeywordRecord(r.key, r.title, "animation"));
  EXPECT_EQ(texts(set->entries), expected);
  // The keyframe keyword inserts its braces; {time} is text to overwrite, not a tab stop.
  ASSERT_EQ(set->entries.size(), 19u);
  EXPECT_EQ(set->entries[6].text,
            "{'tag':'k','title':'arm_{time}','tip':'胳膊关键帧','text':'arm_{time}:','version':'animation'}");
}

TEST(AnimationNode, DetailsRecordsFollowTheKeysWithExactEditTypes) {
  const auto details = detailsOf(reg(), "animation");
  ASSERT_EQ(details.size(), kRows.size());
  for (size_t i = 0; i < kRows.size(); ++i) {
    const auto& r = kRows[i];
    SCOPED_TRACE(r.key);
    EXPECT_EQ(details[i]->key, r.detailsKey());
    EXPECT_FALSE(details[i]->regex) << "the bracket forms are plain keys";
    ASSERT_EQ(details[i]->lines.size(), 4u);
    EXPECT_EQ(details[i]->lines[0], "英文:" + r.detailsKey());
    EXPECT_EQ(details[i]->lines[1], "中文:" + r.title);
    EXPECT_EQ(details[i]->lines[2].rfind("提示:", 0), 0u);
    EXPECT_EQ(details[i]->lines[3], "编辑类型:" + r.edit);
  }
  // The leading blank of onActionsQueuedUnitPlayAt's edit type stays.
  EXPECT_EQ(details[1]->lines[3], "编辑类型: float");
  // No record stands under the text the keyword inserts.
  for (const auto* d : details) EXPECT_EQ(d->key.find('{'), std::string::npos) << d->key;
}

TEST(AnimationNode, HintsAreChineseProseOfModestLength) {
  for (const auto* d : detailsOf(reg(), "animation")) {
    SCOPED_TRACE(d->key);
    const std::string hint = d->lines.at(2).substr(std::string("提示:").size());
    const std::string title = d->lines.at(1).substr(std::string("中文:").size());
    size_t codePoints = 0, han = 0;
    for (size_t i = 0; i < hint.size(); ++i) {
      const auto c = static_cast<unsigned char>(hint[i]);
      if ((c & 0xC0) != 0x80) ++codePoints;
      if (c >= 0xE4 && c <= 0xE9) ++han;
    }
    EXPECT_GT(han, 10u) << "a hint explains the key in Chinese";
    EXPECT_LE(codePoints, 500u);
    EXPECT_NE(hint, title) << "no animation hint merely repeats its title";
    EXPECT_NE(hint, title + "。");
    EXPECT_EQ(hint.find_first_of("'\"\\"), std::string::npos);
  }
}

TEST(AnimationNode, ValueBlockCallsOneHelperPerRowInRowOrder) {
  std::vector<std::string> expectedKeys;
  for (const auto& r : kRows) expectedKeys.push_back(r.detailsKey());
  EXPECT_EQ(blockKeys("animation"), expectedKeys);

  std::vector<std::string> list;
  for (const auto& [value, title] : kOnActions) list.push_back(valueRecord(title, value, value, "值"));
  for (const auto& r : kRows) {
    SCOPED_TRACE(r.key);
    if (r.completion == "bool") {
      EXPECT_TRUE(offers(r.detailsKey(), boolEntries()));
    } else if (r.completion == "list") {
      EXPECT_TRUE(offers(r.detailsKey(), list));
    } else {
      EXPECT_TRUE(offers(r.detailsKey(), {valueRecord("参数", "", r.completion, "提示")}));
    }
  }
}

TEST(AnimationNode, KeyframeCompletionsStandUnderTheBracketForms) {
  for (const char* key : {"arm#_[time]", "leg#_[time]", "body_[time]", "effect_[time]"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(valueSets(reg(), std::string(key) + ":").size(), 1u);
  }
  for (const char* key : {"arm_{time}", "leg_{time}", "body_{time}", "effect_{time}"}) {
    EXPECT_TRUE(valueSets(reg(), std::string(key) + ":").empty()) << key;
  }
}

TEST(AnimationNode, OnActionsOffersSevenStatesEndingWithCapitalisedUnknown) {
  const auto sets = valueSets(reg(), "onActions:");
  ASSERT_EQ(sets.size(), 1u);
  ASSERT_EQ(sets[0]->entries.size(), 7u);
  EXPECT_EQ(sets[0]->entries.front().text,
            "{'title':'移动','text':'move','tip':'move','version':'值','icon':'b','tag':'v','priority':10}");
  EXPECT_EQ(sets[0]->entries.back().text,
            "{'title':'未知','text':'Unknown','tip':'Unknown','version':'值','icon':'b','tag':'v','priority':10}");
}

TEST(AnimationNode, SpeedKeepsItsOwnLongHintBesideOtherBlocks) {
  bool found = false;
  for (const auto* s : valueSets(reg(), "speed:")) {
    found |= texts(s->entries) == std::vector<std::string>{valueRecord(
                                      "参数", "", "值类型：float，速度越小越快，仅用于效果开始、结束、scale_start、scale_end",
                                      "提示")};
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace unitpack::package
