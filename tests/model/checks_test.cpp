// Every check on a small unit: the fault it must find, and a near-miss that
// must stay silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <set>
#include <sstream>

#include "mod_fixture.h"
#include "model/checks.h"
#include "model/key_info.h"
#include "package/game_data.h"
#include "support/annotations.h"

namespace unitpack::model {
namespace {

using testing::Annotations;

const std::string& kComplete = testing::kCompleteUnit;

// A mod folder that keeps every scan it checks for as long as it lives, since
// findings point into the mod they come from.
class ModFixture : public testing::ModFixture {
 public:
  const Mod& keep(Mod mod) { return scans_.emplace_back(std::move(mod)); }

 private:
  std::deque<Mod> scans_;  // a deque: a scan kept stays where it is
};

std::vector<Finding> checkUnit(ModFixture& m, const std::string& text, const std::string& name = "u.ini") {
  auto path = m.write(name, text);
  const Mod& mod = m.keep(m.scan());
  return checkFile(mod, *mod.file(path));
}

size_t count(const std::vector<Finding>& found, const std::string& code) {
  return static_cast<size_t>(
      std::count_if(found.begin(), found.end(), [&](const Finding& f) { return f.code == code; }));
}

// The first finding of the code, or nullptr.
const Finding* firstOf(const std::vector<Finding>& found, const std::string& code) {
  auto it = std::find_if(found.begin(), found.end(), [&](const Finding& f) { return f.code == code; });
  return it == found.end() ? nullptr : &*it;
}

// The stretch an annotation marks, as the checks give it.
Span spanOf(const testing::TextRange& r) {
  return {r.begin.line, static_cast<int>(r.begin.byte), static_cast<int>(r.end.byte)};
}

struct Case {
  std::string code;
  std::string fault;     // appended to the complete unit (or the whole file when it starts with "!")
  std::string nearMiss;  // likewise: must not raise the code
};

std::string unitText(const std::string& part) { return part[0] == '!' ? part.substr(1) : kComplete + part; }

const Case kCases[] = {
    {"missing-section",
     "![core]\nname: a\nprice: 1\nmaxHp: 1\nmass: 1\nradius: 1\n[attack]\ncanAttack: false\n[movement]\nmovementType: "
     "LAND\n",
     "![core]\nname: a\ndont_load: true\n"},
    {"missing-key",
     "![core]\nname: a\n[graphics]\nimage: NONE\n[attack]\ncanAttack: false\n[movement]\nmovementType: LAND\n",
     "![core]\ncopyFrom: CORE:tank.ini\nname: a\n"},
    {"duplicate-section", "[ai]\n[ai]\n", "[turret_a]\n[turret_b]\n"},
    {"duplicate-key", "[turret_1]\nx: 1\nx: 2\n", "[turret_1]\nx: 1\n[turret_2]\nx: 2\n"},
    {"unknown-section", "[hiddeAction_a]\n", "[hiddenAction_a]\n[template_x]\nanything: 1\n[comment_y]\nfree text\n"},
    {"unknown-key", "[turret_1]\ntecLevel: 1\n", "[turret_1]\nx: 1\n[core_copy]\n"},
    {"unknown-directive", "[turret_1]\n@defne x: 1\n", "[turret_1]\n@define x: 1\n@memory m: float\n"},
    {"invalid-value", "[turret_1]\nx: abc\n", "[turret_1]\nx: 2.5\nbarrelX: ${core.price}\n"},
    {"logic-syntax", "[action_a]\nisVisible: if self.hp(  > 5\n", "[action_a]\nisVisible: if (self.hp() > 5)\n"},
    {"undefined-name", "[turret_1]\nx: ${nothing}\n", "[turret_1]\n@define size: 2\nx: ${size}\n"},
    {"missing-file", "![core]\ncopyFrom: absent.ini\n", "![core]\ncopyFrom: CORE:tank.ini\n"},
    {"missing-section-ref", "[turret_1]\n@copyFromSection: template_none\n",
     "[template_t]\nx: 1\n[turret_1]\n@copyFromSection: template_t\n"},
    {"missing-target", "[turret_1]\nprojectile: 9\n", "[turret_1]\nprojectile: 1(offsetX=2)\n[projectile_1]\n"},
    {"missing-target", "[projectile_1]\nspawnProjectilesOnExplode: missingProj*2\n",
     "[projectile_1]\nspawnProjectilesOnExplode: 1*2, 1*3(offsetX=2)\n[turret_1]\nprojectile: 1*2\n"},
    {"missing-target", "[leg_1]\n[arm_9]\n[leg_2]\ncopyFrom: 9\n",
     "[leg_1]\n[leg_2]\ncopyFrom: 1\n[arm_1]\n[arm_2]\ncopyFrom: 1\n"},
    {"missing-key",
     "![core]\nname: a\nprice: 1\nmaxHp: 1\nmass\xEF\xBC\x9A"
     "1\nradius: 1\n[graphics]\nimage: NONE\n[attack]\ncanAttack: false\n[movement]\nmovementType: LAND\n",
     "![core]\nname: a\nprice: 1\nmaxHp: 1\nmass: 1\nradius: 1\n[graphics]\nimage: NONE\n[attack]\ncanAttack: "
     "false\n[movement]\nmovementType: LAND\n[comment_x]\nmass\xEF\xBC\x9A"
     "2\n"},
    {"unknown-sound", "[turret_1]\nshoot_sound: no_such_sound\n",
     "[turret_1]\nshoot_sound: missile_hit:0.6, ROOT:a.ogg\n"},
    {"full-width-colon",
     "[turret_1]\nx\xEF\xBC\x9A"
     "1\n",
     "[turret_1]\nx: \xEF\xBC\x9A\n"},
    {"equals-separator", "[turret_1]\nx=1\n", "[turret_1]\nx: a=1\n"},
    {"unterminated-string", "[core]\ndisplayDescription: \"\"\"never closed\n",
     "[core]\ndisplayDescription: \"\"\"a\nb\"\"\"\n"},
    {"merge-conflict", "<<<<<<< HEAD\n", "[comment_a]\n"},
    {"unclosed-header", "[turret_1\n", "[turret_1]\n"},
    {"unreadable-line", "just words\n", "[comment_a]\njust words\n"},
    // A comment section's prose is never read, however like a header or a key a line of it looks.
    {"unknown-section", "[1] first note\n", "[comment_notes]\n[1] first note, see turret_1\nsecond note\n"},
    {"unreadable-line", "[1] first note\nsecond note\n", "[comment_notes]\n[1] first note\nsecond note\n"},
    {"unclosed-header", "hiddenAction_off]\n", "[comment_off]\nhiddenAction_off]\n[draft\n"},
    {"full-width-colon",
     "[turret_1]\nx\xEF\xBC\x9A"
     "1\n",
     "[comment_a]\n注意\xEF\xBC\x9A"
     "价格要改\n"},
    {"equals-separator", "[turret_1]\nx=1\n", "[comment_a]\nprice=100 would be better\n"},
    {"duplicate-key", "[turret_1]\nx: 1\nx: 2\n", "[comment_a]\nnote: 1\nnote: 2\n"},
    {"undefined-name", "[turret_1]\nx: ${nothing}\n", "[comment_a]\nuse ${nothing} in turrets: x\n"},
    {"key-outside-section", "!name: a\n" + kComplete, "!# name: a\n" + kComplete},
    {"old-form", "![core]\ncanBuild_1_name: tank\n", "[canBuild_1]\nname: tank\n"},
    {"no-longer-read", "[leg_1]\nresetAngle: 5\n", "[leg_1]\nx: 5\n"},
    {"unknown-function", "[action_a]\nautoTrigger: if self.isFlyin() or numberOfUnitsInTeem(withTag='a') > 0\n",
     "[action_a]\nautoTrigger: if self.flying and not parent.isOverwater() and memory.m.size > 1\n"},
    {"unknown-argument", "[action_a]\nautoTrigger: if self.hp(lesThan=5)\n",
     "[action_a]\nautoTrigger: if self.hp(LessThan=5) and self.hasResources(credits=5)\n"},
    {"missing-argument", "[action_a]\nautoTrigger: if self.hasFlag()\n",
     "[action_a]\nautoTrigger: if self.hasFlag(id=2) and self.hasFlag\n"},
    {"argument-type", "[action_a]\nautoTrigger: if self.hasFlag(id='x')\n",
     "[action_a]\nautoTrigger: if self.hasFlag(id=3) and self.tags(includes='x')\n"},
    {"unknown-resource", "[action_a]\nconvertResource_to: gold\n",
     "[global_resource_gold]\n[action_a]\nconvertResource_to: Gold\nconvertResource_from: credits\n"},
    {"unknown-resource", "[action_a]\nprice: gold=5\n",
     "[resource_gold]\n[action_a]\nprice: gold=5, credits=1\nautoTrigger: if self.resource.gold > 1\n"},
    {"inheritance-cycle", "[template_a]\n@copyFromSection: template_b\n[template_b]\n@copyFromSection: template_a\n",
     "[template_a]\nx: 1\n[template_b]\n@copyFromSection: template_a\n"},
};

TEST(Checks, EveryCheckFindsItsFaultAndLetsTheNearMissPass) {
  for (const auto& c : kCases) {
    ModFixture fault, near;
    EXPECT_GE(count(checkUnit(fault, unitText(c.fault)), c.code), 1u) << c.code << " misses its fault";
    auto quiet = checkUnit(near, unitText(c.nearMiss));
    EXPECT_EQ(count(quiet, c.code), 0u) << c.code << " raised on the near-miss: "
                                        << (quiet.empty() ? std::string() : quiet.front().en);
  }
}

// The registry's example of each code raises it, and its fixed lines do not:
// what `unitpack help CODE` and docs/checks.md show is what the checks do. An
// example of several files or of mod-info.txt (lines starting "# ") is shown
// only, and so are those that need a picture, a sound or a copied file there.
TEST(Checks, EveryCodesExampleRaisesItAndItsFixDoesNot) {
  const std::set<std::string_view> shownOnly = {"missing-image", "missing-sound", "missing-file", "copy-extension"};
  for (size_t i = 0; i < kCodeCount; ++i) {
    const auto code = static_cast<Code>(i);
    const CodeInfo& c = info(code);
    const std::string example(c.example), fixed(c.fixed);
    if (shownOnly.count(c.id) || example.starts_with("# ") || example.find("\n# ") != std::string::npos) continue;
    const std::string id(c.id);
    ModFixture alone, appended, repaired;
    EXPECT_GE(count(checkUnit(alone, example + "\n"), id) + count(checkUnit(appended, kComplete + example + "\n"), id),
              1u)
        << id << " misses its example";
    auto quiet = checkUnit(repaired, kComplete + fixed + "\n");
    EXPECT_EQ(count(quiet, id), 0u) << id << " raised on its fixed example: "
                                    << (quiet.empty() ? std::string() : quiet.front().en);
  }
}

// A file in the Chinese form, as translation leaves it, is checked as its
// English form, with its places in the text as written; a Chinese value under
// an English key, or a plain-ASCII Chinese key under an English header, is what
// translating back leaves it: as written.
TEST(Checks, TheChineseFormIsCheckedAsItsEnglishForm) {
  struct ChineseCase {
    std::string part;  // appended to the complete unit; [[…]] marks the first finding's stretch, when any
    std::string code;
    size_t count;
  };
  const ChineseCase cases[] = {
      {"[\xE7\x82\xAE\xE5\xA1\x94_1]\nX: 1\nY: 2\n", "unknown-key", 0},  // [炮塔_1] X, Y: x, y
      {"[turret_1]\n[[X]]: 1\n", "unknown-key", 1},
      {"[\xE7\x82\xAE\xE5\xA1\x94_1]\nx: 1\n", "unknown-key", 0},  // x stays x, not X
      // 炮塔可开火: 假 (canShoot: false), and 真 under an English key.
      {"[turret_1]\n\xE7\x82\xAE\xE5\xA1\x94\xE5\x8F\xAF\xE5\xBC\x80\xE7\x81\xAB: \xE5\x81\x87\n", "invalid-value", 0},
      {"[turret_1]\ncanShoot: [[\xE5\x81\x87]]\n", "invalid-value", 1},
      // 炮塔可开火: 也 (not a boolean in either form): the value's place in the Chinese line.
      {"[turret_1]\n\xE7\x82\xAE\xE5\xA1\x94\xE5\x8F\xAF\xE5\xBC\x80\xE7\x81\xAB: [[\xE4\xB9\x9F]]\n", "invalid-value",
       1},
      // Y: abc in [炮塔_1]: the value of y.
      {"[\xE7\x82\xAE\xE5\xA1\x94_1]\nY: [[abc]]\n", "invalid-value", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    const Annotations marked(kComplete + c.part);
    ModFixture m;
    auto found = checkUnit(m, marked.code());
    EXPECT_EQ(count(found, c.code), c.count);
    if (const Finding* f = c.count ? firstOf(found, c.code) : nullptr) {
      EXPECT_EQ(f->span, spanOf(marked.range())) << f->en;
    }
  }
}

TEST(Checks, VersionsAndUnreadableFiles) {
  ModFixture m;
  m.write("mod-info.txt", "[mod]\nminVersion: 1.14\n");
  EXPECT_EQ(count(checkUnit(m, kComplete.substr(0, 7) + "defineUnitMemory: a:float\n" + kComplete.substr(7)),
                  "needs-newer-game"),
            1u);
  ModFixture recent;
  recent.write("mod-info.txt", "[mod]\nminVersion: 1.15p11\n");
  EXPECT_EQ(count(checkUnit(recent, kComplete.substr(0, 7) + "defineUnitMemory: a:float\n" + kComplete.substr(7)),
                  "needs-newer-game"),
            0u);

  ModFixture bad;
  auto found = checkUnit(bad, "[core]\nname: \xFF\n");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].code, "file-unreadable");
  EXPECT_NE(found[0].en.find("not UTF-8"), std::string::npos);
}

TEST(Checks, ReferencesThatLeaveTheFile) {
  ModFixture m;
  m.write("pic.png", "");  // the mod has its pictures: missing ones count
  auto found = checkUnit(m, kComplete + "[turret_1]\nimage: gone.png\n[turret_2]\nimage: pic.png\n");
  ASSERT_EQ(count(found, "missing-image"), 1u);

  ModFixture loose;  // a copy of the text files only: pictures are not judged
  EXPECT_EQ(count(checkUnit(loose, kComplete + "[turret_1]\nimage: gone.png\n"), "missing-image"), 0u);

  ModFixture units;
  units.write("other.ini", "[core]\nname: Scout2\n");
  const Annotations marked(
      kComplete +
      "[action_a]\nconvertTo: scout2\n[action_b]\nconvertTo: [[Scuot2]]\n[canBuild_c]\nname: tank, "
      "setRally, nobody\n");
  auto named = checkUnit(units, marked.code());
  ASSERT_EQ(count(named, "unknown-unit"), 1u);
  EXPECT_EQ(firstOf(named, "unknown-unit")->span, spanOf(marked.range()));
}

// The game's list of its own units is not known to be whole, and a unit has
// other names than its [core] name: a name the mod lacks is unknown only when
// it is close to one the mod gives (then named, with the fix when there is
// one) or is no English name, as every unit of the game has.
TEST(Checks, UnitNamesFromEverySourceAndTheMisspeltOnes) {
  ModFixture m;
  m.write("turret.ini", "[core]\nname: c_turretT1Flame\naltNames: turretT1Flame, flameTurret\n");
  m.write("crab.ini", "[core]\nname: c_robotCrab\noverrideAndReplace: robotCrab, NONE\n");
  m.write("chain.ini", "[core]\nname: 闪电\n");
  struct Named {
    std::string names;
    size_t found;
    std::string near;  // the mod's names the finding gives
    bool fix;          // whether it offers the one near name as a fix
  } cases[] = {
      {"turretT1Flame, FLAMETURRET, robotCrab, c_robotCrab, 闪电", 0, "", false},  // other names, any case
      {"damagingBorder(techLevel=2), zonemarker, commandCenter", 0, "", false},    // the game's, with no file
      {"spyDrone, mixedFactory2", 0, "", false},  // near none of the mod's names: maybe the game's
      {"flameTurett", 1, "flameTurret", true},
      {"robotCarb*2(spawnChance=0.5)", 1, "robotCrab", true},
      {"turretT1Flam", 1, "turretT1Flame、c_turretT1Flame", false},  // nearest first
      {"闪电链", 1, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names);
    auto found = checkUnit(m, kComplete + "[action_a]\nspawnUnits: " + c.names + "\n");
    ASSERT_EQ(count(found, "unknown-unit"), c.found);
    if (!c.found) continue;
    const Finding* f = firstOf(found, "unknown-unit");
    ASSERT_NE(f, nullptr);
    if (!c.near.empty()) {
      EXPECT_NE(f->zh.find("模组有相近的单位 " + c.near + "，"), std::string::npos) << f->zh;
    }
    ASSERT_EQ(f->fixes.size(), c.fix ? 1u : 0u);
    if (c.fix) {
      EXPECT_EQ(f->fixes[0].text, c.near);
    }
  }
}

// "mass：100" and "mass=100" give the game no mass: the line's finding says
// how to write it, the completeness that the unit lacks the key, pointing at
// the line; what the unit inherits stays.
TEST(Checks, AKeyTheGameMissesLeavesTheUnitWithoutIt) {
  for (std::string separator : {"\xEF\xBC\x9A", "="}) {
    SCOPED_TRACE(separator);
    const Annotations marked("[$header[[core]]]\ncopyFrom: base.ini\nname: a\nprice: 1\nmaxHp: 1\n$missed[[mass]]" +
                             separator +
                             "100\nradius: 1\n[graphics]\nimage: NONE\n[attack]\ncanAttack: false\n"
                             "[movement]\nmovementType: LAND\n");
    const std::string& unit = marked.code();
    const std::string line = std::to_string(marked.range("missed").begin.line + 1);
    ModFixture m;
    m.write("base.ini", "[core]\ndont_load: true\n");
    auto found = checkUnit(m, unit);
    EXPECT_EQ(count(found, separator == "=" ? "equals-separator" : "full-width-colon"), 1u);
    ASSERT_EQ(count(found, "missing-key"), 1u);
    const Finding* f = firstOf(found, "missing-key");
    EXPECT_EQ(f->span, spanOf(marked.range("header")));
    EXPECT_EQ(f->zh.substr(0, f->zh.find("：")), "[core] 节点缺少 mass 参数");
    EXPECT_NE(f->zh.find("第 " + line + " 行"), std::string::npos) << f->zh;
    EXPECT_NE(f->en.find("line " + line), std::string::npos) << f->en;
    ASSERT_TRUE(f->related);
    EXPECT_EQ(*f->related, spanOf(marked.range("missed")));
    EXPECT_TRUE(f->fixes.empty()) << "the key is there to correct, not to insert";

    ModFixture inherits;
    inherits.write("base.ini", "[core]\ndont_load: true\nmass: 50\n");
    EXPECT_EQ(count(checkUnit(inherits, unit), "missing-key"), 0u);
    Mod mod = inherits.scan();
    EXPECT_EQ(merge(mod, *mod.file(inherits.root() / "u.ini")).find("core", "mass")->value, "50");
  }
}

TEST(Checks, CompletenessCountsWhatIsInheritedAndNeverJudgesBases) {
  ModFixture m;
  m.write("base.ini", "[core]\ndont_load: true\nprice: 1\nmaxHp: 1\nmass: 1\nradius: 1\n[graphics]\nimage: NONE\n");
  m.write("all-units.template", "[attack]\ncanAttack: false\n");
  auto found = checkUnit(m, "[core]\ncopyFrom: base.ini\nname: a\n[movement]\nmovementType: LAND\n");
  EXPECT_EQ(count(found, "missing-key") + count(found, "missing-section"), 0u);
  auto base = checkFile(m.scan(), *m.scan().file(m.root() / "base.ini"));
  EXPECT_TRUE(base.empty());
}

TEST(Checks, RangesFixesAndStrictness) {
  const Annotations marked(
      "[core]\n$insert^name: a\n$key[[maxHP]]: 5\nmass$colon[[\xEF\xBC\x9A]]"
      "1\n");
  ModFixture m;
  auto found = checkUnit(m, marked.code());
  const Finding* key = firstOf(found, "unknown-key");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->span, spanOf(marked.range("key")));
  ASSERT_EQ(key->fixes.size(), 1u);
  EXPECT_EQ(key->fixes[0].text, "maxHp");
  EXPECT_NE(key->en.find("did you mean maxHp"), std::string::npos);
  const Finding* colon = firstOf(found, "full-width-colon");
  ASSERT_NE(colon, nullptr);
  EXPECT_EQ(colon->span, spanOf(marked.range("colon")));
  ASSERT_EQ(colon->fixes.size(), 1u);
  EXPECT_EQ(colon->fixes[0].text, ":");
  const Finding* missing = firstOf(found, "missing-key");
  ASSERT_NE(missing, nullptr);
  ASSERT_FALSE(missing->fixes.empty());
  const testing::TextPosition insert = marked.point("insert");
  EXPECT_EQ(missing->fixes[0].range, (Span{insert.line, 0, 0})) << "inserted under the header";

  ModFixture strict;
  auto repeated = checkUnit(strict, "[core]\nstrictLevel: 1\n" + kComplete.substr(7) + "[turret_1]\nx: 1\nx: 1\n");
  const Finding* duplicate = firstOf(repeated, "duplicate-key");
  ASSERT_NE(duplicate, nullptr);
  EXPECT_EQ(duplicate->severity, Severity::Error);
}

TEST(Checks, ANameThatDiffersInCaseSaysSo) {
  ModFixture m;
  m.write("Base.ini", "[core]\ndont_load: true\n");
  auto found =
      checkUnit(m, "[core]\ncopyFrom: base.ini\nname: a\n[action_a]\nplayAnimation: Deploy\n[animation_deploy]\n");
  EXPECT_EQ(count(found, "letter-case"), 2u);
  EXPECT_EQ(count(found, "missing-file") + count(found, "missing-target"), 0u);
  EXPECT_EQ(count(found, "missing-key"), 0u) << "what the missing file gives is not known";
  // Of several sections that differ from the name in case alone, the first is named.
  found = checkUnit(m, "[core]\nname: a\n[action_a]\nplayAnimation: Deploy\n[ANIMATION_Deploy]\n[animation_DEPLOY]\n",
                    "v.ini");
  std::vector<std::string> told;
  for (const auto& f : found) {
    if (f.code == "letter-case") told.push_back(f.en);
  }
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("[ANIMATION_Deploy] differs from it in letter case"), std::string::npos) << told[0];
}

TEST(Checks, ARepeatWithTheSameValueIsANote) {
  ModFixture m;
  auto found = checkUnit(m, kComplete + "[turret_1]\nx: 1\nx: 1\ny: 1\ny: 2\n");
  ASSERT_EQ(count(found, "duplicate-key"), 2u);
  std::vector<Severity> severities;
  for (const auto& f : found) {
    if (f.code == "duplicate-key") severities.push_back(f.severity);
  }
  EXPECT_EQ(severities, (std::vector<Severity>{Severity::Note, Severity::Warning}));
}

TEST(Checks, SettingsTurnCodesOffOrChangeTheirSeverity) {
  CheckSettings s;
  std::vector<std::string> problems;
  s.read({{"checks.unknown-key", "off"},
          {"checks.duplicate-key", "error"},
          {"checks.nope", "off"},
          {"checks.missing-key", "loud"},
          {"notice.base_address", "x"}},
         problems);
  EXPECT_EQ(problems.size(), 2u);
  ModFixture m;
  auto path = m.write("u.ini", kComplete + "[turret_1]\ntecLevel: 1\nx: 1\nx: 2\n");  // two values: a warning
  Mod mod = m.scan();
  auto found = checkFile(mod, *mod.file(path), s);
  EXPECT_EQ(count(found, "unknown-key"), 0u);
  ASSERT_EQ(count(found, "duplicate-key"), 1u);
  EXPECT_EQ(found.back().severity, Severity::Error);
}

// A file's findings come a section at a time, each batch complete when given:
// what the whole file's checks find (the inheritance's problems, references,
// completeness) is in the batch of the lines it concerns, in position order
// with the section's own; the batches together are what checkFile returns.
TEST(Checks, FindingsComeSectionBySectionEachBatchComplete) {
  const std::string text =
      "stray: 1\n"             // 0 key-outside-section, then the missing sections (at line 0, after it)
      "[core]\n"               // 1 missing-key (at the header)
      "copyFrom: u.ini\n"      // 2 inheritance-cycle
      "name: a\n"              // 3
      "[turret_a]\n"           // 4
      "projectile: nothing\n"  // 5 missing-target
      "x: abc\n"               // 6 invalid-value
      "[turret_a]\n"           // 7 duplicate-section
      "[turret_b]\n"           // 8
      "x: ${nothing}\n"        // 9 undefined-name
      "[turret_c]\n";          // 10 nothing
  std::vector<int> headers;    // the header lines
  for (int line = 0, at = 0; at < static_cast<int>(text.size());
       ++line, at = static_cast<int>(text.find('\n', at)) + 1) {
    if (text[static_cast<size_t>(at)] == '[') headers.push_back(line);
  }
  ModFixture m;
  auto path = m.write("u.ini", text);
  for (KeptReferences kept : {KeptReferences::All, KeptReferences::Inheritance}) {
    SCOPED_TRACE(kept == KeptReferences::All ? "all references" : "the inheritance's references");
    Mod mod(m.root(), ModOptions{kept});
    mod.scan(2);
    const ModFile& file = *mod.file(path);
    std::vector<std::vector<Finding>> batches;
    checkFile(mod, file, {}, SectionMemos::Drop, [&](std::vector<Finding>&& b) { batches.push_back(std::move(b)); });
    // The section (-1: the preamble) whose lines hold `line`.
    auto sectionOf = [&](int line) {
      return static_cast<int>(std::upper_bound(headers.begin(), headers.end(), line) - headers.begin()) - 1;
    };
    std::vector<std::string> codes;  // each batch's codes, in order
    std::vector<Finding> joined;
    int last = -2;
    for (auto& b : batches) {
      ASSERT_FALSE(b.empty());
      int at = sectionOf(b.front().span.line);
      EXPECT_GT(at, last) << "one batch per section, in order";
      last = at;
      std::string line;
      for (size_t i = 0; i < b.size(); ++i) {
        EXPECT_EQ(sectionOf(b[i].span.line), at) << b[i].code;
        if (i) {
          EXPECT_LE(b[i - 1].span.line, b[i].span.line);
        }
        line += std::string(line.empty() ? "" : " ") + std::string(codeId(b[i].code));
      }
      codes.push_back(line);
      for (auto& f : b) joined.push_back(std::move(f));
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"key-outside-section missing-section missing-section missing-section",
                                               "missing-key missing-key missing-key missing-key inheritance-cycle",
                                               "missing-target invalid-value", "duplicate-section", "undefined-name"}));
    std::vector<Finding> whole = checkFile(mod, file);
    ASSERT_EQ(joined.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i) {
      EXPECT_EQ(joined[i].code, whole[i].code);
      EXPECT_EQ(joined[i].span.line, whole[i].span.line);
      EXPECT_EQ(joined[i].en, whole[i].en);
    }
    // Settings apply batch by batch, and a batch they empty is not given.
    CheckSettings quiet;
    quiet.overrides["duplicate-section"] = std::nullopt;
    quiet.overrides["missing-target"] = Severity::Note;
    size_t given = 0;
    checkFile(mod, file, quiet, SectionMemos::Drop, [&](std::vector<Finding>&& b) {
      ++given;
      for (const auto& f : b) {
        EXPECT_NE(f.code, "duplicate-section");
        if (f.code == "missing-target") {
          EXPECT_EQ(f.severity, Severity::Note);
        }
      }
    });
    EXPECT_EQ(given, batches.size() - 1);
  }
}

}  // namespace
}  // namespace unitpack::model

namespace unitpack::model {
namespace {

// Comments that silence findings: for the next line or the whole file, one
// code or several; one that silences nothing is a note where it names the code.
TEST(Checks, SuppressionCommentsSilenceTheCodesTheyNameAndSayWhenUnused) {
  struct SuppressionCase {
    std::string name, part;
    std::vector<std::string> codes;  // what is still found, in order (unknown-key and the notes)
  };
  const std::vector<SuppressionCase> cases = {
      {"none", "[turret_1]\nwrongKey: 1\n", {"unknown-key"}},
      {"next line", "[turret_1]\n# unitpack: ignore-next-line[unknown-key]\nwrongKey: 1\n", {}},
      {"next line only",
       "[turret_1]\n# unitpack: ignore-next-line[unknown-key]\nwrongKey: 1\notherKey: 1\n",
       {"unknown-key"}},
      {"two codes, one used",
       "[turret_1]\n#unitpack: ignore-next-line[ old-form , unknown-key]\nwrongKey: 1\n",
       {"unused-suppression"}},
      {"whole file", "# unitpack: ignore-file[unknown-key]\n[turret_1]\nwrongKey: 1\notherKey: 2\n", {}},
      {"unused: another line",
       "[turret_1]\n# unitpack: ignore-next-line[unknown-key]\n\nwrongKey: 1\n",
       {"unknown-key", "unused-suppression"}},
      {"unused: no such code", "# unitpack: ignore-file[no-such-code]\n", {"unused-suppression"}},
      {"not ours", "# ignore-file[unknown-key]\n[turret_1]\nwrongKey: 1\n", {"unknown-key"}},
      // Ours, but not a form that can be read: said, rather than silently doing nothing.
      {"unreadable: unclosed",
       "[turret_1]\n# unitpack: ignore-next-line[unknown-key\nwrongKey: 1\n",
       {"unknown-key", "unused-suppression"}},
      {"unreadable: another form",
       "# unitpack: ignore[unknown-key]\n[turret_1]\nwrongKey: 1\n",
       {"unknown-key", "unused-suppression"}},
      {"unreadable: no code",
       "# unitpack: ignore-file[ , ]\n[turret_1]\nwrongKey: 1\n",
       {"unknown-key", "unused-suppression"}},
      // The game reads a # after a value as part of the value: no comment, so no suppression.
      {"after a value", "[turret_1]\nwrongKey: 1 # unitpack: ignore-next-line[unknown-key]\n", {"unknown-key"}},
  };
  for (const auto& c : cases) {
    ModFixture m;
    std::vector<std::string> codes;
    std::string unused;
    for (const auto& f : checkUnit(m, kComplete + c.part)) {
      if (f.code == "unknown-key" || f.code == "unused-suppression") codes.push_back(std::string(codeId(f.code)));
      if (f.code == "unused-suppression") unused = f.en;
    }
    EXPECT_EQ(codes, c.codes) << c.name;
    if (c.name == "unused: no such code") {
      EXPECT_NE(unused.find("no-such-code, which is no check code"), std::string::npos);
    }
    if (c.name.starts_with("unreadable")) {
      EXPECT_NE(unused.find("a suppression that cannot be read"), std::string::npos) << c.name << ": " << unused;
    }
    if (c.name == "two codes, one used") {
      EXPECT_NE(unused.find("has no old-form finding"), std::string::npos) << unused;
    }
  }
  // A note like any other: the settings turn it off.
  CheckSettings off;
  std::vector<std::string> problems;
  off.read({{"checks.unused-suppression", "off"}}, problems);
  ModFixture m;
  auto path = m.write("u.ini", kComplete + "# unitpack: ignore-file[unknown-key]\n");
  Mod mod = m.scan();
  EXPECT_EQ(count(checkFile(mod, *mod.file(path), off), "unused-suppression"), 0u);
}

TEST(Checks, TheReadmeTableListsEveryCodeWithItsSeverity) {
  std::ifstream in(std::string(UNITPACK_SOURCE_DIR) + "/README.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string readme = text.str();
  for (const auto& c : kCodes) {
    const size_t at = readme.find("| [`" + std::string(c.id) + "`](docs/checks.md#" + std::string(c.id) + ") | ");
    ASSERT_NE(at, std::string::npos) << c.id;
    const std::string row = readme.substr(at, readme.find('\n', at) - at);
    EXPECT_TRUE(row.ends_with(std::string("| ") + severityName(c.severity) + " | " + (c.certainFix ? "yes |" : " |")))
        << row;
  }
}

}  // namespace
}  // namespace unitpack::model

namespace unitpack::model {
namespace {

TEST(KeyInfo, FactsOfPlainTextKeepTheReferenceKindsTheModelKnows) {
  const std::pair<const char*, const char*> unitKeys[] = {{"canBuild", "name"}, {"action", "convertTo"}};
  for (const auto& [node, key] : unitKeys) {
    auto info = lookupKey(node, key);
    ASSERT_TRUE(info) << key;
    EXPECT_EQ(info->type, ValueType::UnitRefs) << node << " " << key;
  }
  EXPECT_EQ(lookupKey("turret", "projectile")->type, ValueType::ProjectileRef);
  EXPECT_EQ(lookupKey("core", "maxHp")->type, ValueType::Int);
}

TEST(GameNames, TheListsForCompletionAreTheNamesTheChecksKnow) {
  ASSERT_FALSE(package::gameUnitNames().empty());
  ASSERT_FALSE(package::gameSoundNames().empty());
  for (auto name : package::gameUnitNames()) {
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(Mod::isGameUnit(name)) << name;
    EXPECT_TRUE(Mod::isGameUnit(upper)) << upper;  // the game finds units in any letter case
  }
  for (auto entry : {"setRally", "RECLAIM", "repair", "upgrade"}) EXPECT_TRUE(Mod::isGameUnit(entry)) << entry;
  for (auto name : package::gameSoundNames()) EXPECT_TRUE(Mod::isGameSound(name)) << name;
  EXPECT_FALSE(Mod::isGameUnit("tank2"));
  EXPECT_FALSE(Mod::isGameSound("MISSILE_HIT"));
}

}  // namespace
}  // namespace unitpack::model
