// The key translation table: its fixed parts, the rules by which the node
// groups are made from the vocabularies, and the invariants of the whole table.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "package/package.h"
#include "support/loaded_package.h"

namespace unitpack::package {

namespace {

using testing::sharedLoad;

// One entry as compared and printed here.
struct KeyTranslationEntry {
  // The braces in exact, pattern and entries fill the fields by position, so english, chinese and
  // regex must stay in this order. Swapping the two strings would still compile.
  std::string english, chinese;
  // When true, both texts are expressions rather than literal keys, and .* stands for the variable
  // part on either side.
  bool regex = false;
  // All three fields take part, so an exact entry and an expression with the same texts are not
  // equal.
  bool operator==(const KeyTranslationEntry&) const = default;
  // GoogleTest prints through this operator when a comparison fails. It writes the kind first,
  // because two entries may differ in nothing else.
  friend std::ostream& operator<<(std::ostream& os, const KeyTranslationEntry& e) {
    return os << (e.regex ? "expression " : "exact ") << e.english << " -> " << e.chinese;
  }
};

KeyTranslationEntry exact(std::string e, std::string c) { return {std::move(e), std::move(c), false}; }
KeyTranslationEntry pattern(std::string e, std::string c) { return {std::move(e), std::move(c), true}; }

// Copies the host's entries into the local type, field by field and in order, so that whole tables
// can be compared and printed by the tests.
std::vector<KeyTranslationEntry> entries(const std::vector<host::KeyTranslationEntry>& from) {
  std::vector<KeyTranslationEntry> out;
  for (const auto& e : from) out.push_back({e.english, e.chinese, e.regex});
  return out;
}

// Runs the generator with a lookup chosen by the test. The lookup decides which vocabulary each
// node group is made from, and a null result stands for a node without one.
std::vector<KeyTranslationEntry> build(const std::function<const NodeVocabulary*(std::string_view)>& lookup) {
  return entries(buildKeyTranslations(lookup));
}

// The registered table is converted once, on first use, and kept for the rest of the run.
// References and iterators into it stay valid across tests, provided nobody modifies it.
const std::vector<KeyTranslationEntry>& table() {
  static const std::vector<KeyTranslationEntry> registered = entries(sharedLoad().registry().keyTranslations());
  return registered;
}

// The order is part of the expectation, since these 20 entries are compared as a sequence with the
// start of the table. Four are exact and 16 are expressions. Only the expressions escape their
// brackets, because an unescaped bracket would open a character class, while an exact header such
// as [core] is plain text.
const std::vector<KeyTranslationEntry> kHeaderEntries = {
    exact("[core]", "[核心]"),
    pattern("\\[decal.*\\]", "\\[贴花_.*\\]"),
    exact("[graphics]", "[图像]"),
    exact("[attack]", "[攻击]"),
    exact("[movement]", "[运动]"),
    pattern("\\[canBuild_.*\\]", "\\[创建_.*\\]"),
    pattern("\\[turret_.*\\]", "\\[炮塔_.*\\]"),
    pattern("\\[projectile_.*\\]", "\\[抛射体_.*\\]"),
    pattern("\\[leg_.*\\]", "\\[腿_.*\\]"),
    pattern("\\[arm_.*\\]", "\\[手臂_.*\\]"),
    pattern("\\[attachment_.*\\]", "\\[附属_.*\\]"),
    pattern("\\[effect_.*\\]", "\\[效果_.*\\]"),
    pattern("\\[animation_.*\\]", "\\[动画_.*\\]"),
    pattern("\\[action_.*\\]", "\\[行为_.*\\]"),
    pattern("\\[hiddenAction_.*\\]", "\\[隐藏行为_.*\\]"),
    pattern("\\[placementRule_.*\\]", "\\[放置规则_.*\\]"),
    pattern("\\[global_resource_.*\\]", "\\[全局资源_.*\\]"),
    pattern("\\[resource_.*\\]", "\\[局部资源_.*\\]"),
    pattern("\\[template_.*\\]", "\\[模板_.*\\]"),
    pattern("\\[comment_.*\\]", "\\[注释_.*\\]"),
};

// These 22 entries are compared in order with the end of the table: 12 exact keys and 10
// expressions. Adding or removing one also changes the literal 22 used to slice tables throughout
// these tests, as well as the totals of 41, 803 and 844.
const std::vector<KeyTranslationEntry> kFurtherEntries = {
    pattern("mutator.*_ifUnitWithTags", "突变.*_如果单位标签有"),
    pattern("mutator.*_addResourcesDirectHit", "突变.*_直接命中添加资源"),
    pattern("mutator.*_ifUnitWithoutTags", "突变.*_如果单位标签没有"),
    pattern("mutator.*_directDamageMultiplier", "突变.*_直接伤害乘"),
    pattern("mutator.*_areaDamageMultiplier", "突变.*_区域伤害乘"),
    pattern("canBuild_.*_name", "可创建_.*_名称"),
    pattern("canBuild_.*_pos", "可创建_.*_位置"),
    exact("@copyFromSection", "@复制数据自"),
    exact("animateFrameStartRandomAdd", "动画帧开始时随机添加"),
    exact("animation_moving_start", "动画_移动_开始"),
    exact("animation_moving_end", "动画_移动_结束"),
    exact("animation_moving_speed", "动画_移动_速度"),
    exact("animation_attack_start", "动画_攻击_开始"),
    exact("animation_attack_end", "动画_攻击_结束"),
    exact("animation_attack_speed", "动画_攻击_速度"),
    exact("animation_idle_start", "动画_闲置_开始"),
    exact("animation_idle_end", "动画_闲置_结束"),
    exact("animation_idle_speed", "动画_闲置_速度"),
    exact("availableInDemo", "演示版中可用"),
    pattern("@global.*", "@全局变量_.*"),
    pattern("@memory.*", "@储存_.*"),
    pattern("@define.*", "@私有变量_.*"),
};

// --- the fixed parts of the registered table

TEST(KeyTranslation, OpensWithTheSectionHeadersAndClosesWithTheFurtherKeys) {
  const auto& t = table();
  // Guards the iterator arithmetic below: begin() + 20 and end() - 22 are only valid on a table
  // with at least that many entries, and with 42 or more the two slices cannot overlap.
  ASSERT_GE(t.size(), kHeaderEntries.size() + kFurtherEntries.size());
  EXPECT_EQ(std::vector<KeyTranslationEntry>(t.begin(), t.begin() + 20), kHeaderEntries);
  EXPECT_EQ(std::vector<KeyTranslationEntry>(t.end() - 22, t.end()), kFurtherEntries);
  // [ai] stays in English; the leg and arm words differ from the node's header patterns.
  for (const auto& e : t) EXPECT_EQ(e.english.find("[ai"), std::string::npos) << e.english;
}

// The 41 are 16 section headers, 15 expressions in the node groups and 10 among the further keys.
// The 15 remain even when a vocabulary lacks the key they belong to, so this test needs no
// complete vocabularies.
TEST(KeyTranslation, FortyOneExpressionEntriesWhateverTheVocabulariesHold) {
  const auto& t = table();
  EXPECT_EQ(std::count_if(t.begin(), t.end(), [](const auto& e) { return e.regex; }), 41);
  for (const auto& e : t) {
    SCOPED_TRACE(e.english);
    EXPECT_EQ(e.english.find(':'), std::string::npos);
    // Backslashes only escape the brackets of header expressions.
    const bool escaped = e.english.find('\\') != std::string::npos || e.chinese.find('\\') != std::string::npos;
    // A backslash on either side must go together with an expression that begins with one. The
    // decal header pattern has both, text_.* has neither, and the exact entry [core] has neither
    // although it contains brackets.
    EXPECT_EQ(escaped, e.regex && e.english.front() == '\\');
    EXPECT_EQ(e.english.find_first_of("'\""), std::string::npos);
    EXPECT_EQ(e.chinese.find_first_of("'\""), std::string::npos);
    // An expression without a wildcard would match one fixed text only, which is what an exact
    // entry is for.
    if (e.regex) {
      EXPECT_NE(e.english.find(".*"), std::string::npos);
    }
  }
}

// Returns t.size() when nothing matches, so callers test against the size before they index. The
// kind is part of the search: looking for text_.* as an exact key does not find the expression of
// that name.
size_t indexOf(const std::vector<KeyTranslationEntry>& t, const std::string& english, bool regex) {
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].english == english && t[i].regex == regex) return i;
  }
  return t.size();
}

TEST(KeyTranslation, VariantExpressionsFollowTheirKeysAndPlaceholdersHaveNoExactEntry) {
  const auto& t = table();
  // Each pair names an exact key and the expression that must come directly after it. The last
  // pair lies in the further keys rather than in a node group.
  const std::pair<const char*, const char*> after[] = {
      {"textPostFix", "text_.*"},
      {"description", "description_.*"},
      {"showMessageToPlayer", "showMessageToPlayer_.*"},
      {"isLockedMessage", "isLockedMessage_.*"},
      {"displayText", "displayText_.*"},
      {"displayDescription", "displayDescription_.*"},
      {"availableInDemo", "@global.*"},
  };
  for (const auto& [key, expression] : after) {
    const size_t k = indexOf(t, key, false);
    if (k == t.size()) continue;  // its vocabulary does not list the key yet
    // The key could be the last entry, so this must hold before t[k + 1] is read.
    ASSERT_LT(k + 1, t.size());
    EXPECT_EQ(t[k + 1].english, expression) << "after " << key;
    EXPECT_TRUE(t[k + 1].regex);
  }
  // The search is for exact entries only. These names are notations of the package, and the table
  // covers them by expressions such as builtFrom_.*_name instead.
  for (const char* placeholder :
       {"arm_{time}", "leg_{time}", "body_{time}", "effect_{time}", "builtFrom_#_name", "builtFrom_#_pos",
        "builtFrom_#_forceNano", "builtFrom_#_isLocked", "builtFrom_#_isLockedMessage"}) {
    EXPECT_EQ(indexOf(t, placeholder, false), t.size()) << placeholder;
  }
}

// --- the generator on vocabularies made for the test

// A plain keyword row: only its key and title matter to the translations.
constexpr KeyRow kw(std::string_view key, std::string_view title) {
  // Members not named here keep the defaults of KeyRow. The wrappers below rely on that and change
  // a single member each, so they can be put around any row.
  return {.key = key, .title = title, .edit = "", .value = TypeHint(), .hint = ""};
}
// A keyword row that another group translates, or that has no entry at all.
constexpr KeyRow untranslated(KeyRow row) {
  // The row arrives by value, so only the copy is changed and returned, which also lets the tables
  // below be built as constants.
  row.translated = false;
  return row;
}
// A keyword row whose translation has a text of its own.
constexpr KeyRow ownText(KeyRow row, std::string_view chinese) {
  // The title stays as it was and only the translation is set. For produceUnits below, the
  // generated entry must show the translation and not the title.
  row.translation = chinese;
  return row;
}

// Each row stands for one rule of the generator: a plain key, a key with a language variant, a key
// left to another group, a key without any entry, and a key with its own text. pos is translated
// here while canBuild marks its pos as untranslated, so the result must contain it once.
constexpr KeyRow kActionRows[] = {
    kw("textPostFix", "文字后缀"),
    kw("text", "文字"),
    untranslated(kw("spawnUnits", "生成单位组")),
    kw("pos", "位置"),
    untranslated(kw("isLockedMessage", "锁定信息")),
    untranslated(kw("price", "行为价格")),
    kw("description", "描述"),
    kw("showMessageToPlayer", "发送消息"),
    ownText(kw("produceUnits", "生产单位"), "生成单位"),
};
// isLockedMessage is the counterpart of the untranslated row in kActionRows: this group supplies
// the entry and the language variant that follows it.
constexpr KeyRow kCanBuildRows[] = {
    untranslated(kw("pos", "建造位置")),
    kw("isLockedMessage", "锁定文本"),
    untranslated(kw("price", "建造价格")),
};
// The two expression rows differ in offered. displayText_.* has a details record only and must not
// yield a keyword entry of its own, whereas builtFrom_#_name is a keyword and its entry must be
// the expression, in the place of the row.
constexpr KeyRow kCoreRows[] = {
    kw("price", "价格"),
    kw("displayText", "界面显示文本"),
    {.key = "displayText_.*",
     .title = "界面显示文本",
     .edit = "LocaleString",
     .value = TypeHint(),
     .hint = "",
     .record = "displayText_.*",
     .regex = true,
     .english = "displayText_{LANG}",
     .offered = false},
    {.key = "builtFrom_#_name",
     .title = "从此单位建造",
     .edit = "string(s)",
     .value = TypeHint(),
     .hint = "",
     .record = "builtFrom_.*_name",
     .regex = true,
     .english = "builtFrom_#_name"},
    ownText(kw("nanoBuildSpeed", "建造速度"), "纳米建造速度"),
    untranslated(kw("isLocked", "锁定")),
};
constexpr KeyRow kEffectRows[] = {
    untranslated(kw("Image", "效果图像")),
    ownText(kw("life", "效果存在时间"), "(效果)存在时间"),
};
// The keyframe placeholder stands before speed, so the test can tell replacement in place from
// appending: its expression has to come out first.
constexpr KeyRow kAnimationRows[] = {
    {.key = "leg_{time}",
     .title = "腿关键帧",
     .edit = "list",
     .value = TypeHint(),
     .hint = "",
     .record = "leg#_[time]"},
    kw("speed", "速度"),
};
// The vocabularies refer to the row tables above, and madeUp hands out their addresses. All of
// them have static storage, so the pointers outlive any call of the generator.
constexpr NodeVocabulary kAction{"action", {}, kActionRows};
constexpr NodeVocabulary kCanBuild{"canBuild", {}, kCanBuildRows};
constexpr NodeVocabulary kCore{"core", {}, kCoreRows};
constexpr NodeVocabulary kEffect{"effect", {}, kEffectRows};
constexpr NodeVocabulary kAnimation{"animation", {}, kAnimationRows};

// Takes the place of the real vocabulary lookup. Any node outside these five gets null, so its
// group adds no exact entry.
const NodeVocabulary* madeUp(std::string_view node) {
  for (const NodeVocabulary* v : {&kAction, &kCanBuild, &kCore, &kEffect, &kAnimation}) {
    if (v->name == node) return v;
  }
  return nullptr;
}

TEST(KeyTranslationGenerator, GroupsFollowTheKeywordListsWithTheirExceptions) {
  const auto built = build(madeUp);
  // The 27 entries between the fixed parts are 9 for action, 5 for animation, 2 for canBuild, 10
  // for core and 1 for effect. The check comes first because the slices below depend on the size.
  ASSERT_EQ(built.size(), 20 + 27 + 22u);
  const std::vector<KeyTranslationEntry> groups(built.begin() + 20, built.end() - 22);
  // An expression whose key is missing from the keyword list moves to the end of its group. The
  // core rows have no displayDescription, so its variant follows nanoBuildSpeed, and the builtFrom
  // expressions without a row come after it.
  const std::vector<KeyTranslationEntry> expected = {
      // action: text_.* stands after textPostFix, the variants after their keys;
      // spawnUnits has no entry; pos is kept, isLockedMessage and price are
      // translated by canBuild and core; produceUnits has a text of its own.
      exact("textPostFix", "文字后缀"),
      pattern("text_.*", "文字语言_.*"),
      exact("text", "文字"),
      exact("pos", "位置"),
      exact("description", "描述"),
      pattern("description_.*", "描述语言_.*"),
      exact("showMessageToPlayer", "发送消息"),
      pattern("showMessageToPlayer_.*", "发送消息至玩家_.*"),
      exact("produceUnits", "生成单位"),
      // animation: the keyframe placeholder is replaced in place; the others of
      // its family, not in this keyword list, close the group.
      pattern("leg.*_.*", "腿.*_.*"),
      exact("speed", "速度"),
      pattern("arm.*_.*", "胳膊.*_.*"),
      pattern("body_.*", "主体_.*"),
      pattern("effect_.*", "效果_.*"),
      // canBuild
      exact("isLockedMessage", "锁定文本"),
      pattern("isLockedMessage_.*", "锁定文本语言_.*"),
      // core: the details-only row is not a keyword; isLocked belongs to action.
      exact("price", "价格"),
      exact("displayText", "界面显示文本"),
      pattern("displayText_.*", "界面显示文本语言_.*"),
      pattern("builtFrom_.*_name", "从_.*_单位建造"),
      exact("nanoBuildSpeed", "纳米建造速度"),
      pattern("displayDescription_.*", "界面显示描述语言_.*"),
      pattern("builtFrom_.*_pos", "从_.*_单位建造排序"),
      pattern("builtFrom_.*_forceNano", "从_.*_单位像建筑一样建造"),
      pattern("builtFrom_.*_isLocked", "从_.*_单位建造条件"),
      pattern("builtFrom_.*_isLockedMessage", "从_.*_单位建造锁定信息"),
      // effect: Image has no entry; life keeps effect's own text.
      exact("life", "(效果)存在时间"),
  };
  // The expected list stops at effect; nothing follows it before the further keys.
  EXPECT_EQ(groups, expected);
  // The fixed parts must be the same as in the registered table, whatever vocabularies the lookup
  // returns.
  EXPECT_EQ(std::vector<KeyTranslationEntry>(built.begin(), built.begin() + 20), kHeaderEntries);
  EXPECT_EQ(std::vector<KeyTranslationEntry>(built.end() - 22, built.end()), kFurtherEntries);
}

// With a null vocabulary a group still emits its expressions: 3 for action, 4 for animation, 1 for
// canBuild and 7 for core, together 15.
TEST(KeyTranslationGenerator, WithoutVocabulariesOnlyTheFixedEntriesRemain) {
  const auto built = build([](std::string_view) -> const NodeVocabulary* { return nullptr; });
  ASSERT_EQ(built.size(), 20 + 15 + 22u);
  EXPECT_TRUE(std::all_of(built.begin() + 20, built.end() - 22, [](const auto& e) { return e.regex; }));
  EXPECT_EQ(built[20].english, "text_.*");
  // Index 34 is the last of the 15 group entries, so core's expressions close the middle part just
  // as action's open it at index 20.
  EXPECT_EQ(built[20 + 14].english, "builtFrom_.*_isLockedMessage");
}

// --- the whole table, once every vocabulary is complete

struct FullSize {
  const char* node;
  // keywords counts the offered rows and details counts all rows. They differ where a vocabulary
  // has rows that are not offered, as in action with 169 rows and 166 keywords.
  size_t keywords, details;
};
constexpr FullSize kFullSizes[] = {
    {"action", 166, 169},     {"ai", 20, 20},
    {"animation", 19, 19},    {"attachment", 28, 28},
    {"attack", 26, 26},       {"canBuild", 14, 15},
    {"decal", 53, 53},        {"core", 155, 157},
    {"effect", 68, 68},       {"global_resource", 7, 7},
    {"graphics", 59, 59},     {"legorarm", 36, 36},
    {"movement", 21, 21},     {"placementRule", 13, 13},
    {"projectile", 106, 106}, {"resource", 5, 5},
    {"turret", 75, 75},
};

size_t offeredRows(const NodeVocabulary& v) {
  return static_cast<size_t>(std::count_if(v.rows.begin(), v.rows.end(), [](const KeyRow& r) { return r.offered; }));
}

// Empty when every vocabulary holds all its rows; else which one does not.
std::string incompleteVocabulary() {
  // Stops at the first node that falls short and describes it; the text becomes the skip message.
  // Sizes are compared with less-than, so a vocabulary that has grown past its figure does not
  // skip the tests and is left to their exact counts.
  for (const auto& s : kFullSizes) {
    const NodeVocabulary* v = findVocabulary(s.node);
    if (!v) return std::string(s.node) + " has no vocabulary";
    if (v->rows.size() < s.details || offeredRows(*v) < s.keywords) {
      return std::string("the ") + s.node + " vocabulary has " + std::to_string(v->rows.size()) + " of its " +
             std::to_string(s.details) + " rows (" + std::to_string(offeredRows(*v)) + " of " +
             std::to_string(s.keywords) + " keywords) so far; the whole-table invariants wait for it";
    }
  }
  return {};
}

// This has to be a macro, since GTEST_SKIP returns from the function it is written in and inside a
// helper it would leave only the helper. The do-while form makes it a single statement that takes
// a semicolon.
#define SKIP_UNTIL_VOCABULARIES_ARE_COMPLETE()                                             \
  do {                                                                                     \
    if (const std::string why = incompleteVocabulary(); !why.empty()) GTEST_SKIP() << why; \
  } while (false)

TEST(KeyTranslationTable, HoldsEightHundredFortyFourReversibleEntries) {
  SKIP_UNTIL_VOCABULARIES_ARE_COMPLETE();
  const auto& t = table();
  EXPECT_EQ(t.size(), 844u);
  // 803 exact entries and the 41 expressions make 844. The 803 are 787 from the node groups, 4
  // exact headers and 12 exact further keys.
  EXPECT_EQ(std::count_if(t.begin(), t.end(), [](const auto& e) { return !e.regex; }), 803);
  std::map<std::string, int> english, chinese;
  for (const auto& e : t) {
    // Both maps count texts without regard to the kind of entry. Each text must occur once on its
    // side, or a translation there and back could not tell two keys apart.
    ++english[e.english];
    ++chinese[e.chinese];
  }
  for (const auto& [text, n] : english) EXPECT_EQ(n, 1) << "English twice: " << text;
  for (const auto& [text, n] : chinese) EXPECT_EQ(n, 1) << "Chinese twice: " << text;
  // The one key with a trailing blank keeps it.
  EXPECT_LT(indexOf(t, "barrelOffsetX_onOddShots ", false), t.size());
  EXPECT_EQ(indexOf(t, "barrelOffsetX_onOddShots", false), t.size());
}

TEST(KeyTranslationTable, EveryListedKeyIsTranslatedButTwo) {
  SKIP_UNTIL_VOCABULARIES_ARE_COMPLETE();
  const auto& t = table();
  std::set<std::string> exactKeys;
  for (const auto& e : t) {
    if (!e.regex) exactKeys.insert(e.english);
  }
  const std::set<std::string> placeholders = {"arm_{time}",
                                              "leg_{time}",
                                              "body_{time}",
                                              "effect_{time}",
                                              "builtFrom_#_name",
                                              "builtFrom_#_pos",
                                              "builtFrom_#_forceNano",
                                              "builtFrom_#_isLocked",
                                              "builtFrom_#_isLockedMessage"};
  // Maps each offered key to the number of vocabularies that list it, so a key shared by several
  // nodes is one element here with a count above 1.
  std::map<std::string, int> listedBy;
  for (const NodeVocabulary* v : vocabulariesInLoadOrder()) {
    for (const auto& row : v->rows) {
      if (row.offered) ++listedBy[std::string(row.key)];
    }
  }
  EXPECT_EQ(listedBy.size(), 798u);
  EXPECT_EQ(std::count_if(listedBy.begin(), listedBy.end(), [](const auto& p) { return p.second > 1; }), 60);
  size_t translated = 0;
  for (const auto& [key, n] : listedBy) {
    const bool without = key == "spawnUnits" || key == "Image";
    // Works in both directions: a key with an entry it should not have fails just like a key
    // without one.
    const bool expected = !without && !placeholders.count(key);
    EXPECT_EQ(exactKeys.count(key) == 1, expected) << key;
    translated += exactKeys.count(key);
  }
  // 798 distinct keys, less the 2 without an entry and the 9 placeholders, leaves 787.
  EXPECT_EQ(translated, 787u);
  EXPECT_TRUE(exactKeys.count("image"));  // does not cover Image
}

// Group order, entries and expression entries of each node group.
struct GroupSize {
  const char* node;
  // entries includes the expressions, so the exact part is the difference: animation has 19 - 4 =
  // 15.
  size_t entries, expressions;
};
// The rows stand in the order of the table, which is not that of kFullSizes: decal comes first
// here. The group test joins the groups in this order, so rows must not be sorted or moved. The
// entries add up to 802, and the 20 + 22 fixed ones bring that to 844.
constexpr GroupSize kGroupSizes[] = {
    {"decal", 44, 0},    {"action", 159, 3},  {"ai", 20, 0},       {"animation", 19, 4},     {"attachment", 26, 0},
    {"attack", 22, 0},   {"canBuild", 9, 1},  {"core", 155, 7},    {"effect", 62, 0},        {"global_resource", 3, 0},
    {"graphics", 53, 0}, {"legorarm", 32, 0}, {"movement", 20, 0}, {"placementRule", 13, 0}, {"projectile", 98, 0},
    {"resource", 4, 0},  {"turret", 63, 0},
};

// The exact entries that one group adds, built with only that vocabulary.
std::vector<KeyTranslationEntry> exactEntriesOfGroup(std::string_view node) {
  // All other nodes get null, yet their expressions are still emitted. That is why only exact
  // entries are kept below: an expression found here may belong to a different group.
  auto built = build([node](std::string_view n) { return n == node ? findVocabulary(n) : nullptr; });
  std::vector<KeyTranslationEntry> out;
  // Written as i + 22 < size because size() is unsigned, and subtracting 22 from a smaller size
  // would wrap around to a huge bound.
  for (size_t i = 20; i + 22 < built.size(); ++i) {
    if (!built[i].regex) out.push_back(built[i]);
  }
  return out;
}

TEST(KeyTranslationTable, GroupsHaveTheirSizesInTableOrder) {
  SKIP_UNTIL_VOCABULARIES_ARE_COMPLETE();
  std::vector<KeyTranslationEntry> concatenated;
  for (const auto& g : kGroupSizes) {
    const auto own = exactEntriesOfGroup(g.node);
    // The expressions cannot be counted from a build with a single vocabulary, so their number is
    // taken from the table of sizes.
    EXPECT_EQ(own.size() + g.expressions, g.entries) << g.node;
    concatenated.insert(concatenated.end(), own.begin(), own.end());
  }
  std::vector<KeyTranslationEntry> registered;
  for (size_t i = 20; i + 22 < table().size(); ++i) {
    if (!table()[i].regex) registered.push_back(table()[i]);
  }
  // Equality shows that the groups do not influence each other's exact entries: building each
  // alone and joining the results gives the same sequence as building all at once.
  EXPECT_EQ(registered, concatenated);
}

TEST(KeyTranslationTable, ThirtyFourKeysHaveATextOfTheirOwn) {
  SKIP_UNTIL_VOCABULARIES_ARE_COMPLETE();
  struct OwnText {
    const char *group, *key, *title, *translation;
  };
  // Each line gives the title from the group's vocabulary and the different text the table uses.
  // Changing either one in a vocabulary means changing it here, and if the two become equal the
  // line must go.
  const OwnText expected[] = {
      {"decal", "layer", "绘制图层", "图层"},
      {"decal", "order", "排序", "顺序"},
      {"decal", "image_shadow", "阴影图像", "阴影_图像"},
      {"action", "whenBuilding_temporarilyConvertTo_keepFields", "转换时保留字段", "建造时临时转换为保留字段"},
      {"action", "produceUnits", "生产单位", "生成单位"},
      {"animation", "direction_units", "多向动画度数", "多向度数"},
      {"animation", "direction_strideX", "多向动画x向", "多向x向"},
      {"animation", "direction_strideY", "多向动画y向", "多向y向"},
      {"animation", "direction_starting", "多向动画朝向", "多向朝向"},
      {"attachment", "x", "x", "X"},
      {"attachment", "y", "y", "Y"},
      {"attack", "turretTurnSpeed", "炮塔转速", "炮塔转动速度"},
      {"canBuild", "isLockedAltMessage", "锁定原因描述", "锁定文本描述"},
      {"canBuild", "isLockedAlt2", "更多锁定原因2", "更多锁定2"},
      {"core", "nanoBuildSpeed", "建造速度", "纳米建造速度"},
      {"effect", "life", "效果存在时间", "(效果)存在时间"},
      {"effect", "hSpeed", "高度速度", "高度_速度"},
      {"effect", "imageShadow", "阴影图像", "图像阴影"},
      {"graphics", "teamColorsUseHue", "阵营色色相", "阵营色色调"},
      {"graphics", "turretImageScale", "炮塔图像缩放", "炮塔图像比例"},
      {"graphics", "scaleTurretImagesTo", "炮塔图像缩放", "调整炮塔图像比例至"},
      {"legorarm", "dust_effect", "灰尘效果", "灰尘_效果"},
      {"legorarm", "spinRate", "旋转速度", "旋转速率"},
      {"movement", "moveAccelerationSpeed", "加速度", "移动加速度"},
      {"movement", "moveDecelerationSpeed", "减速度", "移动减速度"},
      {"movement", "maxTurnSpeed", "转弯速度", "最大转弯速度"},
      {"placementRule", "searchOffsetX", "检索偏移", "检索X偏移"},
      {"placementRule", "searchOffsetY", "检索偏移", "检索Y偏移"},
      {"projectile", "targetSpeedAcceleration", "加速度", "目标加速度"},
      {"projectile", "teamColorRatio_sourceRatio", "阵营色色相比例", "阵营色色相比例_源比例"},
      {"projectile", "invisible", "隐藏", "不显示"},
      {"turret", "size", "炮塔大小", "炮塔_大小"},
      {"turret", "recoilOutTime", "后坐力速度", "后坐力速度时间"},
      {"turret", "recoilReturnTime", "后坐力恢复", "后坐力恢复时间"},
  };
  // Every entry of a group whose text is not the group's own title.
  std::set<std::pair<std::string, std::string>> differing;
  for (const auto& g : kGroupSizes) {
    const NodeVocabulary* v = findVocabulary(g.node);
    for (const auto& e : exactEntriesOfGroup(g.node)) {
      for (const auto& row : v->rows) {
        // A key may be listed by several nodes, so the row is looked up in the vocabulary of the
        // group that made the entry and not in any other.
        if (row.offered && row.key == e.english && row.title != e.chinese) differing.insert({g.node, e.english});
      }
    }
  }
  // Equal sizes here and the membership check for each expected pair below together make the two
  // sets the same, so an extra key with its own text fails too.
  EXPECT_EQ(differing.size(), std::size(expected));
  const auto& t = table();
  for (const auto& o : expected) {
    SCOPED_TRACE(o.key);
    EXPECT_TRUE(differing.count({o.group, o.key}));
    // The search covers the whole table, although x, for one, is listed by both attachment and
    // legorarm. English texts are unique there, so the entry found is the only one.
    const size_t i = indexOf(t, o.key, false);
    ASSERT_LT(i, t.size());
    EXPECT_EQ(t[i].chinese, o.translation);
    const NodeVocabulary* v = findVocabulary(o.group);
    auto row = std::find_if(v->rows.begin(), v->rows.end(), [&](const KeyRow& r) { return r.key == o.key; });
    ASSERT_NE(row, v->rows.end());
    EXPECT_EQ(row->title, o.title);
  }
}

TEST(KeyTranslationTable, EveryBooleanValueKeyHasAnExactKeyTranslation) {
  SKIP_UNTIL_VOCABULARIES_ARE_COMPLETE();
  std::set<std::string> exactKeys;
  for (const auto& e : table()) {
    if (!e.regex) exactKeys.insert(e.english);
  }
  const auto& values = sharedLoad().registry().valueTranslations();
  // Without this an empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(values.empty());
  for (const auto& v : values) {
    // An expression that happens to match the key is not enough; the key itself must stand in the
    // table.
    for (const auto& key : v.keys) EXPECT_TRUE(exactKeys.count(key)) << key;
  }
}

TEST(KeyTranslationTable, RunsAfterTheNodeModulesAndBeforeTheValueTranslation) {
  const auto& run = sharedLoad().host->modulesRun();
  // Gives the position in the run order, or run.size() for a module that did not run.
  auto at = [&](const char* path) { return std::find(run.begin(), run.end(), path) - run.begin(); };
  EXPECT_LT(at("节点/turret/turret"), at("翻译/key翻译"));
  EXPECT_LT(at("翻译/key翻译"), at("翻译/value翻译/布尔值类型"));
  // Rules out the position that at returns for a missing module, so the key translation must
  // really have run.
  EXPECT_LT(at("翻译/key翻译"), static_cast<std::ptrdiff_t>(run.size()));
}

}  // namespace
}  // namespace unitpack::package
