// The shared-image completions, the basic template and the movement-type module.
#include <gtest/gtest.h>

#include <re2/re2.h>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "package/package.h"
#include "support/loaded_package.h"

namespace unitpack::package {
namespace {

using testing::sharedLoad;
using testing::valueSets;

// Path inside the package archive, shared by the tests that read the template.
constexpr const char* kTemplateFile = "全局/模板/基础模板.md";

// Parses the entries of a set into records. An entry that does not parse is reported and left out,
// so the result can be shorter than the set; callers compare its size before they index it. The
// check is an EXPECT because the ASSERT macros of GoogleTest return without a value and cannot be
// used in a function that returns one.
std::vector<host::RecordFields> recordsOf(const host::GlobalKeywordSet& set) {
  std::vector<host::RecordFields> out;
  for (const auto& e : set.entries) {
    auto r = host::parseRecord(e.text);
    EXPECT_TRUE(r.has_value()) << e.text;
    if (r) out.push_back(*r);
  }
  return out;
}

TEST(SharedImages, FortySevenRecordsPointingAtTheirPictures) {
  auto sets = valueSets(sharedLoad().registry(), "SHARED:");
  ASSERT_EQ(sets.size(), 1u);
  // These proposals open by themselves once the prefix is typed, unlike the template and
  // movement-type sets below.
  EXPECT_TRUE(sets[0]->autoPopup);
  const auto records = recordsOf(*sets[0]);
  ASSERT_EQ(records.size(), 47u);

  // The order in which the fields are written in the record, which is checked apart from their
  // values.
  const std::vector<std::string> order = {"text", "title", "tip", "icon", "version", "priority"};
  const auto& archive = *sharedLoad().archive;
  std::vector<std::string> names;
  for (const auto& r : records) {
    // A record without a title gets an empty name here and then fails the comparisons below under
    // an empty trace, instead of ending the test with an exception.
    const std::string name = r.title.value_or("");
    SCOPED_TRACE(name);
    names.push_back(name);
    EXPECT_EQ(r.order, order);
    EXPECT_EQ(r.text, name + ".png");  // SHARED: typed, then <name>.png inserted
    EXPECT_EQ(r.tip, "SHARED:" + name);
    EXPECT_EQ(r.icon, "zip:shared/" + name + ".png");
    EXPECT_EQ(r.version, "游戏内部资源");
    EXPECT_EQ(r.priority, 10);
    // Read from the archive under the same path that the icon field names after zip:, so an icon
    // cannot point at a missing picture.
    auto png = archive.read("shared/" + name + ".png");
    ASSERT_TRUE(png.has_value()) << "no picture in the archive";
    // The eight bytes that open every PNG file. This proves that the entry really is a PNG and not
    // just named like one. substr shortens itself for a smaller file, so a truncated picture fails
    // the comparison and does not throw.
    EXPECT_EQ(png->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  }
  // Ascending code-point order, every name once; the first, a few odd ones, the last.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // is_sorted accepts equal neighbours, so duplicates need this check of their own: a set drops
  // them and would come out smaller than the list.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  EXPECT_EQ(names.front(), "area_guide");
  EXPECT_EQ(names.back(), "white_pixel");
  for (const char* n : {"beam1", "cone_inverted_normal_128", "small_laser_turretT2", "lighting_charge2"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
  }

  // The archive's shared/ folder holds exactly these pictures.
  size_t pictures = 0;
  for (const auto& entry : archive.entries()) {
    // The prefix shared/ has seven characters, so a longer entry has something after it, and an
    // entry ending in a slash is a folder. The records already proved that 47 different names have
    // their picture, so a count of exactly 47 means that no picture is left without a record.
    if (entry.rfind("shared/", 0) == 0 && entry.size() > 7 && entry.back() != '/') ++pictures;
  }
  EXPECT_EQ(pictures, 47u);
}

TEST(Template, OneRecordHoldingTheWholeTemplateFile) {
  const host::GlobalKeywordSet* templateSet = nullptr;
  // Nothing but the tag mb inside a record tells the template set from the others, so all sets are
  // searched. The loop variable has to be a reference: the pointer kept from it is used after the
  // loop, and the address of a copy would be dead by then.
  for (const auto& s : sharedLoad().registry().globalKeywordSets()) {
    for (const auto& e : s.entries) {
      auto r = host::parseRecord(e.text);
      if (r && r->tag == "mb") templateSet = &s;
    }
  }
  ASSERT_NE(templateSet, nullptr);
  // No prefix and no automatic popup: the template is not tied to any typed text.
  EXPECT_FALSE(templateSet->prefix.has_value());
  EXPECT_FALSE(templateSet->autoPopup);
  const auto records = recordsOf(*templateSet);
  ASSERT_EQ(records.size(), 1u);
  const auto& r = records[0];
  EXPECT_EQ(r.order, (std::vector<std::string>{"tag", "title", "tip", "text", "version"}));
  EXPECT_EQ(r.title, "基础模板");
  EXPECT_EQ(r.tip, "\U0001F4D1");
  EXPECT_EQ(r.version, "模板");
  auto file = sharedLoad().archive->read(kTemplateFile);
  ASSERT_TRUE(file.has_value());
  EXPECT_FALSE(file->empty());
  // Compared with the file in the archive and not with a copy in this test, so the template can be
  // edited without touching this line. The tests below set the limits for such an edit.
  EXPECT_EQ(r.text, *file);
}

// The node whose English header pattern matches a section header.
std::string nodeOfHeader(const std::string& header) {
  // Cuts off the brackets, so [turret_1] is matched as turret_1. The header must therefore have
  // both of them.
  const std::string name = header.substr(1, header.size() - 2);
  for (const auto& n : sharedLoad().registry().nodes()) {
    // Nodes with headerForm set are passed over. The pattern must cover the whole name, the first
    // node that fits wins, and an empty string is returned if none does.
    if (!n.headerForm && RE2::FullMatch(name, RE2(n.english))) return n.name;
  }
  return {};
}

TEST(Template, IsAUnitFileTheDiagnosisAccepts) {
  auto text = sharedLoad().archive->read(kTemplateFile);
  ASSERT_TRUE(text.has_value());
  // Joined into the record unescaped: no quote or backslash may stand in it.
  EXPECT_EQ(text->find_first_of("'\"\\"), std::string::npos);

  // Filled in by the parser, so that a rejected template is reported with the line and the reason.
  host::IniArray::Failure failure{};
  auto ini = host::IniArray::parse(*text, &failure);
  ASSERT_TRUE(ini.has_value()) << "line " << failure.line << ": " << failure.what;
  struct Required {
    const char* section;
    std::vector<const char*> keys;
  };
  // The sections and keys without which the template would not serve as a starting point for a
  // unit.
  const Required required[] = {
      {"[core]", {"name", "price", "maxHp", "mass", "radius"}},
      {"[graphics]", {"image"}},
      {"[attack]", {"canAttack"}},
      {"[movement]", {"movementType"}},
  };
  for (const auto& r : required) {
    for (const char* key : r.keys) EXPECT_TRUE(ini->contains(r.section, key)) << r.section << " " << key;
  }

  // One turret, firing the one projectile of the file.
  std::vector<std::string> turrets, projectiles;
  for (const auto& s : ini->sections()) {
    const std::string node = nodeOfHeader(s.header);
    EXPECT_FALSE(node.empty()) << s.header << " belongs to no node";
    if (node == "turret") turrets.push_back(s.header);
    if (node == "projectile") projectiles.push_back(s.header);
  }
  // Both lists must hold exactly one header before their first elements are used below.
  ASSERT_EQ(turrets.size(), 1u);
  ASSERT_EQ(projectiles.size(), 1u);
  // Rebuilds the section header from the value: projectile: 1 in the turret must lead to
  // [projectile_1]. If the key is missing, the question mark gives [projectile_?], which shows up
  // plainly in the failure message.
  EXPECT_EQ("[projectile_" + ini->get(turrets[0], "projectile").value_or("?") + "]", projectiles[0]);
  EXPECT_EQ(ini->get("[movement]", "movementType"), "LAND");

  // Game images named through SHARED: are ones the completion offers.
  auto sets = valueSets(sharedLoad().registry(), "SHARED:");
  ASSERT_EQ(sets.size(), 1u);
  std::set<std::string> shared;
  // Joins the prefix and the inserted text in the way they end up in a unit file, for example
  // SHARED:beam1.png, so the values can be looked up whole.
  for (const auto& r : recordsOf(*sets[0])) shared.insert("SHARED:" + r.text.value_or(""));
  for (const auto& s : ini->sections()) {
    for (const auto& k : s.keys) {
      // Other values, among them images that lie beside the unit file, are none of this check's
      // business.
      if (k.value.rfind("SHARED:", 0) == 0) {
        EXPECT_TRUE(shared.count(k.value)) << k.value;
      }
    }
  }

  // The package's own diagnosis finds nothing missing.
  testing::LoadedPackage loaded(60, *text);
  // Loading can leave events behind, so the diagnosis is judged by what it adds: exactly one
  // event, which must be a toast with the good result and not a dialog.
  const size_t before = loaded.ui.events().size();
  loaded.host->globals().call("diagnosis");
  ASSERT_EQ(loaded.ui.events().size(), before + 1);
  EXPECT_FALSE(loaded.ui.events().back().isDialog);
  EXPECT_EQ(loaded.ui.events().back().toast, "没有问题");
}

// Node keyword counts of the sections the template uses.
constexpr std::pair<const char*, size_t> kFullSizes[] = {{"core", 155},  {"graphics", 59},    {"attack", 26},
                                                         {"turret", 75}, {"projectile", 106}, {"movement", 21}};

TEST(Template, UsesOnlyKeysItsSectionsOffer) {
  for (const auto& [node, size] : kFullSizes) {
    const NodeVocabulary* v = findVocabulary(node);
    ASSERT_NE(v, nullptr);
    size_t offered = 0;
    for (const auto& row : v->rows) offered += row.offered ? 1 : 0;
    // Skips the whole test while a vocabulary is still short of its full size, since a key of the
    // template could then be unknown merely because its row is not there yet. The sizes are lower
    // limits here: a vocabulary that has grown beyond its number does not cause a skip.
    if (offered < size) {
      GTEST_SKIP() << "the " << node << " vocabulary has " << offered << " of its " << size << " keys so far";
    }
  }
  auto ini = host::IniArray::parse(sharedLoad().archive->read(kTemplateFile).value_or(""));
  ASSERT_TRUE(ini.has_value());
  for (const auto& s : ini->sections()) {
    const NodeVocabulary* v = findVocabulary(nodeOfHeader(s.header));
    ASSERT_NE(v, nullptr) << s.header;
    for (const auto& k : s.keys) {
      // A row that exists but is not offered does not count, so the template uses only keys that a
      // user can also pick from the completion.
      const bool known = std::any_of(v->rows.begin(), v->rows.end(),
                                     [&](const KeyRow& row) { return row.offered && row.key == k.name; });
      EXPECT_TRUE(known) << s.header << " " << k.name;
    }
  }
}

TEST(MovementTypes, InTheArchiveButNeverRunByALoad) {
  const auto& host = *sharedLoad().host;
  EXPECT_TRUE(host.hasModule("全局/移动方式"));
  const auto& run = host.modulesRun();
  // Being in the archive and having been run are separate things: the module must be found by the
  // first check and missing from the list of modules run.
  EXPECT_EQ(std::find(run.begin(), run.end(), "全局/移动方式"), run.end());
  for (const auto& s : sharedLoad().registry().globalKeywordSets()) {
    for (const auto& e : s.entries) {
      auto r = host::parseRecord(e.text);
      // Looks at the effect as well as the list of modules: even if the records came in by some
      // other way, their tag would give them away.
      EXPECT_FALSE(r && r->tag == "move") << e.text;
    }
  }
}

TEST(MovementTypes, RunOnItsOwnRegistersTheEightTypes) {
  OpenOptions o;
  // Opens the package without loading it, so the registry holds only what the module run next puts
  // there. That is why exactly one set can be expected below.
  o.load = false;
  auto opened = open(std::move(o));
  host::Host& bare = *opened.host;
  bare.runModule("全局/移动方式");
  const auto& sets = bare.registry().globalKeywordSets();
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_FALSE(sets[0].prefix.has_value());
  EXPECT_FALSE(sets[0].autoPopup);
  // The game's value first, its Chinese title second, in the order of registration.
  const std::pair<const char*, const char*> expected[] = {
      {"NONE", "无"},    {"LAND", "陆地"},  {"BUILDING", "建筑"},     {"AIR", "空中"},
      {"WATER", "水面"}, {"HOVER", "两栖"}, {"OVER_CLIFF", "跨悬崖"}, {"OVER_CLIFF_WATER", "跨水和悬崖"},
  };
  const auto records = recordsOf(sets[0]);
  // The loop indexes expected with the position of the record, so the sizes must agree first.
  ASSERT_EQ(records.size(), std::size(expected));
  for (size_t i = 0; i < records.size(); ++i) {
    const auto& r = records[i];
    EXPECT_EQ(r.order, (std::vector<std::string>{"tag", "icon", "title", "tip", "text", "version"}));
    EXPECT_EQ(r.tag, "move");
    EXPECT_EQ(r.icon, "t");
    EXPECT_EQ(r.title, expected[i].second);
    // The value serves twice, as the tip shown beside the title and as the text that is inserted:
    // LAND appears under the title 陆地 and writes LAND.
    EXPECT_EQ(r.tip, expected[i].first);
    EXPECT_EQ(r.text, expected[i].first);
    EXPECT_EQ(r.version, "移动类型");
  }
}

}  // namespace
}  // namespace unitpack::package
