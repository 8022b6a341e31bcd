// The facts behind the vocabulary rows and the look-up a checker uses:
// findKey, value-type names and game versions.
#include <gtest/gtest.h>

#include <string>

#include "package/vocabulary.h"

namespace unitpack::package {
namespace {

struct Lookup {
  const char *node, *key;
  const char* row;  // the row's key found, or nullptr for no row
};

TEST(FindKey, FindsRowsByKeyDetailsKeyPlaceholderOrExpression) {
  const Lookup cases[] = {
      {"core", "maxHp", "maxHp"},
      {"core", "builtFrom_#_name", "builtFrom_#_name"},   // as offered
      {"core", "builtFrom_.*_name", "builtFrom_#_name"},  // its details record
      {"core", "builtFrom_3_name", "builtFrom_#_name"},   // as the game reads it
      {"core", "builtFrom_12_isLockedMessage", "builtFrom_#_isLockedMessage"},
      {"action", "text_en", "text_.*"},  // a language variant
      {"action", "text", "text"},
      {"animation", "arm2_10s", "arm_{time}"},  // arm#_[time]
      {"animation", "body_0.5s", "body_{time}"},
      {"legorarm", "x", "x"},
      {"turret", "barrelOffsetX_onOddShots ", "barrelOffsetX_onOddShots "},  // the package's own trailing blank
      // Exact: no case folding, no trimming, no other node's keys.
      {"core", "maxHP", nullptr},
      {"core", " maxHp", nullptr},
      {"core", "turnSpeed", nullptr},
      {"nosuchnode", "maxHp", nullptr},
      {"core", "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.node) + " " + c.key);
    const KeyMatch m = findKey(c.node, c.key);
    if (!c.row) {
      EXPECT_FALSE(m.row);
      continue;
    }
    ASSERT_TRUE(m.row);
    EXPECT_EQ(m.row->key, c.row);
    EXPECT_EQ(m.facts(), &m.row->facts);
  }
}

TEST(FindKey, AsWrittenPlaceholdersStandForWhatTheyNameOnly) {
  struct Written {
    const char *node, *key;
    const char* found;  // the row's or also-read key found, or nullptr
  };
  const Written cases[] = {
      // # is one number or more, between underscores too.
      {"core", "builtFrom_2_name", "builtFrom_#_name"},
      {"core", "canBuild_10_isLockedMessage_zh", "canBuild_#_isLockedMessage_{LANG}"},
      {"core", "builtFrom__name", nullptr},
      {"core", "builtFrom_x_name", nullptr},
      {"core", "action_3_displayType", "action_#_displayType"},
      // TYPE is one word: an underscore ends it, so each old form finds its own key.
      {"graphics", "animation_idle_start", "animation_TYPE_start"},
      {"graphics", "animation_idle_scale_end", "animation_TYPE_scale_end"},
      {"graphics", "animation_move_pingPong", "animation_TYPE_pingPong"},
      {"graphics", "animation__start", nullptr},
      // A row's own pattern: the X of mutatorX stands for any name, X itself included.
      {"projectile", "mutator2_ifUnitWithTags", "mutatorX_ifUnitWithTags"},
      {"projectile", "mutatorDaze_ifUnitWithTags", "mutatorX_ifUnitWithTags"},
      {"projectile", "mutatorX_addResourcesAreaHit", "mutatorX_addResourcesAreaHit"},
      {"projectile", "mutator_ifUnitWithTags", nullptr},
      {"projectile", "mutator1_addResourcesAreaHitt", nullptr},
      // The package's forms written literally are no keys of a unit file.
      {"core", "builtFrom_#_name", nullptr},
      // Plain keys, and what the model once listed itself.
      {"core", "maxHp", "maxHp"},
      {"projectile", "shadowFrame", "shadowFrame"},
      {"action", "aiUse", "aiUse"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.node) + " " + c.key);
    const KeyMatch m = findWrittenKey(c.node, c.key);
    const std::string_view found = m.row ? m.row->key : m.gameKey ? m.gameKey->key : std::string_view();
    EXPECT_EQ(found, c.found ? std::string_view(c.found) : std::string_view());
  }
  // findKey takes the package's own forms too (a completion entry's key).
  EXPECT_EQ(findKey("core", "builtFrom_#_name").row->key, "builtFrom_#_name");
  EXPECT_EQ(findKey("projectile", "mutatorX_ifUnitWithTags").row->key, "mutatorX_ifUnitWithTags");
}

TEST(ValueTypes, EveryNameRoundTripsAndOthersAreRefused) {
  for (int i = static_cast<int>(ValueType::Bool); i <= static_cast<int>(ValueType::Any); ++i) {
    const auto type = static_cast<ValueType>(i);
    const std::string_view name = valueTypeName(type);
    EXPECT_FALSE(name.empty()) << i;
    EXPECT_EQ(parseValueType(name), type) << name;
  }
  for (const char* bad : {"", "Bool", "number", "unitref", "logicBoolean"}) EXPECT_FALSE(parseValueType(bad)) << bad;
}

TEST(GameVersions, ParseTheReferenceFormsAndOrderAsReleased) {
  EXPECT_EQ(parseGameVersion("1.13"), (GameVersion{1, 13, 0, 0}));
  EXPECT_EQ(parseGameVersion("1.13.3"), (GameVersion{1, 13, 3, 0}));
  EXPECT_EQ(parseGameVersion("1.15p9"), (GameVersion{1, 15, 0, 9}));
  for (const char* bad : {"", "1", "1.", "v1.15", "1.15 ", "1.15p", "1.14?", "depr. 1.13", "1.0 / updated 1.16"}) {
    EXPECT_FALSE(parseGameVersion(bad)) << bad;
  }
  const char* released[] = {"1.0", "1.13", "1.13.3", "1.14", "1.14p6", "1.15", "1.15p9", "1.15p11", "1.16"};
  for (size_t i = 1; i < std::size(released); ++i) {
    EXPECT_LT(*parseGameVersion(released[i - 1]), *parseGameVersion(released[i])) << released[i];
  }
}

}  // namespace
}  // namespace unitpack::package
