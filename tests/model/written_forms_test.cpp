// The keys and values real mods write that the game reads, each beside a
// near-miss the checks must still find: named mutators, language variants,
// the old numbered actions, IGNORE, and the values of a few keys; then what
// the checks say where the game's behaviour is not known, and minVersion.
#include <gtest/gtest.h>

#include <algorithm>

#include "mod_fixture.h"
#include "model/checks.h"

namespace unitpack::model {
namespace {

using testing::ModFixture;

const std::string& kComplete = testing::kCompleteUnit;

// The complete unit with the sections of `part`: the keys of one it has
// already go into it, so that no header is written twice.
std::string completed(const std::string& part) {
  std::string unit = kComplete, rest;
  for (size_t at = 0; at < part.size();) {
    size_t next = part.find("\n[", at);
    next = next == std::string::npos ? part.size() : next + 1;
    const std::string section = part.substr(at, next - at);
    const std::string header = section.substr(0, section.find('\n') + 1);
    const size_t own = unit.find(header);
    if (own == std::string::npos) {
      rest += section;
    } else {
      unit.insert(own + header.size(), section.substr(header.size()));
    }
    at = next;
  }
  return unit + rest;
}

// Checks a complete unit with `part` added, in a whole mod that holds a
// picture (so that names, pictures and sounds are all judged).
std::vector<Finding> check(const std::string& part, const std::string& modInfo = "[mod]\ntitle: test\n") {
  static std::vector<std::unique_ptr<ModFixture>> fixtures;  // the findings point into the mods
  static std::vector<std::unique_ptr<Mod>> mods;
  auto& m = *fixtures.emplace_back(std::make_unique<ModFixture>());
  m.write("mod-info.txt", modInfo);
  m.write("pic.png", "");
  const auto path = m.write("u.ini", completed(part));
  auto& mod = *mods.emplace_back(std::make_unique<Mod>(m.scan()));
  return checkFile(mod, *mod.file(path));
}

// The findings that claim a fault: errors and warnings.
std::vector<Finding> faults(std::vector<Finding> found) {
  std::erase_if(found, [](const Finding& f) { return f.severity == Severity::Note; });
  return found;
}

std::string described(const std::vector<Finding>& found) {
  std::string out;
  for (const auto& f : found) out += std::string(codeId(f.code)) + ": " + f.en + "\n";
  return out;
}

struct Form {
  const char* what;
  std::string real;      // what real mods write: no error or warning
  std::string nearMiss;  // one letter off or out of the rules: found under `code`
  const char* code;
};

const Form kForms[] = {
    {"a mutator takes any name in place of X",
     "[projectile_1]\nmutatorDaze_ifUnitWithTags: armoured\nmutatorDaze_directDamageMultiplier: 2\n"
     "mutatorX_addResourcesAreaHit: credits=1\nmutator2_areaDamageMultiplier: 0.5\n",
     "[projectile_1]\nmutator1_addResourcesAreaHitt: credits=1\n", "unknown-key"},
    {"a mutator's name is not empty", "[projectile_1]\nmutator1_ifUnitWithoutTags: building\n",
     "[projectile_1]\nmutator_ifUnitWithTags: armoured\n", "unknown-key"},
    {"every text shown to players has language variants",
     "[resource_gold]\ndisplayName_zh: 金\ndisplayNameShort_zh: 金\n[global_resource_oil]\ndisplayName_ru: нефть\n"
     "[action_a]\nshowMessageToAllPlayers_zh: 你好\ntext_zh: 部署\n[placementRule_r]\ncannotPlaceMessage_de: x\n",
     "[resource_gold]\ndisplayName_zz: x\n", "unknown-key"},
    {"a variant code may carry a region", "[core]\ndisplayText_zh_cn: 坦克\ndisplayDescription_pt-BR: x\n",
     "[core]\ndisplayText_zh_x: 坦克\n", "unknown-key"},
    {"a key that is no text has no variants", "[action_a]\ndescription_ja: x\n", "[core]\nname_zh: 坦克\n",
     "unknown-key"},
    {"a documented variant takes a code only", "[action_a]\ntext_en: Deploy\n", "[action_a]\ntext_deploy: Deploy\n",
     "unknown-key"},
    {"the old numbered actions read every key of an action",
     "[core]\naction_1_iconExtraImage: pic.png\naction_1_iconExtraColor: #64FFFFFF\naction_1_isVisible: true\n"
     "action_1_autoTrigger: if self.hp() < 5\naction_1_description: x\naction_1_text_zh: 部署\n",
     "[core]\naction_1_iconExtraImagee: pic.png\n", "unknown-key"},
    {"an old numbered action's value is still judged", "[core]\naction_2_isVisible: if self.hp() < 5\n",
     "[core]\naction_2_iconExtraColor: teal-ish\n", "invalid-value"},
    {"IGNORE cancels an inherited number", "[core]\nbuiltFrom_1_pos: IGNORE\n[effect_e]\nframeIndex: IGNORE\n",
     "[effect_e]\nframeIndex: IGNOREX\n", "invalid-value"},
    // An unknown unit is one near a name the mod gives (tank, the unit's own).
    {"IGNORE names no unit", "[core]\nbuiltFrom_1_name: IGNORE\n", "[core]\nbuiltFrom_1_name: IGNORE, tnak\n",
     "unknown-unit"},
    {"IGNORE names no sound", "[action_a]\nplaySoundAtUnit: IGNORE\n", "[action_a]\nplaySoundAtUnit: IGNORED\n",
     "unknown-sound"},
    {"a shadow may follow the animation", "[graphics]\nimage_shadow: AUTO_ANIMATED\n",
     "[graphics]\nimage_shadow: AUTO_ANIMATE\n", "missing-image"},
    {"explodeTypeOnDeath takes the game's presets", "[core]\nexplodeTypeOnDeath: verylargeBuilding\n",
     "[core]\nexplodeTypeOnDeath: hugeBuilding\n", "invalid-value"},
    {"updateUnitMemoryRate is a time", "[core]\nupdateUnitMemoryRate: 0.5s\n", "[core]\nupdateUnitMemoryRate: soon\n",
     "invalid-value"},
    {"onlyTeam takes neutral", "[decal_a]\nonlyTeam: neutral\n", "[decal_a]\nonlyTeam: neutrals\n", "invalid-value"},
};

TEST(WrittenForms, TheRealFormStaysSilentAndTheNearMissIsFound) {
  for (const auto& form : kForms) {
    SCOPED_TRACE(form.what);
    const auto real = faults(check(form.real));
    EXPECT_TRUE(real.empty()) << described(real);
    const auto near = faults(check(form.nearMiss));
    EXPECT_TRUE(std::any_of(near.begin(), near.end(), [&](const Finding& f) { return f.code == form.code; }))
        << described(near);
  }
}

// A variant the game does not read says why, not "did you mean" its base.
TEST(WrittenForms, AnUnreadVariantSaysWhy) {
  const std::pair<std::string, std::string> cases[] = {
      {"[resource_gold]\ndisplayName_zz: x\n", "zz is no language code"},
      {"[core]\nname_zh: x\n", "name is no text shown to players"},
  };
  for (const auto& [part, says] : cases) {
    const auto found = faults(check(part));
    ASSERT_EQ(found.size(), 1u) << described(found);
    EXPECT_NE(found[0].en.find(says), std::string::npos) << found[0].en;
    EXPECT_EQ(found[0].en.find("did you mean"), std::string::npos) << found[0].en;
    EXPECT_TRUE(found[0].fixes.empty());
  }
  // A code in capitals is one letter case away from a code: that is the fix.
  const auto upper = faults(check("[core]\ndisplayText_ZH: x\n"));
  ASSERT_EQ(upper.size(), 1u) << described(upper);
  ASSERT_EQ(upper[0].fixes.size(), 1u);
  EXPECT_EQ(upper[0].fixes[0].text, "displayText_zh");
}

// A named key one slip away after its name keeps the name in its suggestion.
TEST(WrittenForms, ANamedKeyOneSlipAwayIsSuggestedWithItsName) {
  const auto found = faults(check("[projectile_1]\nmutatorDaze_addResourcesAreaHitt: credits=1\n"));
  ASSERT_EQ(found.size(), 1u) << described(found);
  EXPECT_NE(found[0].en.find("did you mean mutatorDaze_addResourcesAreaHit?"), std::string::npos) << found[0].en;
  const auto unnamed = faults(check("[projectile_1]\nmutator_addResourcesAreaHitt: credits=1\n"));
  ASSERT_EQ(unnamed.size(), 1u) << described(unnamed);
  EXPECT_EQ(unnamed[0].en.find("did you mean"), std::string::npos) << unnamed[0].en;
}

// The old numbered actions are old forms that name their section's key.
TEST(WrittenForms, AnOldNumberedActionIsAnOldForm) {
  const auto found = check("[core]\naction_1_iconExtraImage: pic.png\n");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].code, "old-form");
  EXPECT_EQ(found[0].severity, Severity::Note);
  EXPECT_NE(found[0].en.find("[action_NAME] iconExtraImage"), std::string::npos) << found[0].en;
  // One slip in the action's key: the fix keeps the number written.
  const auto slip = faults(check("[core]\naction_2_isVisibel: true\n"));
  ASSERT_EQ(slip.size(), 1u) << described(slip);
  ASSERT_EQ(slip[0].fixes.size(), 1u) << slip[0].en;
  EXPECT_EQ(slip[0].fixes[0].text, "action_2_isVisible");
}

// Where what the game does is not known, the finding says so and is a warning.
TEST(WrittenForms, UnsureBehaviourIsAWarningThatSaysSo) {
  struct Unsure {
    std::string part;
    const char* code;
    Severity severity;
    bool unsure;  // the message says the game's behaviour is not known
  };
  const Unsure cases[] = {
      {"[turret_1]\nbarrelX=1\n", "equals-separator", Severity::Warning, true},
      {"[projectile_1]\nlife: 1.5\n", "invalid-value", Severity::Warning, true},
      {"[projectile_1]\nlife: 90s\n", "invalid-value", Severity::Warning, false},  // no finding at all: see below
      {"[projectile_1]\nlife: long\n", "invalid-value", Severity::Error, false},
      {"[action_a]\nautoTrigger: if self.energy(equalTo=5)\n", "unknown-argument", Severity::Warning, true},
      {"[action_a]\nautoTrigger: if self.energy(equalTo=5)\n[core]\nstrictLevel: 1\n", "unknown-argument",
       Severity::Warning, true},
      {"[ai]\nbuildPriority: 1\n[ai]\nupgradePriority: 1\n", "duplicate-section", Severity::Warning, true},
      {"[turret_1]\nx: 1\n[turret_1]\nx: 2\n", "duplicate-section", Severity::Warning, false},
      {"[core]\ntechLevel: 4\n", "invalid-value", Severity::Warning, true},  // a number the reference does not list
      {"[core]\ntechLevel: high\n", "invalid-value", Severity::Error, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    const auto found = check(c.part);
    const auto f = std::find_if(found.begin(), found.end(), [&](const Finding& x) { return x.code == c.code; });
    if (c.part.find("90s") != std::string::npos) {
      EXPECT_EQ(f, found.end());  // a whole number with its s is a whole number
      const auto fraction = check("[projectile_1]\nlife: 1.5s\n");
      EXPECT_TRUE(std::none_of(fraction.begin(), fraction.end(), [](const Finding& x) {
        return x.code == "invalid-value";
      })) << "seconds become whole frames: 1.5s is 90";
      continue;
    }
    ASSERT_NE(f, found.end());
    EXPECT_EQ(f->severity, c.severity);
    EXPECT_EQ(f->en.find("is not known") != std::string::npos, c.unsure) << f->en;
  }
  // Under strictLevel: 1 a repeated header is an error when a key is written again, a warning when not.
  const std::string strict = "[core]\nstrictLevel: 1\n";
  auto severityOf = [](const std::vector<Finding>& found) {
    const auto f =
        std::find_if(found.begin(), found.end(), [](const Finding& x) { return x.code == "duplicate-section"; });
    return f == found.end() ? std::optional<Severity>() : f->severity;
  };
  EXPECT_EQ(severityOf(check("[turret_1]\nx: 1\n[turret_1]\nx: 2\n" + strict)), Severity::Error);
  EXPECT_EQ(severityOf(check("[turret_1]\nx: 1\n[turret_1]\ny: 2\n" + strict)), Severity::Warning);
  const auto third = check("[turret_1]\nx: 1\n[turret_1]\ny: 2\n[turret_1]\ny: 3\n" + strict);
  std::vector<Severity> repeats;
  for (const auto& f : third) {
    if (f.code == "duplicate-section") repeats.push_back(f.severity);
  }
  EXPECT_EQ(repeats, (std::vector<Severity>{Severity::Warning, Severity::Error})) << "the third repeats the second";
}

TEST(WrittenForms, MinVersionAsRealModsWriteItAndOneThatIsNoVersion) {
  const std::string needs115p11 = "[action_a]\nteleportTo: self\n";
  auto codes = [](const std::vector<Finding>& found) {
    std::vector<std::string> out;
    for (const auto& f : found) {
      if (f.severity != Severity::Note) out.emplace_back(codeId(f.code));
    }
    return out;
  };
  using Codes = std::vector<std::string>;
  // v1.15 is 1.15: a 1.15p11 key needs a newer game, a 1.15 one does not.
  EXPECT_EQ(codes(check(needs115p11, "[mod]\nminVersion: v1.15\n")), Codes{"needs-newer-game"});
  EXPECT_EQ(codes(check("[core]\ndefineUnitMemory: a:float\n", "[mod]\nminVersion: v1.15\n")), Codes{});
  EXPECT_EQ(codes(check(needs115p11, "[mod]\nminVersion: 1.15p11\n")), Codes{});
  // @memory needs 1.15, wherever it stands.
  EXPECT_EQ(codes(check("[core]\n@memory shots: float\n", "[mod]\nminVersion: 1.14\n")), Codes{"needs-newer-game"});
  EXPECT_EQ(codes(check("[core]\n@memory shots: float\n", "[mod]\nminVersion: 1.15\n")), Codes{});
  // A minVersion that is no version is said once a file, where a key needs one, with its line in mod-info.txt.
  const auto found = check(needs115p11 + "[action_b]\nteleportTo: self\n", "[mod]\ntitle: x\nminVersion: soon\n");
  ASSERT_EQ(codes(found), Codes{"unreadable-version"});
  const auto& f = *std::find_if(found.begin(), found.end(), [](const Finding& x) { return x.code != "old-form"; });
  EXPECT_NE(f.en.find("\"soon\" on line 3 of mod-info.txt"), std::string::npos) << f.en;
  EXPECT_NE(f.en.find("teleportTo needs 1.15p11"), std::string::npos) << f.en;
  EXPECT_EQ(codes(check("[core]\ntechLevel: 1\n", "[mod]\nminVersion: soon\n")), Codes{});  // nothing needs a version
}

}  // namespace
}  // namespace unitpack::model
