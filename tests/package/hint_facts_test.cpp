// Hints held to the facts they state: each corrected hint must say what the
// game's reference and real unit files show, and must no longer say what they
// contradict. A table of key and phrase, not a copy of the hint.
#include <gtest/gtest.h>

#include <string>

#include "support/loaded_package.h"

namespace unitpack::package {
namespace {

struct HintFact {
  const char *node, *key;
  const char* required;   // a phrase the hint states
  const char* forbidden;  // a phrase it must not state again, or nullptr
};

const HintFact kFacts[] = {
    // A number, not a switch; the 真/假 completion is the package's label.
    {"projectile", "turnSpeedWhenNear", "写数字而不是开关", "配合使用的开关"},
    {"projectile", "turnSpeedWhenNear", "真/假 只是本配置包给的标签", nullptr},
    {"legorarm", "resetAngle", "游戏不使用此键", nullptr},
    {"legorarm", "drawUnderAllUnits", "参考资料的说明却是画在所有单位之上", nullptr},
    // The builder's and factory's factors multiply the speed, so they divide the time.
    {"core", "buildSpeed", "实际用时为这里的时间除以倍率", "还会乘以建造者"},
    {"core", "buildSpeed", "0.001 约合 1000 帧", nullptr},
    {"turret", "shoot_sound", "buiding_explode 少一个 l 是游戏自己的拼写", "内置音效：attack、"},
    {"action", "convertTo_keepCurrentFields", "shield 不在游戏可保留的字段之列", "maxShield、shield、"},
    {"effect", "frameIndexRandom", "在 frameIndex 的基础上随机多取 0 到此数的帧", "取值说明不完整"},
    {"canBuild", "isVisible", "实际模组都按条件成立时显示来写", nullptr},
};

std::string hintOf(const std::string& node, const std::string& key) {
  for (const auto& d : testing::sharedLoad().registry().details()) {
    if (d.node != node || d.key != key) continue;
    for (const auto& line : d.lines) {
      if (line.rfind("提示:", 0) == 0) return line.substr(std::string("提示:").size());
    }
  }
  return {};
}

TEST(HintFacts, EachCorrectedHintStatesItsFact) {
  for (const auto& f : kFacts) {
    SCOPED_TRACE(std::string(f.node) + " " + f.key);
    const std::string hint = hintOf(f.node, f.key);
    ASSERT_FALSE(hint.empty());
    EXPECT_NE(hint.find(f.required), std::string::npos) << hint;
    if (f.forbidden) {
      EXPECT_EQ(hint.find(f.forbidden), std::string::npos) << hint;
    }
  }
}

// The value lists follow the game's lists too.
TEST(HintFacts, ValueListsOfferOnlyWhatTheGameAccepts) {
  const auto& reg = testing::sharedLoad().registry();
  for (const auto& [prefix, value] :
       {std::pair{"shoot_sound:", "'attack'"}, {"convertTo_keepCurrentFields:", "'shield'"}}) {
    for (const auto& set : reg.globalKeywordSets()) {
      if (set.prefix != prefix) continue;
      for (const auto& e : set.entries) {
        EXPECT_EQ(e.text.find(std::string("'text':") + value), std::string::npos) << e.text;
      }
    }
  }
}

}  // namespace
}  // namespace unitpack::package
