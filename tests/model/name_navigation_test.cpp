// Navigation over a mod: unit memories declared in one file and used in
// another, renames applied to the files' bytes, the names a rename refuses.
#include "model/name_navigation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "mod_fixture.h"
#include "model/references.h"
#include "support/annotations.h"

namespace unitpack::model {
namespace {

using testing::Annotations;
using testing::ModFixture;
using testing::TextPosition;

// A template that declares and writes the memories, a unit that reads them,
// and an unrelated unit with a memory of the same name.
struct MemoryMod {
  // Members are initialised in the order they are declared, and the setup leans on that: the
  // folder first, then the texts, then the files written from them, and the scan last. Moving mod
  // further up would scan a folder without the units.
  ModFixture m;
  // $name[[...]] marks a range and $name^ a point. code() gives the text without the marks, so
  // positions taken from a mark fit the file as it is written.
  Annotations base{
      "[core]\n"
      "defineUnitMemory: number $decl[[charge]], unit target\n"
      "@memory $mode[[mode]]: string\n"
      "[action_charge]\n"
      "setUnitMemory: $write^charge=memory.charge+1, target[0]=self\n"};
  // The point read stands in the middle of charge, since a cursor need not be at the start of a
  // name. number stands inside the key directDamage, where there is nothing to rename.
  Annotations tank{
      "[core]\n"
      "name: tank\n"
      "copyFrom: base.template\n"
      "updateUnitMemory: charge = (1 + memory.charge)\n"
      "[turret_main]\n"
      "canShoot: if memory.cha$read^rge > 5 and self.memory.other == 1 and memory.$modeUse^mode == 'x'\n"
      "[projectile_1]\n"
      "direct$number^Damage: 5\n"};
  // Declares a charge of its own and copies nothing, so no lookup or rename that starts in the
  // other files may touch it.
  std::string other = "[core]\nname: other\ndefineUnitMemory: number charge\n[action_a]\nsetUnitMemory: charge=1\n";
  fs::path basePath = m.write("units/base.template", base.code());
  fs::path tankPath = m.write("units/tank.ini", tank.code());
  fs::path otherPath = m.write("units/other.ini", other);
  // A second unit made of the same template: its reads are of the same memory.
  fs::path secondPath =
      m.write("units/second.ini",
              "[core]\nname: second\ncopyFrom: base.template\n[turret_a]\ncanShoot: if memory.charge > 1\n");
  Mod mod = m.scan();

  // The pointer is used without a check, so pass a path that was written before the scan.
  const ModFile& file(const fs::path& p) const { return *mod.file(p); }
  // Opened as binary because edits count bytes, and translated line ends would shift them.
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// Turns a place into a short text such as base:1:25-31, with the line counted from 0 and bytes up
// to but not including the end. Any path besides the three known ones reads as other, so a stray
// result shows up in a comparison.
std::string where(const MemoryMod& t, const Location& l) {
  std::string name = l.path == t.basePath     ? "base"
                     : l.path == t.tankPath   ? "tank"
                     : l.path == t.secondPath ? "second"
                                              : "other";
  return name + ":" + std::to_string(l.span.line) + ":" + std::to_string(l.span.begin) + "-" +
         std::to_string(l.span.end);
}

TEST(NavigationMemory, ReadsAndWritesLeadToTheDeclarationInTheFilesTheUnitReads) {
  MemoryMod t;
  auto decl = t.base.range("decl");
  // Taken from the mark, not typed in: charge begins after "defineUnitMemory: number ", at byte
  // 25, and ends at 31.
  std::string declared = "base:1:" + std::to_string(decl.begin.byte) + "-" + std::to_string(decl.end.byte);
  // Collects all definitions found, so comparing with a list of one also rules out a second, wrong
  // target.
  auto at = [&](const fs::path& p, testing::TextPosition pos) {
    std::vector<std::string> out;
    for (const auto& l : definitionsAt(t.mod, t.file(p), pos.line, static_cast<int>(pos.byte))) {
      out.push_back(where(t, l));
    }
    return out;
  };
  EXPECT_EQ(at(t.tankPath, t.tank.point("read")), std::vector<std::string>{declared}) << "memory.NAME in an if";
  EXPECT_EQ(at(t.basePath, t.base.point("write")), std::vector<std::string>{declared})
      << "a name setUnitMemory writes, in a template: declared in the template itself";
  auto mode = t.base.range("mode");
  // In "@memory mode: string" the name begins at byte 8, and the target is mode itself, not the
  // whole line.
  EXPECT_EQ(at(t.tankPath, t.tank.point("modeUse")),
            std::vector<std::string>{"base:2:" + std::to_string(mode.begin.byte) + "-" + std::to_string(mode.end.byte)})
      << "@memory NAME declares one too";

  // What is and is not a memory of the unit.
  std::vector<std::string> names;
  // Four similar spellings, two of them references: memory.a counts without its .size, and
  // ${memory.c} counts as a placeholder. self.memory.b and xmemory.d are not memories of this
  // unit. The placeholder comes first in the result although it stands later in the line.
  SourceFile memories = parseSource("[core]\nx: memory.a.size + self.memory.b + ${memory.c} + xmemory.d\n");
  for (const auto& r : referencesOf(memories)) {
    names.push_back((r.kind == RefKind::Memory ? "memory " : "define ") + r.target());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"define memory.c", "memory a"}));
}

// A one-line triple-quoted value is read inside its quotes: what it names is
// placed on the name itself, as in the same value written without quotes.
TEST(NavigationMemory, NamesInsideAOneLineTripleQuotedValueArePlacedOnTheName) {
  // The texts under the spans of a file's references.
  auto named = [](const std::string& text) {
    SourceFile f = parseSource(text);
    std::vector<std::string> out;
    for (const auto& r : referencesOf(f)) {
      // Cuts out the text under each span, so the comparison depends on what a span covers and not
      // on where it starts. The three quotes move all positions by three bytes.
      out.emplace_back(f.line(r.span.line)
                           .substr(static_cast<size_t>(r.span.begin), static_cast<size_t>(r.span.end - r.span.begin)));
    }
    return out;
  };
  // One value holds a memory and a placeholder, the other a memory that is written and one that is
  // read, so both ways of reading a value are covered.
  for (const std::string value : {"if memory.a > ${speed}", "a=memory.b+1"}) {
    SCOPED_TRACE(value);
    std::vector<std::string> plain = named("[action_a]\nsetUnitMemory: " + value + "\n");
    // Without this, two empty lists would also count as equal below.
    EXPECT_EQ(plain.size(), 2u);
    EXPECT_EQ(named("[action_a]\nsetUnitMemory: \"\"\"" + value + "\"\"\"\n"), plain);
  }
}

TEST(NavigationMemory, ReferencesStayInTheUnitAndARenameRewritesEveryOne) {
  MemoryMod t;
  auto decl = t.base.range("decl").begin;
  // Starts from the declaration in the template, while the rename further down starts from a read
  // in a unit. Both have to come to the same memory.
  auto sym = symbolAt(t.mod, t.file(t.basePath), decl.line, static_cast<int>(decl.byte));
  ASSERT_TRUE(sym);
  EXPECT_EQ(sym->kind, Symbol::Kind::Memory);
  EXPECT_EQ(sym->name, "charge");
  std::vector<std::string> found;
  // Asked for in the template's file, the search still goes out to the units that copy it.
  for (const auto& o : occurrencesOf(t.mod, t.file(t.basePath), *sym)) {
    found.push_back(where(t, {o.file->path(), o.span}) + (o.declaration ? " declared" : ""));
  }
  // The declaration, the write and the read of the template; the unit's
  // update and its two reads; the second unit's read; nothing of the other unit.
  EXPECT_EQ(found.size(), 7u) << ::testing::PrintToString(found);
  for (const auto& f : found) EXPECT_EQ(f.rfind("other", 0), std::string::npos) << f;

  auto renamable =
      renamableAt(t.mod, t.file(t.tankPath), t.tank.point("read").line, static_cast<int>(t.tank.point("read").byte));
  ASSERT_TRUE(renamable);
  // charge has 6 letters; with memory. in front the span would be 13 long.
  EXPECT_EQ(renamable->second.end - renamable->second.begin, 6) << "the name, without memory.";

  Rename r = renameAt(t.mod, t.file(t.tankPath), t.tank.point("read").line, static_cast<int>(t.tank.point("read").byte),
                      "energy");
  ASSERT_FALSE(r.problem) << r.problem.en;
  // Has to come before the lookups below: [] on a map adds an empty entry for a path it lacks, and
  // a file without edits would then pass unnoticed as unchanged text.
  ASSERT_EQ(r.edits.size(), 3u) << "asked in one unit, the rename reaches every unit made of the template";
  EXPECT_EQ(applyEdits(MemoryMod::read(t.secondPath), r.edits[t.secondPath]),
            "[core]\nname: second\ncopyFrom: base.template\n[turret_a]\ncanShoot: if memory.energy > 1\n");
  // applyEdits gives no value when an edit does not fit the text. The edits were worked out on the
  // scanned text, which is the same as the file on disk here.
  std::string base = *applyEdits(MemoryMod::read(t.basePath), r.edits[t.basePath]);
  std::string tank = *applyEdits(MemoryMod::read(t.tankPath), r.edits[t.tankPath]);
  EXPECT_EQ(base,
            "[core]\ndefineUnitMemory: number energy, unit target\n@memory mode: string\n[action_charge]\n"
            "setUnitMemory: energy=memory.energy+1, target[0]=self\n");
  EXPECT_NE(tank.find("updateUnitMemory: energy = (1 + memory.energy)\n"), std::string::npos) << tank;
  // Both parts of the expression are checked together: the first memory takes the new name, and
  // self.memory.other behind it stays as it was.
  EXPECT_NE(tank.find("canShoot: if memory.energy > 5 and self.memory.other"), std::string::npos) << tank;
}

TEST(NavigationFiles, AFilesReferencesAreTheFilesThatInheritIt) {
  ModFixture m;
  auto all = m.write("all-units.template", "[core]\nmass: 1\n");
  auto base = m.write("units/a.template", "[core]\nprice: 1\n");
  auto b = m.write("units/b.ini", "[core]\nname: b\ncopyFrom: a.template\n");
  auto c = m.write("units/c.ini", "[core]\nname: c\ncopyFrom: b.ini\n");
  Mod mod = m.scan();
  // Builds the File symbol by hand from the path, so the search is tested without a cursor
  // position.
  auto found = [&](const fs::path& file) {
    std::vector<std::string> out;
    for (const auto& o : occurrencesOf(mod, *mod.file(file), Symbol{Symbol::Kind::File, file.string()})) {
      out.push_back(o.file->path().filename().string() + ":" + std::to_string(o.span.line) + ":" +
                    std::to_string(o.span.begin));
    }
    return out;
  };
  // b.ini names the template at byte 10, right after "copyFrom: ". c.ini inherits it by way of
  // b.ini and has no text that names it, so it is placed at the start of the file.
  EXPECT_EQ(found(base), (std::vector<std::string>{"b.ini:2:10", "c.ini:0:0"}))
      << "the file that copies it, and the one that copies that";
  // No copyFrom names all-units.template, so each of the three files is placed at 0:0.
  EXPECT_EQ(found(all), (std::vector<std::string>{"a.template:0:0", "b.ini:0:0", "c.ini:0:0"}))
      << "every file under it";
  EXPECT_EQ(symbolAt(mod, *mod.file(c), 0, 0)->kind, Symbol::Kind::Section) << "a header is a section";
  EXPECT_EQ(symbolAt(mod, *mod.file(c), 1, 1)->kind, Symbol::Kind::File) << "a key is the file itself";
}

TEST(NavigationRename, RefusesWhatTheGameCannotReadAndPlacesWithNothingToRename) {
  MemoryMod t;
  auto read = t.tank.point("read");
  int headerLine = 6;  // [projectile_1]
  // Two words in problem are not parts of a message: unchanged stands for a result with neither
  // problem nor edits, nothing for nothingHere. Tank is accepted for the unit tank, so a name does
  // not clash with itself in another letter case.
  struct Case {
    int line, byte;
    std::string newName;
    std::string problem;  // part of the English message; "" when accepted
  } cases[] = {
      {read.line, static_cast<int>(read.byte), "", "empty"},
      {read.line, static_cast<int>(read.byte), "2fast", "letters, digits"},
      {read.line, static_cast<int>(read.byte), "a-b", "letters, digits"},
      {read.line, static_cast<int>(read.byte), "_ok2", ""},
      {headerLine, 3, "projectile 2", "blanks"},
      {headerLine, 3, "projectile_a:b", "colons"},
      {headerLine, 3, "projectile_2", ""},
      {1, 7, "tank,2", "commas"},
      {1, 7, "heavyTank", ""},
      {1, 7, "other", "already has a unit named other"},
      {1, 7, "Tank", ""},
      {headerLine, 3, "turret_main", "already has a section [turret_main]"},
      {read.line, static_cast<int>(read.byte), "target", "already has a memory named target"},
      {read.line, static_cast<int>(read.byte), "charge", "unchanged"},
      {t.tank.point("number").line, static_cast<int>(t.tank.point("number").byte), "x", "nothing"},
  };
  for (const auto& c : cases) {
    // A rename gives edits back and applies none of them, so all cases start from the same text
    // and their order does not matter.
    Rename r = renameAt(t.mod, t.file(t.tankPath), c.line, c.byte, c.newName);
    SCOPED_TRACE(c.newName + " at " + std::to_string(c.line) + ":" + std::to_string(c.byte));
    if (c.problem.empty()) {
      EXPECT_FALSE(r.problem) << r.problem.en;
      EXPECT_FALSE(r.edits.empty());
    } else if (c.problem == "unchanged") {
      EXPECT_FALSE(r.problem) << r.problem.en;
      EXPECT_TRUE(r.edits.empty()) << "the same name changes nothing";
    } else if (c.problem == "nothing") {
      EXPECT_TRUE(r.nothingHere);
      EXPECT_TRUE(r.edits.empty());
    } else {
      // A refusal comes with its reason in both languages and without edits, so a caller cannot
      // apply half a rename.
      EXPECT_NE(r.problem.en.find(c.problem), std::string::npos) << r.problem.en;
      EXPECT_FALSE(r.problem.zh.empty());
      EXPECT_TRUE(r.edits.empty());
    }
  }
}

TEST(NavigationRename, ATranslatedHeaderKeepsItsChineseWords) {
  ModFixture m;
  std::string text = "[核心]\nname: t\n[炮塔_a]\n炮塔抛射体: big_2\n[抛射体_big_2]\ndirectDamage: 1\n[抛射体_spare]\n";
  auto path = m.write("t.ini", text);
  Mod mod = m.scan();
  // Positions are bytes, and each of these Chinese characters takes three in UTF-8, so byte 3 is
  // still within the first character after the bracket.
  Rename r = renameAt(mod, *mod.file(path), 4, 3, "projectile_huge");
  ASSERT_FALSE(r.problem) << r.problem.en;
  // The new name is given in English and in full. The header keeps its Chinese type word and takes
  // huge behind it, and the reference, which had no type, gets huge alone.
  EXPECT_EQ(applyEdits(text, r.edits[path]),
            "[核心]\nname: t\n[炮塔_a]\n炮塔抛射体: huge\n[抛射体_huge]\ndirectDamage: 1\n[抛射体_spare]\n");
  // A header that no reference names may take a name of another type: written in English.
  r = renameAt(mod, *mod.file(path), 6, 3, "effect_spare");
  ASSERT_FALSE(r.problem) << r.problem.en;
  EXPECT_EQ(applyEdits(text, r.edits[path]),
            "[核心]\nname: t\n[炮塔_a]\n炮塔抛射体: big_2\n[抛射体_big_2]\ndirectDamage: 1\n[effect_spare]\n");
}

// On a reference, a new name in the reference's own form names the section
// it would lead to; the full name is taken too, and what no reference could
// take is refused with the reason.
TEST(NavigationRename, AReferenceTakesANewNameInItsOwnForm) {
  ModFixture m;
  Annotations unit(
      "[core]\nname: t\n[turret_a]\nprojectile: 导$ref^弹1\n[$header^projectile_导弹1]\ndirectDamage: 1\n"
      "[projectile_备用]\n[action_a]\nspawnEffects: CUSTOM:sm$effect^oke\n[effect_smoke]\nlife: 1\n");
  auto path = m.write("t.ini", unit.code());
  Mod mod = m.scan();
  // One line for the reference and one for the header, because a rename that changed just one of
  // them would break the link. The first three cases give the name in different ways and must all
  // end in these lines.
  const std::vector<std::string> missile = {"projectile: 导弹甲\n", "[projectile_导弹甲]\n"};
  const std::vector<std::string> fog = {"spawnEffects: CUSTOM:fog\n", "[effect_fog]\n"};
  // The same short name is taken at ref and refused at header: on a reference the type is known
  // from the key, while on a header the typed text is the whole name, and the turret's projectile
  // key could no longer reach it.
  struct Case {
    const char* at;
    std::string newName;
    std::string full;                // the section's new name; "" when refused
    std::vector<std::string> lines;  // lines the edits make
    std::string problem;             // part of the English message when refused
  } cases[] = {
      {"ref", "导弹甲", "projectile_导弹甲", missile, ""},
      {"ref", "projectile_导弹甲", "projectile_导弹甲", missile, ""},
      {"header", "projectile_导弹甲", "projectile_导弹甲", missile, ""},
      {"effect", "fog", "effect_fog", fog, ""},
      {"effect", "CUSTOM:fog", "effect_fog", fog, ""},
      {"effect", "effect_fog", "effect_fog", fog, ""},
      {"ref", "备用", "", {}, "already has a section [projectile_备用]"},
      {"ref", "导弹 甲", "", {}, "blanks"},
      {"ref", "", "", {}, "empty"},
      {"header", "导弹甲", "", {}, "projectile can only name a section that starts with projectile_"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.at) + " -> " + c.newName);
    auto p = unit.point(c.at);
    Rename r = renameAt(mod, *mod.file(path), p.line, static_cast<int>(p.byte), c.newName);
    // Refused cases end here, since the checks below need edits that can be applied.
    if (!c.problem.empty()) {
      EXPECT_NE(r.problem.en.find(c.problem), std::string::npos) << r.problem.en;
      EXPECT_TRUE(r.edits.empty());
      continue;
    }
    ASSERT_FALSE(r.problem) << r.problem.en;
    // newName is the full section name even when the short form was typed: fog on the effect gives
    // effect_fog.
    EXPECT_EQ(r.newName, c.full);
    auto text = applyEdits(unit.code(), r.edits[path]);
    // An edit that does not fit gives no text, so this is checked before the text is read.
    ASSERT_TRUE(text);
    for (const auto& line : c.lines) EXPECT_NE(text->find(line), std::string::npos) << *text;
  }
}

// A projectile list repeats and tunes an item (NAME*N, NAME*N(options)): a
// rename changes the name and keeps the rest.
TEST(NavigationRename, AProjectileListKeepsItsCountsAndOptions) {
  ModFixture m;
  // One section is named three times in a single value, with count and options, plain, and with a
  // count alone.
  std::string text =
      "[core]\nname: t\n[projectile_shard]\ndirectDamage: 1\n[projectile_main]\n"
      "spawnProjectilesOnExplode: shard*3(offsetX=2), shard, shard*2\n";
  auto path = m.write("t.ini", text);
  Mod mod = m.scan();
  // The name begins at byte 27, so 28 is inside the first shard. The *3(offsetX=2) behind it must
  // not hide the section.
  ASSERT_EQ(definitionsAt(mod, *mod.file(path), 5, 28).size(), 1u);
  // Byte 13 of the header lies in shard, after "[projectile_". Three edits then fall on one line,
  // and since the new name is longer, each shifts the text behind it.
  Rename r = renameAt(mod, *mod.file(path), 2, 13, "projectile_splinter");
  ASSERT_FALSE(r.problem) << r.problem.en;
  EXPECT_EQ(applyEdits(text, r.edits[path]),
            "[core]\nname: t\n[projectile_splinter]\ndirectDamage: 1\n[projectile_main]\n"
            "spawnProjectilesOnExplode: splinter*3(offsetX=2), splinter, splinter*2\n");
}

// A unit's altNames are names of it: a use leads to them, and they are
// renamed with the name they declare.
TEST(NavigationUnits, AltNamesDeclareTheUnitAndRenameWithIt) {
  ModFixture m;
  Annotations turret{"[core]\nname: c_flame\naltNames: $alt[[flameTurret]], other\n"};
  // The build list names the same unit twice, once by its other name and once by its own. The
  // first is what gets renamed.
  std::string builder = "[core]\nname: builder2\n[canBuild_1]\nname: flameTurret, c_flame\n";
  auto turretPath = m.write("turret.ini", turret.code());
  auto builderPath = m.write("builder.ini", builder);
  Mod mod = m.scan();
  const ModFile& b = *mod.file(builderPath);
  // Byte 8 lies in flameTurret, which begins at 6. It must lead to the entry in altNames, not to
  // the name line above it.
  auto to = definitionsAt(mod, b, 3, 8);
  ASSERT_EQ(to.size(), 1u);
  EXPECT_EQ(to[0].path, turretPath);
  const TextPosition alt = turret.range("alt").begin;
  EXPECT_EQ(to[0].span.line, alt.line);
  EXPECT_EQ(to[0].span.begin, static_cast<int>(alt.byte));
  auto sym = symbolAt(mod, *mod.file(turretPath), alt.line, static_cast<int>(alt.byte));
  ASSERT_TRUE(sym);
  EXPECT_EQ(sym->kind, Symbol::Kind::Unit);
  EXPECT_EQ(occurrencesOf(mod, b, *sym).size(), 2u);  // the declaration and the build entry
  // Asked at the use, the rename also reaches the declaration in the other file. c_flame stays in
  // both files, although it means the same unit, because it is a different name.
  Rename r = renameAt(mod, b, 3, 8, "fireTurret");
  ASSERT_FALSE(r.problem) << r.problem.en;
  EXPECT_EQ(applyEdits(builder, r.edits[builderPath]),
            "[core]\nname: builder2\n[canBuild_1]\nname: fireTurret, c_flame\n");
  EXPECT_EQ(applyEdits(turret.code(), r.edits[turretPath]), "[core]\nname: c_flame\naltNames: fireTurret, other\n");
  // Another unit's name, or one of its other names, is taken.
  EXPECT_TRUE(renameAt(mod, b, 3, 8, "other").problem);
}

TEST(NavigationRename, EditsKeepLineEndsAndTheByteOrderMarkAndRefuseAChangedText) {
  std::string text = "\xEF\xBB\xBF[core]\r\nname: a\rx: memory.a\n";
  std::vector<Edit> edits = {{{2, 10, 11}, "bb"}, {{1, 6, 7}, "bb"}, {{0, 1, 5}, "CORE"}};
  EXPECT_EQ(applyEdits(text, edits), "\xEF\xBB\xBF[CORE]\r\nname: bb\rx: memory.bb\n");
  // name: a is 7 bytes long, so an end of 9 does not fit. One such edit gives no text at all, not
  // a partly changed one.
  EXPECT_EQ(applyEdits(text, {{{1, 6, 9}, "x"}}), std::nullopt) << "past the line's end";
  EXPECT_EQ(applyEdits(text, {{{7, 0, 0}, "x"}}), std::nullopt) << "past the last line";
  // Bytes 2 and 3 belong to both edits, so no order of applying them would give a clear result.
  EXPECT_EQ(applyEdits(text, {{{1, 0, 4}, "x"}, {{1, 2, 5}, "y"}}), std::nullopt) << "overlapping";
}

// A unit's own resource, named in prices and in logic expressions, and a
// team's resource that another unit of the mod defines.
TEST(NavigationResources, PricesAndExpressionsLeadToTheResourceSectionsAndRenameWithThem) {
  ModFixture m;
  // fuel is named in a price list, in an action's price, in a logic expression and as a plain
  // value, so one rename has to deal with four ways of writing it.
  Annotations unit(
      "[core]\n"
      "name: r\n"
      "price: credits=100, $price^fuel=5, gold=2\n"
      "[resource_fuel]\n"
      "displayName: fuel\n"
      "[action_a]\n"
      "price: fuel=1\n"
      "isLocked: if self.resource.$logic^fuel < 1\n"
      "convertResource_from: fuel\n");
  // The unit does not copy this file. A global_resource_ section counts for the whole mod, unlike
  // a memory, which stays with the units that share its template.
  auto team = m.write("units/team.ini", "[core]\nname: team\n[global_resource_gold]\ndisplayName: gold\n");
  auto path = m.write("units/r.ini", unit.code());
  Mod mod = m.scan();
  const ModFile& f = *mod.file(path);
  auto at = [&](const char* point) {
    auto p = unit.point(point);
    auto found = definitionsAt(mod, f, p.line, static_cast<int>(p.byte));
    // Gives none both when nothing is found and when there are several targets, so a passing check
    // means exactly one definition.
    return found.size() == 1 ? found[0].path.filename().string() + ":" + std::to_string(found[0].span.line) : "none";
  };
  EXPECT_EQ(at("price"), "r.ini:3");
  EXPECT_EQ(at("logic"), "r.ini:3") << "self.resource.NAME in a logic expression";
  auto gold = unit.code().find("gold=");
  // at(0) throws on an empty result, which fails the test instead of reading past the end.
  EXPECT_EQ(definitionsAt(mod, f, 2, static_cast<int>(gold - unit.code().find("price"))).at(0).path, team)
      << "a team's resource defined by another unit";
  std::vector<std::string> kinds;
  for (const auto& r : f.references) {
    if (r.kind == RefKind::Resource) kinds.push_back(r.target());
  }
  // Repeated uses stay in the list one by one and are not folded together, so fuel is there more
  // than once.
  EXPECT_EQ(kinds, (std::vector<std::string>{"fuel", "gold", "fuel", "fuel"})) << "credits is the game's own";
  auto teamSymbol = symbolAt(mod, *mod.file(team), 2, 3);
  ASSERT_TRUE(teamSymbol);
  // The section header and the gold=2 in the other unit's price.
  EXPECT_EQ(occurrencesOf(mod, *mod.file(team), *teamSymbol).size(), 2u) << "used by a unit that does not read it";

  auto p = unit.point("logic");
  // Starts from the use in the expression, where the resource stands without its prefix, but gives
  // the full section name. The uses then get oil and the header resource_oil.
  Rename r = renameAt(mod, f, p.line, static_cast<int>(p.byte), "resource_oil");
  ASSERT_FALSE(r.problem) << r.problem.en;
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // displayName still says fuel: that is text shown to the player and names no section, so the
  // rename leaves it alone.
  EXPECT_EQ(applyEdits(text, r.edits[path]),
            "[core]\nname: r\nprice: credits=100, oil=5, gold=2\n[resource_oil]\ndisplayName: fuel\n[action_a]\n"
            "price: oil=1\nisLocked: if self.resource.oil < 1\nconvertResource_from: oil\n");
  Rename bare = renameAt(mod, f, p.line, static_cast<int>(p.byte), "oil");
  // Typing oil at the same place is completed with the prefix, and both ways of asking have to
  // give the same text.
  EXPECT_EQ(bare.newName, "resource_oil");
  EXPECT_EQ(applyEdits(text, bare.edits[path]), applyEdits(text, r.edits[path]))
      << "the reference's own form names the resource_ section";
}

}  // namespace
}  // namespace unitpack::model
