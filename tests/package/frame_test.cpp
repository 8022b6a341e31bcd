// The package frame: the entry module, the load list, the shared globals and
// the records that the frame itself builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "package/package.h"
#include "support/loaded_package.h"
#include "support/scratch_dir.h"

namespace unitpack::package {
namespace {

using testing::LoadedPackage;
using testing::sharedLoad;

// Starts with a preferences file that already holds another version, 7, and expects the load to
// replace it with 20 while the unrelated entry keeps its value.
TEST(EntryModule, StampsTheVersionWhateverThePreferencesHeld) {
  testing::ScratchDir dir("unitpack-stamp");
  auto file = dir.write("prefs.json", "{\"1配置包版本\": 7, \"other\": 1}");
  OpenOptions o;
  o.preferences = file;
  // The options are moved into open(), so the path is kept in a variable of its own for reading
  // the file afterwards.
  auto opened = open(std::move(o));
  EXPECT_TRUE(opened.warnings.empty());
  // A new Preferences object built from the path shows that the stamp reached the file and not
  // just the host's memory.
  EXPECT_EQ(host::Preferences(file).getInt("1配置包版本"), 20);
  EXPECT_EQ(host::Preferences(file).values()["other"], 1);
}

// Builds the expected run log: "main", then 17 nodes with two modules each, then 12 further
// modules, which gives 1 + 34 + 12 = 47. The node order is not alphabetical, and decal runs before
// core.
TEST(EntryModule, RunsTheLoadListInOrderEachDetailsModuleAfterItsNode) {
  std::vector<std::string> expected = {"main"};
  for (const char* node :
       {"action", "ai", "animation", "attachment", "attack", "canBuild", "decal", "core", "effect", "global_resource",
        "graphics", "legorarm", "movement", "placementRule", "projectile", "resource", "turret"}) {
    expected.push_back(std::string("节点/") + node + "/" + node);
    expected.push_back(std::string("节点/") + node + "/详情");
  }
  for (const char* m :
       {"节点/语言", "翻译/key翻译", "翻译/value翻译/布尔值类型", "全局/if", "全局/not", "全局/self", "全局/模板",
        "全局/节点", "全局/shared", "全局/代码参数/参数", "其他/代码高亮", "对话框/公告"}) {
    expected.emplace_back(m);
  }
  // Checks the hand-written list itself, so that a slip there is told apart from a change in the
  // load.
  EXPECT_EQ(expected.size(), 47u);  // main and 46 modules
  EXPECT_EQ(sharedLoad().host->modulesRun(), expected);
  EXPECT_TRUE(sharedLoad().host->packageLog().empty());
}

// Provokes two failures, a module that does not exist and one that throws, and shows that neither
// ends the load.
TEST(EntryModule, AMissingModuleIsLoggedAndTheLoadGoesOn) {
  OpenOptions o;
  // The package is opened without loading, because the module has to be replaced before load()
  // runs it.
  o.load = false;
  auto opened = open(std::move(o));
  host::Host& h = *opened.host;
  // Uses the name of a module from the load list, so the load runs this body instead of the usual
  // one.
  h.addModule("全局/if", [](host::Host&) { throw std::runtime_error("boom"); });
  h.runModule("没有这个模块");
  load(h);
  // The unknown module was run before load(), so its entry comes first and the thrown text second.
  ASSERT_EQ(h.packageLog().size(), 2u);
  EXPECT_NE(h.packageLog()[0].find("没有这个模块"), std::string::npos);
  EXPECT_NE(h.packageLog()[1].find("boom"), std::string::npos);
  EXPECT_TRUE(h.globals().defined("diagnosis"));  // the rest of the load ran
}

TEST(EntryModule, LeavesItsGlobalsAndFunctionsDefined) {
  const auto& g = sharedLoad().host->globals();
  // The value is left behind by the load: turret is the last node in the load list. Appending
  // another node would change what is expected here.
  EXPECT_EQ(g.getString("nodeName"), "turret");
  for (const char* f : {"tips", "reset", "diagnosis", "language", "languageList", "jsonkey", "nodek", "boolKW", "tipKW",
                        "valueKW", "listKW", "jsonk", "new", "old", "keyword"}) {
    EXPECT_TRUE(g.defined(f)) << f;
  }
  // The template module's three-argument keyword is the one that stands.
  ASSERT_TRUE(g.function("keyword"));
  EXPECT_EQ(g.function("keyword")->arity, 3);
}

// The 17 nodes give 19 registrations because action and legorarm each register two header forms.
// The patterns without a wildcard belong to ai, attack, core, graphics and movement, whose headers
// carry no name.
TEST(NodeTable, NineteenRegistrationsInLoadOrder) {
  std::vector<std::tuple<std::string, std::string, std::string>> expected = {
      {"action", "action_.*", "行为_.*"},
      {"action", "hiddenAction_.*", "隐藏行为_.*"},
      {"ai", "ai", "电脑"},
      {"animation", "animation_.*", "动画_.*"},
      {"attachment", "attachment_.*", "附属_.*"},
      {"attack", "attack", "攻击"},
      {"canBuild", "canBuild_.*", "创建_.*"},
      {"decal", "decal_.*", "贴花_.*"},
      {"core", "core", "核心"},
      {"effect", "effect_.*", "效果_.*"},
      {"global_resource", "global_resource_.*", "全局资源_.*"},
      {"graphics", "graphics", "图像"},
      {"legorarm", "arm_.*", "胳膊_.*"},
      {"legorarm", "leg_.*", "腿脚_.*"},
      {"movement", "movement", "运动"},
      {"placementRule", "placementRule_.*", "放置规则_.*"},
      {"projectile", "projectile_.*", "抛射体_.*"},
      {"resource", "resource_.*", "局部资源_.*"},
      {"turret", "turret_.*", "炮塔_.*"},
  };
  std::vector<std::tuple<std::string, std::string, std::string>> got;
  // The shared load is only read here. Tests that call package functions or change the text make a
  // load of their own.
  for (const auto& n : sharedLoad().registry().nodes()) got.emplace_back(n.name, n.english, n.chinese);
  EXPECT_EQ(got, expected);
}

TEST(NodeKeywordSets, EveryKeyRecordCarriesItsOwnNodeName) {
  const auto* core = testing::nodeKeySet(sharedLoad().registry(), "core");
  ASSERT_TRUE(core);
  ASSERT_FALSE(core->entries.empty());
  // The tip is taken from the vocabulary, so this pins the shape of the record and not the wording
  // of the title.
  EXPECT_EQ(core->entries.front().text, "{'tag':'k','title':'name','tip':'" +
                                            std::string(coreVocabulary().rows.front().title) +
                                            "','text':'name:','version':'core'}");
  for (const auto& s : sharedLoad().registry().nodeKeywordSets()) {
    // The rule "\\s" marks the sets that offer keys. The registry also holds sets for value lines
    // and for language variants, whose records look different.
    if (s.rule != "\\s") continue;
    for (const auto& e : s.entries) {
      // Parsing gives an optional, so a malformed record stops the test here with its text shown.
      auto f = host::parseRecord(e.text);
      ASSERT_TRUE(f) << e.text;
      EXPECT_EQ(f->version, s.node);
      EXPECT_EQ(f->tag, "k");
      // Key records have neither icon nor priority. The value records tested further down carry
      // both.
      EXPECT_FALSE(f->icon);
      EXPECT_FALSE(f->priority);
    }
  }
}

TEST(SectionHeaderList, TwentyOneRecordsCoreWithoutVersion) {
  const host::GlobalKeywordSet* list = nullptr;
  for (const auto& s : sharedLoad().registry().globalKeywordSets()) {
    // No set is known by name, so the list is recognised by having no prefix and by a first record
    // that inserts [core]. If several sets matched, the last would be taken.
    if (!s.prefix && !s.entries.empty() && s.entries.front().text.find("'[core]'") != std::string::npos) list = &s;
  }
  ASSERT_TRUE(list);
  // Unlike the value completions, this list is not set to pop up by itself.
  EXPECT_FALSE(list->autoPopup);
  ASSERT_EQ(list->entries.size(), 21u);
  // The core record is the exception: it has no version field and no placeholder, since its header
  // takes no name.
  EXPECT_EQ(list->entries[0].text, "{'tag':'b','icon':'b','title':'core','tip':'核心','text':'[core]'}");
  EXPECT_EQ(
      list->entries[1].text,
      "{'tag':'b','icon':'b','title':'decal_NAME','tip':'贴花_名称','text':'[decal_${1:NAME}]','version':'节点'}");
  // The placeholder is spelled "Name" here but "NAME" in the title and in the decal record. The
  // comparison is exact, so the difference has to stay.
  EXPECT_EQ(
      list->entries[5].text,
      "{'tag':'b','icon':'b','title':'turret_NAME','tip':'炮塔_名称','text':'[turret_${1:Name}]','version':'节点'}");
  EXPECT_EQ(list->entries[20].text,
            "{'tag':'b','icon':'b','title':'comment_NAME','tip':'注释_名称','text':'[comment_${1:NAME}]',"
            "'version':'节点'}");
}

// The Chinese variant carries the code the game reads, zh (ISO 639-1), as real
// unit files write it; the game ignores a key such as description_zh-ch.
TEST(LanguageVariants, FiveSetsOfFourOnTheBareKey) {
  // The rule is the bare key, and first and last are the complete records for Chinese and
  // Japanese. The two languages between them are checked by suffix only.
  struct Expect {
    const char *node, *rule, *first, *last;
  };
  const Expect expected[] = {
      {"action", "description", "{'title':'description_zh','tip':'描述_中文','text':'description_zh:'}",
       "{'title':'description_ja','tip':'描述_日语','text':'description_ja:'}"},
      {"canBuild", "isLockedMessage",
       "{'title':'isLockedMessage_zh','tip':'锁定文本_中文','text':'isLockedMessage_zh:'}",
       "{'title':'isLockedMessage_ja','tip':'锁定文本_日语','text':'isLockedMessage_ja:'}"},
      {"action", "showMessageToPlayer",
       "{'title':'showMessageToPlayer_zh','tip':'发送消息至玩家_中文','text':'showMessageToPlayer_zh:'}",
       "{'title':'showMessageToPlayer_ja','tip':'发送消息至玩家_日语','text':'showMessageToPlayer_ja:'}"},
      {"action", "text", "{'title':'text_zh','tip':'文字_中文','text':'text_zh:'}",
       "{'title':'text_ja','tip':'文字_日语','text':'text_ja:'}"},
      {"core", "displayDescription",
       "{'title':'displayDescription_zh','tip':'界面显示描述_中文','text':'displayDescription_zh:'}",
       "{'title':'displayDescription_ja','tip':'界面显示描述_日语','text':'displayDescription_ja:'}"},
  };
  std::vector<const host::NodeKeywordSet*> sets;
  for (const auto& s : sharedLoad().registry().nodeKeywordSets()) {
    // Picks out the language sets by exclusion. The rule "\\s" contains a backslash and a rule
    // such as "^ *isBio *:.*" a caret, while a plain key like "description" contains neither.
    if (s.rule.find_first_of("\\^") == std::string::npos) sets.push_back(&s);
  }
  // Must hold before the loop, which indexes both the sets and the expected rows up to 4.
  ASSERT_EQ(sets.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(expected[i].rule);
    EXPECT_EQ(sets[i]->node, expected[i].node);
    EXPECT_EQ(sets[i]->rule, expected[i].rule);
    ASSERT_EQ(sets[i]->entries.size(), 4u);
    EXPECT_EQ(sets[i]->entries[0].text, expected[i].first);
    // The colon and the closing quote tie the match to the end of the inserted text, so a mere
    // "_en" elsewhere in the record would not do.
    EXPECT_NE(sets[i]->entries[1].text.find("_en:'"), std::string::npos);
    EXPECT_NE(sets[i]->entries[2].text.find("_ru:'"), std::string::npos);
    EXPECT_EQ(sets[i]->entries[3].text, expected[i].last);
    // Guards against a region code after zh, which would produce keys that the game ignores.
    for (const auto& e : sets[i]->entries) EXPECT_EQ(e.text.find("zh-"), std::string::npos) << e.text;
  }
}

// Takes one key for each kind of completion: isBio for true/false, techLevel for a list and mass
// for a type hint. Their records differ in the version field: 布尔值, 值 and 提示.
TEST(ValueCompletions, HelpersBuildTheirRecordsByteForByte) {
  const auto& reg = sharedLoad().registry();
  // The prefix includes the colon, so these completions belong to the place right after "isBio:".
  auto isBio = testing::valueSets(reg, "isBio:");
  ASSERT_EQ(isBio.size(), 1u);
  EXPECT_TRUE(isBio[0]->autoPopup);
  ASSERT_EQ(isBio[0]->entries.size(), 2u);
  EXPECT_EQ(isBio[0]->entries[0].text,
            "{'title':'真','text':'true','tip':'true','version':'布尔值','icon':'b','tag':'v','priority':10}");
  EXPECT_EQ(isBio[0]->entries[1].text,
            "{'title':'假','text':'false','tip':'false','version':'布尔值','icon':'b','tag':'v','priority':10}");

  auto techLevel = testing::valueSets(reg, "techLevel:");
  ASSERT_EQ(techLevel.size(), 1u);
  // For a list entry the inserted text and the tip are both the value, and only the title is
  // translated.
  ASSERT_EQ(techLevel[0]->entries.size(), 3u);
  EXPECT_EQ(techLevel[0]->entries[0].text,
            "{'title':'等级1','text':'1','tip':'1','version':'值','icon':'b','tag':'v','priority':10}");

  auto mass = testing::valueSets(reg, "mass:");
  ASSERT_EQ(mass.size(), 1u);
  // A type hint inserts nothing. Its text is empty and the type appears in the tip alone.
  EXPECT_EQ(mass[0]->entries[0].text,
            "{'title':'参数','text':'','tip':'值类型：int','version':'提示','icon':'b','tag':'v','priority':10}");
}

TEST(ValueCompletions, KeyLineRuleBelongsToTheBlocksNodeAndOffersOneBlank) {
  const host::NodeKeywordSet* rule = nullptr;
  for (const auto& s : sharedLoad().registry().nodeKeywordSets()) {
    // The rule text is compared as a string and not applied as a pattern. As a pattern it allows
    // blanks before the key and before the colon.
    if (s.rule == "^ *isBio *:.*") rule = &s;
  }
  ASSERT_TRUE(rule);
  // isBio is a key of the core block, so its rule has to be registered for that node.
  EXPECT_EQ(rule->node, "core");
  ASSERT_EQ(rule->entries.size(), 1u);
  EXPECT_EQ(rule->entries[0].text, " ");
}

// Uses its own load because the call registers another set, which would otherwise stay in the load
// that other tests share.
TEST(ValueCompletions, ValueKWIsDefinedAndBuildsAPlaceholder) {
  LoadedPackage fresh;
  size_t before = fresh.registry().globalKeywordSets().size();
  fresh.host->globals().call("valueKW", {"speed", "值类型：float", "1.0"});
  // Exactly one set is added, so back() below is the one that this call made.
  ASSERT_EQ(fresh.registry().globalKeywordSets().size(), before + 1);
  const auto& set = fresh.registry().globalKeywordSets().back();
  // The helper is given the bare key and appends the colon itself.
  EXPECT_EQ(set.prefix, "speed:");
  // The third argument becomes the preset of a numbered placeholder: "1.0" turns into "${1:1.0}".
  // The second argument goes into the tip.
  EXPECT_EQ(
      set.entries[0].text,
      "{'title':'参数','text':'${1:1.0}','tip':'值类型：float','version':'提示','icon':'b','tag':'v','priority':10}");
}

// Recomputes the expected keys from the vocabularies instead of listing them, so a new boolean key
// is covered without a change here.
TEST(ValueTranslation, OneCallOverTheBooleanKeysInBlockOrder) {
  const auto& vt = sharedLoad().registry().valueTranslations();
  ASSERT_EQ(vt.size(), 1u);
  std::vector<std::string> boolKeys;
  // The order of the vocabularies and of their rows both matter, since the key lists are compared
  // as sequences.
  for (const NodeVocabulary* v : vocabulariesInBlockOrder()) {
    for (const auto& row : v->rows) {
      if (row.value.kind == ValueKind::Bool) boolKeys.emplace_back(row.detailsKey());
    }
  }
  EXPECT_EQ(vt[0].keys, boolKeys);
  // Each pair is written as the English value, a colon and the Chinese text.
  EXPECT_EQ(vt[0].pairs, (std::vector<std::string>{"true:真", "false:假"}));
  // Keys and values are both registered as plain text, not as patterns.
  EXPECT_FALSE(vt[0].keyRegex);
  EXPECT_FALSE(vt[0].valueRegex);
}

// Loads the package with two neighbouring version codes to fix the boundary: 53 gets the new form
// and 52 the old one.
TEST(Highlight, VersionCodeChoosesTheForm) {
  LoadedPackage newer(53), older(52);
  // Either version registers a single group, so the two forms must not be registered side by side.
  ASSERT_EQ(newer.registry().highlightGroups().size(), 1u);
  ASSERT_EQ(older.registry().highlightGroups().size(), 1u);
  const auto& n = newer.registry().highlightGroups()[0];
  const auto& o = older.registry().highlightGroups()[0];
  EXPECT_TRUE(n.newForm);
  EXPECT_TRUE(n.bold);
  EXPECT_FALSE(n.italic || n.strikethrough || n.underline);
  // The new form has separate colours for the dark and the light theme, where the old one has a
  // single colour and a pair of flags.
  EXPECT_EQ(n.dark, std::make_pair(std::string("#0ADFE4"), std::string("0")));
  EXPECT_EQ(n.light, std::make_pair(std::string("#259939"), std::string("0")));
  EXPECT_FALSE(o.newForm);
  EXPECT_EQ(o.colour, std::make_pair(std::string("#239382"), std::string("0")));
  EXPECT_EQ(o.flags, std::make_pair(true, false));
  // The choice of form affects the styling only. The word lists must be the same in both.
  EXPECT_EQ(n.words, o.words);
  ASSERT_EQ(n.words.size(), 5u);
  // The last words of the fourth and fifth lists are checked, one English and one Chinese. With
  // the sizes asserted first, this catches a list that was cut short.
  EXPECT_EQ(n.words[3].back(), "OVER_CLIFF_WATER");
  EXPECT_EQ(n.words[4].back(), "跨水和悬崖");
  EXPECT_TRUE(n.patterns.empty());
}

// Calls both functions on a load of its own, because each call adds to the recorded events. They
// are checked in the order of the calls.
TEST(PackageFunctions, TipsShowsTheUsageTextWithOneCloseButton) {
  LoadedPackage p;
  p.host->globals().call("tips");
  p.host->globals().call("reset");
  const auto& events = p.ui.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].dialog.title, "使用方法");
  // The expected text is read from the package's own file, so editing the usage text does not
  // break the test.
  EXPECT_EQ(events[0].dialog.content, p.host->readZipFile("其他/使用方法.txt").value());
  ASSERT_EQ(events[0].dialog.buttons.size(), 1u);
  // The one button has to sit in slot 3, so the slot is checked as well as the label.
  EXPECT_EQ(events[0].dialog.buttons[0].slot, 3);
  EXPECT_EQ(events[0].dialog.buttons[0].label, "关闭");
  EXPECT_EQ(events[1].dialog.title, "建议");
  EXPECT_EQ(events[1].dialog.content, "配置包已重启，数据发送改变，部分功能未及时更新，建议返回重新打开文件后生效");
  // The reset dialog, unlike the usage dialog, defines no button.
  EXPECT_TRUE(events[1].dialog.buttons.empty());
}

TEST(PackageFunctions, NoReferenceScriptRegistrationExists) {
  for (const auto& n : sharedLoad().registry().nodes()) EXPECT_NE(n.name, "节点名");
}

}  // namespace
}  // namespace unitpack::package
