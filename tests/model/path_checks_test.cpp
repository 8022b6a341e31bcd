// How real mods write paths, each form the checks must read as the game
// does (silent) beside a near-miss that must still be found: ROOT:/ and
// ROOT:\, backslashes and doubled separators, file names with brackets,
// other extensions, letter case, pictures of bases their copies replace,
// folders named with a leading dot.
#include <gtest/gtest.h>

#include <algorithm>

#include "mod_fixture.h"
#include "model/checks.h"

namespace unitpack::model {
namespace {

using testing::ModFixture;

const std::string kBase =
    "[core]\ndont_load: true\nprice: 1\nmaxHp: 1\nmass: 1\nradius: 1\n[graphics]\nimage: NONE\n"
    "[attack]\ncanAttack: false\n[movement]\nmovementType: LAND\n[turret_gun]\nx: 1\n";

// A mod of a base, a picture and a sound in folders of their own, and the
// unit under test two folders down.
struct PathMod {
  ModFixture m;
  std::vector<Mod> kept;  // findings point into the mod
  PathMod() {
    m.write("units/base.ini", kBase);
    m.write("art/tank.png", "");
    m.write("sfx/boom.ogg", "");
  }
  std::vector<Finding> check(const std::string& text, const std::string& name = "units/tanks/t.ini",
                             const CheckSettings& settings = {}) {
    auto path = m.write(name, text);
    kept.push_back(m.scan());
    const ModFile* f = kept.back().file(path);
    if (!f) return {};
    return checkFile(kept.back(), *f, settings);
  }
};

std::vector<std::string> codes(const std::vector<Finding>& found) {
  std::vector<std::string> out;
  for (const auto& f : found) out.emplace_back(info(f.code).id);
  return out;
}

// A unit that copies the base, a turret of its own that copies the base's, and a picture and a sound.
std::string unit(const std::string& copy, const std::string& image, const std::string& sound) {
  return "[core]\nname: t\ncopyFrom: " + copy + "\n[turret_x]\ncopyFrom: gun\nimage: " + image +
         "\nshoot_sound: " + sound + "\n";
}

TEST(PathChecks, LeadingBackAndDoubledSeparatorsStayInTheMod) {
  const std::vector<std::string> none, missing = {"missing-file", "missing-target", "missing-image", "missing-sound"};
  struct Case {
    const char *copy, *image, *sound;
    const std::vector<std::string>& found;
  };
  const Case cases[] = {
      {"ROOT:units/base.ini", "ROOT:art/tank.png", "ROOT:sfx/boom.ogg", none},
      {"ROOT:/units/base.ini", "ROOT:/art/tank.png", "ROOT:/sfx/boom.ogg", none},
      {"ROOT:\\units\\base.ini", "ROOT:\\art\\tank.png", "ROOT:\\sfx\\boom.ogg", none},
      {"ROOT://units//base.ini", "ROOT:\\\\art/\\tank.png", "ROOT:/sfx\\\\boom.ogg", none},
      {"../base.ini", "../../art/tank.png", "..\\..\\sfx\\boom.ogg", none},
      {"..//base.ini", "/../../art/tank.png", "\\..\\..\\sfx//boom.ogg", none},
      // Truly missing after the same prefixes: each is still found, once.
      {"ROOT:/units/gone.ini", "ROOT:/art/gone.png", "ROOT:/sfx/gone.ogg", missing},
      {"ROOT:\\units\\gone.ini", "ROOT:\\art\\gone.png", "ROOT:\\sfx\\gone.ogg", missing},
      {"..//gone.ini", "..\\..\\art\\\\gone.png", "//sfx/boom.ogg", missing},
  };
  for (const auto& c : cases) {
    PathMod mod;
    EXPECT_EQ(codes(mod.check(unit(c.copy, c.image, c.sound))), c.found) << c.copy << " " << c.image;
  }
}

TEST(PathChecks, ACopyFromNameIsWrittenWholeBracketsIncluded) {
  PathMod mod;
  mod.m.write("units/tanks/舰载机(机枪)1.ini", kBase);
  mod.m.write("units/tanks/b (2).ini", "[core]\ndont_load: true\n[turret_two]\nx: 1\n");
  auto found = mod.check("[core]\nname: t\ncopyFrom: 舰载机(机枪)1.ini, b (2).ini\n[turret_x]\ncopyFrom: two\n");
  EXPECT_TRUE(found.empty()) << found.front().en;
  found = mod.check("[core]\nname: t\ncopyFrom: 舰载机(机枪)9.ini,b (2).ini\n");
  ASSERT_EQ(codes(found), (std::vector<std::string>{"missing-file"}));
  EXPECT_NE(found[0].en.find("舰载机(机枪)9.ini does not exist"), std::string::npos) << found[0].en;
}

TEST(PathChecks, ACopyFromFileOfAnotherExtensionIsAWarningThatSaysItIsUnsure) {
  PathMod mod;
  mod.m.write("units/tanks/common.txt", kBase);
  mod.m.write("units/tanks/shared.template", kBase);
  // Files whose paths begin as shared's does but which are other names: never taken for it.
  for (const char* other : {"units/tanks/shared.old.ini", "units/tanks/shared/inner.ini", "units/tanks/shared-.ini"}) {
    mod.m.write(other, kBase);
  }
  auto found = mod.check("[core]\nname: t\ncopyFrom: common.txt\n");
  ASSERT_EQ(codes(found), (std::vector<std::string>{"copy-extension"})) << "what it gives is not known: no missing-key";
  EXPECT_EQ(found[0].severity, Severity::Warning);
  EXPECT_NE(found[0].en.find("not sure"), std::string::npos);
  for (const char* written : {"shared.ini", "shared"}) {
    found = mod.check(std::string("[core]\nname: t\ncopyFrom: ") + written + "\n");
    ASSERT_EQ(codes(found), (std::vector<std::string>{"copy-extension"})) << written;
    EXPECT_NE(found[0].en.find("only shared.template with another extension"), std::string::npos) << found[0].en;
    ASSERT_EQ(found[0].fixes.size(), 1u);
    EXPECT_EQ(found[0].fixes[0].text, "shared.template");
  }
  EXPECT_EQ(codes(mod.check("[core]\nname: t\ncopyFrom: gone.txt\n")), (std::vector<std::string>{"missing-file"}));
}

TEST(PathChecks, LetterCaseHasItsOwnCodeThatNamesTheRealSpelling) {
  PathMod mod;
  mod.m.write("2.Land/tank/Body.png", "");
  mod.m.write("2.LAND/other.png", "");  // both spellings of a folder side by side, as phones allow
  mod.m.write("units/Base2.ini", kBase);
  auto found = mod.check(
      "[core]\nname: t\ncopyFrom: ROOT:/units/base2.ini\n[graphics]\nimage: ROOT:2.LAND/tank/body.png\n"
      "image_wreak: ROOT:2.LAND/other.png\n[turret_gun]\nimage: ROOT:2.land/tank/gone.png\n"
      "[action_a]\nplayAnimation: Deploy\n[animation_deploy]\n");
  ASSERT_EQ(codes(found), (std::vector<std::string>{"letter-case", "letter-case", "missing-image", "letter-case"}));
  EXPECT_EQ(found[0].en,
            "the copyFrom file ROOT:/units/base2.ini is ROOT:units/Base2.ini in other letter case: Windows finds it, "
            "Android and Linux do not");
  EXPECT_EQ(found[0].fixes.at(0).text, "ROOT:units/Base2.ini");
  EXPECT_NE(found[1].en.find("is ROOT:2.Land/tank/Body.png in other letter case"), std::string::npos) << found[1].en;
  EXPECT_NE(found[3].en.find("[animation_deploy] differs from it in letter case only"), std::string::npos);
  EXPECT_EQ(found[3].fixes.at(0).text, "deploy");
  for (const auto& f : found) EXPECT_EQ(f.severity, Severity::Error) << f.en;
  // Its severity is the user's to choose.
  CheckSettings lenient;
  lenient.overrides["letter-case"] = Severity::Warning;
  found = mod.check("[core]\nname: t\ncopyFrom: ROOT:units/BASE.ini\n", "units/tanks/t.ini", lenient);
  ASSERT_EQ(codes(found), (std::vector<std::string>{"letter-case"}));
  EXPECT_EQ(found[0].severity, Severity::Warning);
}

TEST(PathChecks, APictureOfABaseIsJudgedOnlyWhereAUnitKeepsIt) {
  // The base names a picture it lacks; every unit that copies it gives its own.
  const std::string base = "[core]\ndont_load: true\n[graphics]\nimage: top.png\n[turret_1]\nimage: gun.png\n";
  const std::string own = "[core]\nname: a\ncopyFrom: ../base/common.ini\n[graphics]\nimage: ROOT:art/tank.png\n";
  PathMod mod;
  mod.m.write("units/a/a.ini", own);
  mod.m.write("units/b/b.ini", own + "[turret_1]\nimage: ROOT:art/tank.png\n");
  auto found = mod.check(base, "units/base/common.ini");
  ASSERT_EQ(codes(found), (std::vector<std::string>{"missing-image"})) << "a.ini keeps the turret's picture";
  EXPECT_EQ(found[0].span.line, 5);
  mod.m.write("units/a/a.ini", own + "[turret_1]\nimage: NONE\n");
  EXPECT_TRUE(mod.check(base, "units/base/common.ini").empty());
  // Through a chain of bases, and for a template, the units at the end decide.
  mod.m.write("units/base/mid.template", "[core]\ncopyFrom: common.ini\n");
  mod.m.write("units/c/c.ini", "[core]\nname: c\ncopyFrom: ../base/mid.template\n");
  EXPECT_EQ(codes(mod.check(base, "units/base/common.ini")),
            (std::vector<std::string>{"missing-image", "missing-image"}));
}

TEST(PathChecks, ABaseNoUnitReadsIsJudgedOnlyInALooseFolder) {
  const std::string base = "[core]\ndont_load: true\n[graphics]\nimage: top.png\n";
  PathMod whole;
  EXPECT_TRUE(whole.check(base, "units/unused.ini").empty()) << "the game never loads its picture";
  ModFixture loose;
  std::filesystem::remove(loose.root() / "mod-info.txt");
  loose.write("art/x.png", "");
  auto path = loose.write("unused.ini", base);
  Mod mod = loose.scan();
  EXPECT_EQ(codes(checkFile(mod, *mod.file(path))), (std::vector<std::string>{"missing-image"}))
      << "a unit elsewhere may copy it";
}

TEST(PathChecks, FoldersNamedWithADotAreThoseOfTheModButAVersionStoreIsNot) {
  PathMod mod;
  mod.m.write(".skins/tank.png", "");
  mod.m.write(".wip/old.ini", "[core]\nname: old\nmaxHp: five\n");
  mod.m.write(".git/hooks/x.ini", "[core]\nname: x\n");
  mod.m.write(".svn/x.template", "[core]\n");
  EXPECT_TRUE(
      mod.check("[core]\nname: t\ncopyFrom: ROOT:units/base.ini\n[graphics]\nimage: ROOT:.skins/tank.png\n").empty());
  EXPECT_EQ(codes(mod.check("[core]\nname: t\ncopyFrom: ROOT:units/base.ini\n[graphics]\nimage: ROOT:.skins/x.png\n")),
            (std::vector<std::string>{"missing-image"}));
  const Mod& scanned = mod.kept.back();
  const ModFile* wip = scanned.file(mod.m.root() / ".wip/old.ini");
  ASSERT_NE(wip, nullptr) << "the game loads it: it is checked";
  auto found = codes(checkFile(scanned, *wip));
  EXPECT_NE(std::find(found.begin(), found.end(), "invalid-value"), found.end());
  EXPECT_EQ(scanned.file(mod.m.root() / ".git/hooks/x.ini"), nullptr);
  EXPECT_EQ(scanned.file(mod.m.root() / ".svn/x.template"), nullptr);
  EXPECT_TRUE(scanned.hasUnitNamed("old"));
  EXPECT_FALSE(scanned.hasUnitNamed("x"));
}

}  // namespace
}  // namespace unitpack::model
