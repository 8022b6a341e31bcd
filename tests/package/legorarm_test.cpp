// The legorarm node: one vocabulary of 36 keys for leg and arm sections, its
// details records and its block of value completions, which also serves the
// x, y and moveSpeed of other nodes and leaves hidden to the resource block.
#include <gtest/gtest.h>

#include <set>

#include <re2/re2.h>

#include "package/records.h"
#include "support/loaded_package.h"

namespace unitpack::package {
namespace {

using testing::detailsOf;
using testing::nodeKeySet;
using testing::sharedLoad;
using testing::valueSets;

// One key of the node as the editor must show it: Chinese title, edit type and
// value completion ("bool", "none", "list" or the type-hint text).
struct Expected {
  std::string key, title, edit, completion;
  std::string record = {}, english = {};  // details key and English line when they differ
  bool regex = false, offered = true;
  std::string detailsKey() const { return record.empty() ? key : record; }
  std::string englishLine() const { return english.empty() ? detailsKey() : english; }
};

const host::Registry& reg() { return sharedLoad().registry(); }

std::vector<std::string> texts(const std::vector<host::Entry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.text);
  return out;
}

std::vector<std::string> listEntries(const std::vector<std::pair<std::string, std::string>>& values) {
  std::vector<std::string> out;
  for (const auto& [value, title] : values) out.push_back(valueRecord(title, value, value, "值"));
  return out;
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

void expectKeywords(const std::string& node, const std::vector<Expected>& rows) {
  const auto* set = nodeKeySet(reg(), node);
  ASSERT_TRUE(set);
  std::vector<std::string> expected;
  for (const auto& r : rows) {
    if (r.offered) expected.push_back(nodeKeywordRecord(r.key, r.title, node));
  }
  EXPECT_EQ(texts(set->entries), expected);
}

void expectDetails(const std::string& node, const std::vector<Expected>& rows) {
  const auto details = detailsOf(reg(), node);
  ASSERT_EQ(details.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    SCOPED_TRACE(r.detailsKey());
    EXPECT_EQ(details[i]->key, r.detailsKey());
    EXPECT_EQ(details[i]->regex, r.regex);
    ASSERT_EQ(details[i]->lines.size(), 4u);
    EXPECT_EQ(details[i]->lines[0], "英文:" + r.englishLine());
    EXPECT_EQ(details[i]->lines[1], "中文:" + r.title);
    EXPECT_EQ(details[i]->lines[2].rfind("提示:", 0), 0u);
    EXPECT_EQ(details[i]->lines[3], "编辑类型:" + r.edit);
  }
}

// Hints are Chinese prose, except those that only repeat the title.
void expectHints(const std::string& node, const std::set<std::string>& repeatingTitle) {
  for (const auto* d : detailsOf(reg(), node)) {
    SCOPED_TRACE(d->key);
    const std::string hint = d->lines.at(2).substr(std::string("提示:").size());
    const std::string title = d->lines.at(1).substr(std::string("中文:").size());
    EXPECT_EQ(hint.find_first_of("'\"\\"), std::string::npos);
    if (repeatingTitle.count(d->key)) {
      EXPECT_TRUE(hint == title || hint == title + "。") << hint;
      continue;
    }
    size_t codePoints = 0, han = 0;
    for (char ch : hint) {
      const auto c = static_cast<unsigned char>(ch);
      if ((c & 0xC0) != 0x80) ++codePoints;
      if (c >= 0xE4 && c <= 0xE9) ++han;
    }
    EXPECT_GT(han, 10u) << "a hint explains the key in Chinese";
    EXPECT_LE(codePoints, 500u);
  }
}

// The block completes every row but the "none" ones, in row order, each with
// the completion the row names.
void expectBlock(const std::string& node, const std::vector<Expected>& rows,
                 const std::vector<std::pair<std::string, std::string>>& list) {
  std::vector<std::string> expectedKeys;
  for (const auto& r : rows) {
    if (r.completion != "none") expectedKeys.push_back(r.detailsKey());
  }
  EXPECT_EQ(blockKeys(node), expectedKeys);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.detailsKey());
    if (r.completion == "bool") {
      EXPECT_TRUE(offers(r.detailsKey(), {valueRecord("真", "true", "true", "布尔值"),
                                          valueRecord("假", "false", "false", "布尔值")}));
    } else if (r.completion == "list") {
      EXPECT_TRUE(offers(r.detailsKey(), listEntries(list)));
    } else if (r.completion != "none") {
      EXPECT_TRUE(offers(r.detailsKey(), {valueRecord("参数", "", r.completion, "提示")}));
    }
  }
}

size_t countOf(const std::vector<Expected>& rows, const std::string& completion) {
  size_t n = 0;
  for (const auto& r : rows) n += r.completion == completion;
  return n;
}

size_t countHints(const std::vector<Expected>& rows) {
  return rows.size() - countOf(rows, "bool") - countOf(rows, "list") - countOf(rows, "none");
}

const std::vector<Expected> kRows = {
    {"x", "x", "float", "值类型：float"},
    {"y", "y", "float", "值类型：float"},
    {"copyFrom", "复制与", "int", "值类型：int"},
    {"attach_x", "x轴链接位置", "float", "值类型：float"},
    {"attach_y", "Y轴链接位置", "float", "值类型：float"},
    {"rotateSpeed", "旋转速度", "float", "值类型：float"},
    {"endDirOffset", "末端角度偏移值", "int", "值类型：int"},
    {"lockMovement", "锁定运动", "bool", "bool"},
    {"heightSpeed", "高度速度", "float", "值类型：float"},
    {"moveSpeed", "移动速度", "float", "值类型：float"},
    {"moveWarmUp", "移动延迟", "float", "值类型：float"},
    {"holdDisMin", "最小移动距离", "float", "值类型：float"},
    {"holdDisMax", "最大移动距离", "float", "值类型：float"},
    {"holdDisMin_maxMovingLegs", "最大移动腿数目", "int", "值类型：int"},
    {"hold_moveOnlyIfFurthest", "只在最远时保持移动", "bool", "bool"},
    {"holdDisMin_checkNeighbours", "最小移动距离检查相邻", "bool", "bool"},
    {"hardLimit", "硬性限制", "float", "值类型：float"},
    {"estimatingPositionMultiplier", "预测位置乘数", "float", "值类型：float"},
    {"hidden", "隐藏", "logic boolean", "none"},
    {"image_end", "末端图像", "image", "值类型：image"},
    {"image_end_shadow", "末端图像阴影", "image", "值类型：image"},
    {"image_end_teamColors", "末端图像着色", "bool", "bool"},
    {"image_foot", "脚图像", "image", "值类型：image"},
    {"image_foot_shadow", "脚图像阴影", "image", "值类型：image"},
    {"image_middle", "中部图像", "image", "值类型：image"},
    {"image_leg", "腿图像", "image", "值类型：image"},
    {"draw_foot_on_top", "绘制脚在顶层", "bool", "bool"},
    {"drawOverBody", "绘制主体之上", "bool", "bool"},
    {"drawUnderAllUnits", "绘制所有单位之下", "bool", "bool"},
    {"drawDirOffset", "绘制角度偏移", "float", "值类型：float"},
    {"dust_effect", "灰尘效果", "bool", "bool"},
    {"spinRate", "旋转速度", "float", "值类型：float"},
    {"favourOppositeSideNeighbours", "偏向于临近一侧", "bool", "bool"},
    {"drawLegWhenZoomedOut", "缩小时绘制腿", "bool", "bool"},
    {"drawFootWhenZoomedOut", "缩小时绘制脚", "bool", "bool"},
    {"resetAngle", "复位角度", "float", "值类型：float"},
};

TEST(LegOrArmNode, OffersItsThirtySixKeysInOrderWithTheirTitles) {
  ASSERT_EQ(kRows.size(), 36u);
  expectKeywords("legorarm", kRows);
  // x and y are titled with the bare letters; rotateSpeed and spinRate share a title.
  const auto* set = nodeKeySet(reg(), "legorarm");
  ASSERT_TRUE(set);
  ASSERT_EQ(set->entries.size(), 36u);
  EXPECT_EQ(set->entries.front().text, "{'tag':'k','title':'x','tip':'x','text':'x:','version':'legorarm'}");
  EXPECT_EQ(set->entries.back().text,
            "{'tag':'k','title':'resetAngle','tip':'复位角度','text':'resetAngle:','version':'legorarm'}");
}

TEST(LegOrArmNode, LegAndArmSectionsShareTheOneKeySet) {
  size_t sets = 0;
  for (const auto& s : reg().nodeKeywordSets()) sets += s.node == "legorarm" && s.rule == "\\s";
  EXPECT_EQ(sets, 1u);
  std::vector<std::string> patterns;
  for (const auto& n : reg().nodes()) {
    if (n.name == "legorarm") patterns.push_back(n.english);
  }
  ASSERT_EQ(patterns.size(), 2u);
  for (const char* section : {"leg_1", "arm_2"}) {
    bool matched = false;
    for (const auto& p : patterns) matched |= RE2::FullMatch(section, RE2(p));
    EXPECT_TRUE(matched) << section;
  }
}

TEST(LegOrArmNode, DetailsRecordsFollowTheKeysWithExactEditTypes) {
  expectDetails("legorarm", kRows);
  // The Chinese line of x is the bare letter, the same text as its keyword tip.
  EXPECT_EQ(detailsOf(reg(), "legorarm").at(0)->lines.at(1), "中文:x");
}

TEST(LegOrArmNode, SevenHintsOnlyRepeatTheTitleTheRestArePlainChinese) {
  expectHints("legorarm", {"hidden", "image_end_shadow", "image_foot_shadow", "draw_foot_on_top", "drawUnderAllUnits",
                           "drawDirOffset", "resetAngle"});
}

TEST(LegOrArmNode, ValueBlockSkipsOnlyHidden) {
  EXPECT_EQ(countOf(kRows, "bool"), 11u);
  EXPECT_EQ(countHints(kRows), 24u);
  expectBlock("legorarm", kRows, {});
  EXPECT_EQ(blockKeys("legorarm").size(), 35u);
}

TEST(LegOrArmNode, ItsBlockServesTheSharedPositionAndSpeedKeys) {
  // x, y and moveSpeed are listed by attachment, turret and movement too,
  // which register nothing for them; the key-line rule exists only here.
  for (const char* key : {"x", "y", "moveSpeed"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(offers(key, {valueRecord("参数", "", "值类型：float", "提示")}));
    const std::string rule = std::string("^ *") + key + " *:.*";
    for (const auto& s : reg().nodeKeywordSets()) {
      if (s.rule == rule) {
        EXPECT_EQ(s.node, "legorarm");
      }
    }
  }
  // copyFrom gets this block's own hint beside those of core and turret.
  EXPECT_TRUE(offers("copyFrom", {valueRecord("参数", "", "值类型：int", "提示")}));
}

}  // namespace
}  // namespace unitpack::package
