// The stat sheet's formulas, one case each: times, build time, prices and
// damage per second as worked out from a merged unit.
#include "model/table.h"

#include <gtest/gtest.h>

#include "model/mod_fixture.h"

namespace unitpack::model {
namespace {

TEST(TableFormulas, TimesBuildTimesAndPrices) {
  struct TimeCase {
    const char* written;
    std::optional<double> ticks, buildSeconds;
  } times[] = {
      {"30", 30, 1.0 / 1800},  // a plain time counts ticks; a plain buildSpeed is the share built a tick
      {"2s", 120, 2},          // "Ns": seconds, 60 ticks each
      {" 1.5s ", 90, 1.5},
      {"0.001", 0.001, 1 / 0.06},
      {"0", 0, std::nullopt},  // a build rate of 0 never finishes
      {"fast", std::nullopt, std::nullopt},
  };
  for (const auto& c : times) {
    SCOPED_TRACE(c.written);
    auto ticks = ticksOf(c.written);
    ASSERT_EQ(ticks.value.has_value(), c.ticks.has_value()) << ticks.why;
    if (c.ticks) {
      EXPECT_DOUBLE_EQ(*ticks.value, *c.ticks);
    }
    auto build = buildSecondsOf(c.written);
    ASSERT_EQ(build.value.has_value(), c.buildSeconds.has_value()) << build.why;
    if (c.buildSeconds) {
      EXPECT_DOUBLE_EQ(*build.value, *c.buildSeconds);
    }
    if (!build.value) {
      EXPECT_FALSE(build.why.empty());
    }
  }
  std::string why;
  EXPECT_EQ(priceOf("250", why), (std::map<std::string, double>{{"credits", 250}}));
  EXPECT_EQ(priceOf("credits=100, gold=5, gold=1", why),
            (std::map<std::string, double>{{"credits", 100}, {"gold", 6}}));
  // A plain number among the items is credits, as real mods write it.
  EXPECT_EQ(priceOf("11000, experiment=500", why),
            (std::map<std::string, double>{{"credits", 11000}, {"experiment", 500}}));
  EXPECT_FALSE(priceOf("credits=lots", why));
  EXPECT_EQ(why, "price item credits=lots is not RESOURCE=AMOUNT");
  EXPECT_FALSE(priceOf("lots, gold=5", why));
  EXPECT_EQ(why, "price item lots is not RESOURCE=AMOUNT");
}

// The damage per second of a unit whose weapons are `sections`.
TableRow rowOf(const std::string& sections) {
  testing::ModFixture fixture;
  fixture.write("u.ini", "[core]\nname: u\n" + sections);
  Mod mod = fixture.scan();
  auto table = unitTable(mod);
  EXPECT_EQ(table.rows.size(), 1u);
  TableRow row = table.rows.at(0);
  row.file = nullptr;  // the mod ends here
  return row;
}

TEST(TableFormulas, DamagePerSecondSumsTheTurretsThatFire) {
  struct Case {
    const char* what;
    std::string sections;
    std::optional<double> dps;
    std::string why;
  } cases[] = {
      {"direct and area damage by the attack's delay in ticks",
       "[attack]\nshootDelay: 30\n[turret_a]\nprojectile: p\n[projectile_p]\ndirectDamage: 20\nareaDamage: 10\n", 60,
       ""},
      {"a turret's own delay, in seconds, over the attack's",
       "[attack]\nshootDelay: 30\n[turret_a]\nprojectile: p\ndelay: 2s\n[projectile_p]\ndirectDamage: 50\n", 25, ""},
      {"the multiplier lengthens every reload",
       "[attack]\nshootDelay: 60\nshootDelayMultiplier: 0.5\n[turret_a]\nprojectile: p\n[projectile_p]\ndirectDamage: "
       "10\n",
       20, ""},
      {"two turrets, one copying the other; one that cannot shoot and one with no projectile add nothing",
       "[attack]\nshootDelay: 60\n[turret_a]\nprojectile: p\n[turret_b]\ncopyFrom: a\n[turret_c]\nprojectile: p\n"
       "canShoot: false\n[turret_d]\nx: 1\n[projectile_p]\ndirectDamage: 7\n",
       14, ""},
      {"no reload time", "[turret_a]\nprojectile: p\n[projectile_p]\ndirectDamage: 7\n", std::nullopt,
       "no reload time: neither [turret_a] delay nor [attack] shootDelay is set"},
      {"a reload of 0", "[attack]\nshootDelay: 0\n[turret_a]\nprojectile: p\n[projectile_p]\ndirectDamage: 7\n",
       std::nullopt, "[attack] shootDelay is 0: no reload to divide by"},
      {"damage that is an expression",
       "[attack]\nshootDelay: 5\n[turret_a]\nprojectile: p\n[projectile_p]\ndirectDamage: ${core.price}\n",
       std::nullopt, "directDamage of [projectile_p] is not a number: ${core.price}"},
      {"no weapon", "[attack]\nshootDelay: 5\n", std::nullopt, "no turret fires a projectile"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TableRow row = rowOf(c.sections);
    ASSERT_EQ(row.dps.number.has_value(), c.dps.has_value()) << row.dps.why;
    if (c.dps) {
      EXPECT_DOUBLE_EQ(*row.dps.number, *c.dps);
    }
    EXPECT_EQ(row.dps.why, c.why);
  }
}

// A unit whose copied file is missing lacks what that file would give: its
// cells say so, not only that the key is missing.
TEST(TableFormulas, AValueTheUnitLacksNamesTheCopiedFileThatIsMissing) {
  testing::ModFixture fixture;
  fixture.write("u.ini", "[core]\nname: u\ncopyFrom: gone.ini\nmaxHp: 5\n");
  Mod mod = fixture.scan();
  auto table = unitTable(mod);
  ASSERT_EQ(table.rows.size(), 1u);
  const TableRow& row = table.rows[0];
  EXPECT_EQ(row.maxHp.text, "5");
  EXPECT_EQ(row.price.why, "no price in [core] (the copied file gone.ini is missing)");
  EXPECT_EQ(row.dps.why, "no turret fires a projectile (the copied file gone.ini is missing)");
}

}  // namespace
}  // namespace unitpack::model
