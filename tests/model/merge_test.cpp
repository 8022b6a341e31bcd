// Inheritance resolved as the game resolves it: the merged unit.
#include <gtest/gtest.h>

#include <algorithm>

#include "mod_fixture.h"
#include "model/key_info.h"
#include "model/merge.h"
#include "model/merged_view.h"
#include "model/name_index.h"

namespace unitpack::model {
namespace {

using testing::ModFixture;

// Traces one key through all layers: price is 10 in a.template, 20 in b.ini and 30 in the unit, so
// 30 wins, while mass goes from 1 to 2 and is not set again after that.
TEST(Merge, LayersOverrideInOrderAndKeepTheirOrigin) {
  ModFixture m;
  m.write("all-units.template", "[core]\nstrictLevel: 1\nmass: 1\n");
  m.write("base/a.template", "[core]\nmass: 2\nprice: 10\n[graphics]\nimage: a.png\n");
  m.write("base/b.ini", "[core]\ndont_load: true\ncopyFrom: a.template\nprice: 20\n");
  // ROOT: starts at the mod's root, which matters because the unit lies in another folder. The
  // plain a.template inside b.ini is looked for beside b.ini instead, which leads to
  // base/a.template.
  auto unit = m.write("units/tank.ini", "[core]\ncopyFrom: ROOT:base/b.ini, CORE:tank.ini\nname: tank\nprice: 30\n");
  Mod mod = m.scan();
  // The merged unit reaches its files through pointers, so keep the Mod alive for as long as the
  // result is read.
  MergedUnit u = merge(mod, *mod.file(unit));
  // The CORE: entry names a file that this mod does not hold. It sets inheritsFromGame and counts
  // neither as a missing file nor as a layer.
  EXPECT_TRUE(u.problems.empty());
  EXPECT_TRUE(u.inheritsFromGame);
  EXPECT_EQ(u.find("core", "mass")->value, "2");
  EXPECT_EQ(u.find("core", "price")->value, "30");
  EXPECT_EQ(u.find("core", "strictLevel")->file->path().filename(), "all-units.template");
  EXPECT_EQ(u.find("graphics", "image")->origin().line, 4);
  EXPECT_EQ(u.find("core", "dont_load"), nullptr) << "dont_load is never inherited";
  EXPECT_EQ(u.find("core", "copyFrom"), nullptr);
  // The four layers are all-units.template, a.template, b.ini and the unit itself, lowest first.
  // The count is asserted because the next line indexes the list.
  ASSERT_EQ(u.layers.size(), 4u);
  EXPECT_EQ(displayPath(mod, u.layers[1]->path()), "base/a.template");
  EXPECT_NE(mergedText(mod, u).find("price: 30"), std::string::npos);
  // Sections and keys come out in the order the layers brought them in, so the first key is still
  // strictLevel from the lowest layer.
  EXPECT_EQ(mergedJson(mod, u)["sections"][0]["keys"][0]["file"], "all-units.template");
}

TEST(Merge, CyclesAndMissingFilesAreReportedNotFollowed) {
  ModFixture m;
  // a.ini and b.ini copy each other, and b.ini also names a file that does not exist, so one merge
  // meets both kinds of problem.
  m.write("a.ini", "[core]\ncopyFrom: b.ini\nmass: 1\n");
  m.write("b.ini", "[core]\ncopyFrom: a.ini, nothere.ini\nprice: 1\n");
  Mod mod = m.scan();
  MergedUnit u = merge(mod, *mod.file(m.root() / "a.ini"));
  // Two problems for the cycle and one for the missing file. The missing entry is still looked at
  // although the one before it in the same list closed the cycle.
  ASSERT_EQ(u.problems.size(), 3u);
  // Each file of the cycle, at its copyFrom that leads on around it.
  EXPECT_EQ(u.problems[0].kind, ResolveProblem::Kind::Cycle);
  EXPECT_EQ(u.problems[0].file->path().filename(), "a.ini");
  EXPECT_EQ(u.problems[0].target, "b.ini");
  EXPECT_EQ(u.problems[1].kind, ResolveProblem::Kind::Cycle);
  EXPECT_EQ(u.problems[1].file->path().filename(), "b.ini");
  // The span covers the one entry that leads round the cycle, not the whole list: "copyFrom: "
  // takes bytes 0 to 9, so a.ini stands at 10 to 15.
  EXPECT_EQ(u.problems[1].span, (Span{1, 10, 15}));
  EXPECT_EQ(u.problems[2].kind, ResolveProblem::Kind::MissingFile);
  EXPECT_EQ(u.problems[2].target, "nothere.ini");
  // What is dropped is the step back into a.ini, not the file b.ini, so its price still arrives.
  EXPECT_EQ(u.find("core", "price")->value, "1");
}

// A file two others copy is layered once, before the first of them; a key
// that both a shared base and a later copy set takes the later copy's value.
TEST(Merge, AFileReachedTwiceIsLayeredOnceInTheGamesOrder) {
  ModFixture m;
  m.write("d.ini", "[core]\nx: d\ny: d\nz: d\n");
  m.write("b.ini", "[core]\ncopyFrom: d.ini\ny: b\n");
  m.write("c.ini", "[core]\ncopyFrom: d.ini\nz: c\n");
  auto unit = m.write("a.ini", "[core]\ncopyFrom: b.ini, c.ini\n");
  Mod mod = m.scan();
  MergedUnit u = merge(mod, *mod.file(unit));
  std::vector<std::string> layers;
  for (const auto* f : u.layers) layers.push_back(f->path().filename().string());
  // The walk goes down before it goes on: b.ini first needs d.ini, then c.ini finds d.ini already
  // layered, and the unit itself comes last.
  EXPECT_EQ(layers, (std::vector<std::string>{"d.ini", "b.ini", "c.ini", "a.ini"}));
  // This is where layering d.ini once matters. If it were laid down again ahead of c.ini, y would
  // fall back from b to d.
  EXPECT_EQ(u.find("core", "y")->value, "b");
  EXPECT_EQ(u.find("core", "z")->value, "c");
  EXPECT_TRUE(u.problems.empty());
}

// Sections pulled in through many paths, and nesting past the bound.
TEST(Merge, SectionPullsAreBoundedAndEachWorkedOutOnce) {
  ModFixture m;
  std::string deep = "[core]\nname: a\n";
  // Built from the bound itself, so the chain still runs past it when kMaxInheritanceDepth
  // changes.
  const int levels = static_cast<int>(kMaxInheritanceDepth) + 6;
  // Makes a chain in which template_0 pulls template_1, that one pulls template_2, and so on. Each
  // link adds a key of its own, k0, k1 and up, so a test can tell how far a pull got.
  for (int i = 0; i < levels; ++i) {
    deep += "[template_" + std::to_string(i) + "]\n@copyFromSection: template_" + std::to_string(i + 1) + "\nk" +
            std::to_string(i) + ": 1\n";
  }
  // The key bottom sits at the far end, levels + 1 pulls away from turret_1 and so 7 more than
  // kMaxInheritanceDepth.
  deep += "[template_" + std::to_string(levels) + "]\nbottom: 1\n[turret_1]\n@copyFromSection: template_0\n";
  // The lambda runs at once and puts the write before the scan, because a file written after the
  // scan would not be in the Mod.
  Mod mod = [&] {
    m.write("u.ini", deep);
    return m.scan();
  }();
  MergedUnit u = merge(mod, *mod.file(m.root() / "u.ini"));
  // turret_1 and template_0 both start more pulls away from bottom than the bound allows, yet the
  // unit gets one problem rather than one for each start.
  ASSERT_EQ(u.problems.size(), 1u);
  EXPECT_EQ(u.problems[0].kind, ResolveProblem::Kind::SectionTooDeep);
  // Reaching the bound does not undo the pull: keys from the near links stay.
  EXPECT_NE(u.find("turret_1", "k0"), nullptr);
  EXPECT_EQ(u.find("turret_1", "bottom"), nullptr) << "not pulled in past the bound";
  EXPECT_NE(u.find("template_" + std::to_string(levels - 1), "bottom"), nullptr) << "a shallow pull still is";
}

TEST(Merge, SectionCopiesSkipsAndDefines) {
  ModFixture m;
  m.write("base.ini", "[core]\ndont_load: true\n[action_a]\ntext: base\nprice: 5\n[turret_1]\nx: 1\n");
  // The unit sets up four things at once: a template with an open ${size}, a section that pulls it
  // and gives size a value, a pull of a section that does not exist, and a section that refuses
  // what base.ini has under the same name.
  auto unit = m.write("u.ini",
                      "[core]\ncopyFrom: base.ini\nprice: 7\n"
                      "[template_t]\nbarrelX: 3\nbarrelY: ${size}\n"
                      "[turret_1]\n@copyFromSection: template_t, template_missing\n@define size: 9\nbarrelX: 4\n"
                      "[action_a]\n@copyFrom_skipThisSection: true\ntext: own ${core.price}\n");
  Mod mod = m.scan();
  MergedUnit u = merge(mod, *mod.file(unit));
  // template_t gives 3 and turret_1 itself gives 4. A section's own key wins over a pulled one.
  EXPECT_EQ(u.find("turret_1", "barrelX")->value, "4");
  EXPECT_EQ(u.viaSection(*u.find("turret_1", "barrelY")), "template_t");
  // template_t has no size of its own. The placeholder is filled in where the key lands, with the
  // @define of turret_1, so another section pulling the same template could get another value.
  EXPECT_EQ(u.find("turret_1", "barrelY")->value, "9");
  // Pulling a template does not replace file inheritance: x still comes from the [turret_1] of
  // base.ini.
  EXPECT_EQ(u.find("turret_1", "x")->value, "1");
  EXPECT_EQ(u.find("action_a", "price"), nullptr) << "the skipped section drops what it inherited";
  // ${core.price} reads another section of the merged unit, here the 7 that the unit gives itself.
  EXPECT_EQ(u.find("action_a", "text")->value, "own 7");
  // The missing template is reported by name, while template_t from the same list was still pulled
  // in, as barrelY shows.
  ASSERT_EQ(u.problems.size(), 1u);
  EXPECT_EQ(u.problems[0].kind, ResolveProblem::Kind::MissingSection);
  EXPECT_EQ(u.problems[0].target, "template_missing");
}

TEST(Merge, ChineseHeadersAndKeysAreReadAsEnglish) {
  ModFixture m;
  auto unit = m.write("u.ini", "[核心]\n单位名称: a\n");
  Mod mod = m.scan();
  const ModFile* f = mod.file(unit);
  // Must hold before the next line indexes the first section.
  ASSERT_EQ(f->source.sections.size(), 1u);
  EXPECT_EQ(f->source.sections[0].name, "core");
  // The name is found under its Chinese key as well, so the scan fills unitName just as it would
  // for an English file.
  EXPECT_EQ(f->unitName, "a");
}

// What the completeness rules ask of a merged unit: each required section
// and key, there or not.
std::string requiredPresence(const MergedUnit& u) {
  // Writes one line for each section: a section x that is there, with k present and l absent,
  // reads "x + k+ l-". Keys are asked for even when the section is absent, so two results are
  // equal when they agree on every single item, and a failed comparison shows which one differs.
  std::string out;
  for (const auto& r : requiredSections()) {
    out += r.section + (u.find(r.section) ? " +" : " -");
    for (const auto& k : r.keys) out += " " + k + (u.find(r.section, k) ? "+" : "-");
    out += "\n";
  }
  return out;
}

// The merges the checks and the diagnosis read hold every required section
// and key exactly when the whole merge does, through templates, skipped
// sections, sections copied in and keys written in Chinese.
TEST(Merge, TheChecksMergeHoldsWhatTheCompletenessRulesAsk) {
  ModFixture m;
  m.write("all-units.template", "[attack]\ncanAttack: false\n");
  // Gives most sections at once, so the units below can inherit them, drop them or replace them.
  // It is not compared itself.
  m.write("base.ini",
          "[core]\ndont_load: true\nprice: 1\nmaxHp: 1\nmass: 1\nradius: 1\n[graphics]\nimage: a.png\n"
          "[movement]\nmovementType: LAND\n");
  // Each entry writes its file and keeps the path, all before the scan further down. bare.ini
  // copies nothing, so what it holds beyond its own section can come from all-units.template
  // alone.
  std::vector<fs::path> units = {
      m.write("inherits.ini", "[core]\ncopyFrom: base.ini\nname: a\n"),
      m.write("skips.ini", "[core]\ncopyFrom: base.ini\nname: b\n[graphics]\n@copyFrom_skipThisSection: true\n"),
      m.write("pulls.ini",
              "[template_m]\nmovementType: AIR\nmass: 2\n[core]\nname: c\n@copyFromSection: template_m\n"
              "[movement]\n@copyFromSection: template_m\n"),
      m.write("defines.ini",
              "[core]\ncopyFrom: base.ini\nname: e\n[graphics]\n@define size: 2\nimage: a.png\n"
              "[turret_a]\n@define x: 1\nbarrelX: ${x}\n"),
      m.write("chinese.ini", "[核心]\n单位名称: d\n"),
      m.write("bare.ini", "[comment_x]\nnote: nothing here\n"),
  };
  Mod mod = m.scan();
  for (const auto& path : units) {
    const ModFile& f = *mod.file(path);
    for (auto scope : {MergeScope::Checks, MergeScope::Required}) {
      // Leaving out the scope asks for the whole merge. Equality works both ways: a narrow merge
      // may not lose a required key, nor show one that the whole merge dropped, as skips.ini drops
      // the inherited image.
      EXPECT_EQ(requiredPresence(merge(mod, f, scope)), requiredPresence(merge(mod, f))) << path.filename();
    }
  }
}

// The flat index behind a merged section's keys: names found again after it
// grows, the empty name a name like any other, a name's first place kept.
TEST(NameIndex, FindsEveryNameItWasGivenAndNoOther) {
  // Starts with the empty name and with names that begin alike, a and ab, where a careless
  // comparison would mix them up. The 500 added below make the index grow while it is being
  // filled.
  std::vector<std::string> names = {"", "a", "ab", "core", "maxHp"};
  for (int i = 0; i < 500; ++i) names.push_back("key_" + std::to_string(i));
  NameIndex index;
  EXPECT_EQ(index.find("a"), NameIndex::npos);
  for (size_t i = 0; i < names.size(); ++i) {
    // emplace gives the place and whether the name was new. The second call offers 9999 for a name
    // already there and gets the first place back with false, so nothing was overwritten.
    EXPECT_EQ(index.emplace(names[i], i), std::make_pair(i, true)) << names[i];
    EXPECT_EQ(index.emplace(names[i], 9999), std::make_pair(i, false)) << names[i];
  }
  EXPECT_EQ(index.size(), names.size());
  // Asked again once all 505 names are in, because names placed early must still be found after
  // the index has grown.
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(index.find(names[i]), i) << names[i];
  // Near misses: another letter case, the common beginning key_ alone, and key_500, one past the
  // last number added.
  for (std::string_view missing : {"b", "Core", "key_500", "key_", "maxhp"}) {
    EXPECT_EQ(index.find(missing), NameIndex::npos) << missing;
  }
  index.clear();
  EXPECT_TRUE(index.empty());
  EXPECT_EQ(index.find("core"), NameIndex::npos);

  // The index of elements that hold their names: the same, through the names' places.
  PlaceIndex places;
  // PlaceIndex is given places and asks this function for the name at a place. at() throws past
  // the end, so the test would fail if the refused 9999 were ever looked up. The views point into
  // names, which must not change while the index is in use.
  auto nameAt = [&](size_t i) -> std::string_view { return names.at(i); };
  EXPECT_EQ(places.find("a", nameAt), PlaceIndex::npos);
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(places.emplace(names[i], i, nameAt), std::make_pair(i, true)) << names[i];
    EXPECT_EQ(places.emplace(names[i], 9999, nameAt), std::make_pair(i, false)) << names[i];
  }
  EXPECT_EQ(places.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(places.find(names[i], nameAt), i) << names[i];
  for (std::string_view missing : {"b", "Core", "key_500", "key_", "maxhp"}) {
    EXPECT_EQ(places.find(missing, nameAt), PlaceIndex::npos) << missing;
  }
  places.clear();
  EXPECT_EQ(places.find("core", nameAt), PlaceIndex::npos);
}

TEST(Mod, RootDependantsAndUpdates) {
  ModFixture m;
  m.write("a.ini", "[core]\ndont_load: true\n");
  m.write("sub/b.ini", "[core]\ncopyFrom: ROOT:a.ini\nname: b\n");
  m.write("sub/c.ini", "[core]\ncopyFrom: b.ini\nname: c\n");
  // The search starts at a file inside sub and goes up to the folder where ModFixture wrote
  // mod-info.txt.
  EXPECT_EQ(Mod::findRoot(m.root() / "sub" / "b.ini"), m.root());
  Mod mod = m.scan();
  // Counts the three unit files; mod-info.txt is not one of them.
  EXPECT_EQ(mod.size(), 3u);
  // Dependants are followed through: b.ini copies a.ini, and c.ini counts as well because it
  // copies b.ini.
  auto deps = mod.dependants(m.root() / "a.ini");
  ASSERT_EQ(deps.size(), 2u);
  EXPECT_EQ(deps[0]->unitName, "b");
  EXPECT_EQ(mod.unitsNamed("c").size(), 1u);
  // The new text is handed over directly, and it no longer has a copyFrom. The old name and the
  // old link both have to go, which leaves b.ini as the one dependant.
  mod.update(m.root() / "sub" / "c.ini", "[core]\nname: d\n");
  EXPECT_TRUE(mod.unitsNamed("c").empty());
  EXPECT_EQ(mod.dependants(m.root() / "a.ini").size(), 1u);
}

TEST(Mod, FilesKeepPathOrderAndAreFoundByAnySpelling) {
  // Path order goes folder by folder: "a/" before "a-b" and "a.ini", though
  // '/' comes after '-' and '.' among letters.
  const std::vector<std::string> written = {"a-b/c.ini", "a.ini",   "a/x/y.ini", "a/b.ini", "A.ini",
                                            "ab.ini",    "a/z.ini", "b/a.ini",   "a-b.ini"};
  // fs::path compares folder by folder, so the standard library's own order serves as the measure
  // for inPathOrder.
  std::vector<fs::path> expected;
  for (const auto& w : written) expected.push_back(fs::path("/m") / w);
  std::sort(expected.begin(), expected.end());
  for (size_t i = 0; i < expected.size(); ++i) {
    // All pairs in both directions, including each path with itself, where both sides must say
    // false as a strict order does.
    for (size_t j = 0; j < expected.size(); ++j) {
      EXPECT_EQ(inPathOrder(expected[i].native(), expected[j].native()), expected[i] < expected[j])
          << expected[i] << " against " << expected[j];
    }
  }
  // The same files come in once through a scan and once through single updates in the order of the
  // list, which is not sorted. Both ways must end in the same order.
  for (bool scanned : {true, false}) {
    ModFixture m;
    Mod mod(m.root());
    // The casts to void give both branches of the conditional the same type, as write returns a
    // path and update need not.
    for (const auto& w : written) scanned ? (void)m.write(w, "[core]\n") : (void)mod.update(m.root() / w, "[core]\n");
    if (scanned) mod.scan(2);
    std::vector<std::string> order;
    for (const auto* f : mod.files()) order.push_back(f->path().lexically_relative(m.root()).string());
    std::vector<std::string> sorted;
    for (const auto& p : expected) sorted.push_back(p.lexically_relative("/m").string());
    EXPECT_EQ(order, sorted) << (scanned ? "scanned" : "updated one by one");
    const ModFile* b = mod.file(m.root() / "a" / "b.ini");
    ASSERT_NE(b, nullptr);
    // Different spellings must lead to the very same object, not to an equal copy, hence the
    // comparison of pointers.
    EXPECT_EQ(mod.file(m.root() / "a" / "x" / ".." / "b.ini"), b);
    EXPECT_EQ(mod.file(m.root() / "." / "a//b.ini"), b);
    EXPECT_EQ(mod.file(fs::path("a") / "b.ini"), b) << "relative to the root";
    // A plain lookup is exact about letter case; fileInOtherCase is the one to ask for the rest.
    EXPECT_EQ(mod.file(m.root() / "a" / "B.ini"), nullptr);
    // A name in another letter case is looked for in its own folder only,
    // past the files of the folders inside it.
    EXPECT_EQ(mod.fileInOtherCase(m.root() / "a" / "Z.INI"), mod.file(m.root() / "a" / "z.ini"));
    EXPECT_EQ(mod.fileInOtherCase(m.root() / "a" / "Y.ini"), nullptr);
    EXPECT_EQ(mod.fileInOtherCase(m.root() / "a-B.ini"), mod.file(m.root() / "a-b.ini"));
    mod.remove(m.root() / "a" / "z.ini");
    EXPECT_EQ(mod.fileInOtherCase(m.root() / "a" / "Z.INI"), nullptr);
    EXPECT_EQ(mod.size(), written.size() - 1);
  }
}

TEST(Mod, TheNamesOfTheWholeModFollowEveryUpdate) {
  // What the checks ask of every file (a unit's name, a resource, a file in
  // another letter case), kept as files come, change and go.
  ModFixture m;
  // Two kinds of resource section are defined, and each is known by what follows its prefix: gold
  // from resource_gold, ore from global_resource_ore.
  m.write("a.ini", "[core]\nname: Tank\n[resource_gold]\n[global_resource_ore]\n");
  m.write("sub/Base.ini", "[core]\ndont_load: true\n");
  Mod mod = m.scan();
  auto a = m.root() / "a.ini";
  EXPECT_TRUE(mod.hasUnitNamed("tank"));
  // Base.ini has no name, and that must not be kept as a unit whose name is empty.
  EXPECT_FALSE(mod.hasUnitNamed(""));
  EXPECT_TRUE(mod.definesResource("GOLD"));
  EXPECT_TRUE(mod.definesResource("ore"));
  EXPECT_FALSE(mod.definesResource("resource_gold"));
  const ModFile* base = mod.fileInOtherCase(m.root() / "sub" / "base.ini");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->path().filename(), "Base.ini");
  EXPECT_EQ(mod.fileInOtherCase(m.root() / "base.ini"), nullptr) << "another folder";
  EXPECT_EQ(mod.fileInOtherCase(m.root() / "sub" / "Base.ini"), nullptr) << "the file itself";

  // An edit that keeps the resources' sections (carried over) and renames the unit.
  mod.update(a, "[core]\nname: Jeep\n[resource_gold]\n[global_resource_ore]\n");
  // An update takes the old name out before the new one counts, so a renamed unit is not found
  // under both.
  EXPECT_FALSE(mod.hasUnitNamed("tank"));
  EXPECT_TRUE(mod.hasUnitNamed("JEEP"));
  EXPECT_TRUE(mod.definesResource("gold"));
  mod.update(a, "[core]\nname: Jeep\n[global_resource_ore]\n");
  EXPECT_FALSE(mod.definesResource("gold"));
  EXPECT_TRUE(mod.definesResource("ore"));
  // Two files give the same name: it stays until both are gone.
  auto b = m.root() / "b.ini";
  // The same name in another letter case, added while a.ini still holds it. Removing a.ini must
  // then take away one holder and not the name, while ore, which a.ini alone defines, goes at
  // once.
  mod.update(b, "[core]\nname: jeep\n");
  mod.remove(a);
  EXPECT_TRUE(mod.hasUnitNamed("jeep"));
  EXPECT_FALSE(mod.definesResource("ore"));
  m.write("b.ini", "[core]\nname: car\n");
  // reload takes the text from disk, unlike update, which is handed it. The write above therefore
  // has to come first.
  mod.reload(b);
  EXPECT_FALSE(mod.hasUnitNamed("jeep"));
  EXPECT_TRUE(mod.hasUnitNamed("car"));
  mod.remove(m.root() / "sub" / "Base.ini");
  EXPECT_EQ(mod.fileInOtherCase(m.root() / "sub" / "base.ini"), nullptr);
}

}  // namespace
}  // namespace unitpack::model
