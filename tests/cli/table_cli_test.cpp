// unitpack table on the fixture mod tests/fixtures/armoury, every value worked
// out by hand: the tanks inherit price, build time, maxHp, their weapons and
// the range from base_tank.ini, armour and techLevel from all-units.template,
// and heavy's shell from weapons.template; a value that cannot be had says why.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "support/run_cli.h"
#include "support/scratch_dir.h"

namespace unitpack::cli {
namespace {

const std::string kMod = std::string(UNITPACK_SOURCE_DIR) + "/tests/fixtures/armoury";

TEST(TableCli, CsvHoldsTheValuesTheGameLoads) {
  auto r = testing::runCli({"table", kMod});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string game = " (it may come from the game's own file the unit copies)";
  EXPECT_EQ(
      r.out,
      "name,displayText,file,techLevel,price credits,price gold,build time (s),maxHp,armour,moveSpeed,"
      "maxAttackRange,damage per second,builds,built by\n"
      // canBuild both ways: scout says it is built from the factory.
      "factory,Factory,units/factory.ini,1,1000,,0,3000,2,n/a: no moveSpeed in [movement],"
      "n/a: no maxAttackRange in [attack],n/a: no turret fires a projectile,\"tank, heavyTank, heavyTnak, scout\",\n"
      // (40 + 10) × 60 / (60 × 2) on each of two turrets, the second copying the first.
      "heavyTank,Heavy tank,units/heavy.ini,2,800,20,25,400,2,1.2,180,50,,factory\n"
      "scout,n/a: no displayText in [core]" +
          game +
          ",units/scout.ini,1,120,,n/a: buildSpeed is not a number: quick,"
          "n/a: no maxHp in [core]" +
          game + ",2,n/a: no moveSpeed in [movement]" + game + ",n/a: no maxAttackRange in [attack]" + game +
          ",\"n/a: [turret_gun] fires dart, but the unit has no [projectile_dart]\",,factory\n"
          // 1 / (60 × 0.001) s to build; (20 + 10) × 60 / 30 a second.
          "tank,Tank,units/tank.ini,1,300,,16.67,500,2,1.2,180,60,,factory\n");
}

TEST(TableCli, JsonSaysWhereEachValueComesFrom) {
  auto r = testing::runCli({"table", kMod, "--format", "json"});
  ASSERT_EQ(r.code, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j["units"].size(), 4u);
  const auto& tank = j["units"][3];
  EXPECT_EQ(tank["name"]["value"], "tank");
  EXPECT_EQ(tank["max_hp"], nlohmann::json({{"value", 500}, {"from", "units/tank.ini:6"}}));
  EXPECT_EQ(tank["armour"]["from"], "units/all-units.template:3");
  EXPECT_EQ(tank["price"], nlohmann::json({{"credits", 300}}));
  EXPECT_EQ(tank["price_from"], "units/base_tank.ini:5");
  EXPECT_EQ(tank["fire"], nlohmann::json::parse(R"([{"turret":"main","projectile":"shell","damage":30,)"
                                                R"("reload_seconds":0.5,"per_second":60}])"));
  const auto& heavy = j["units"][1];
  EXPECT_EQ(heavy["price"], nlohmann::json({{"credits", 800}, {"gold", 20}}));
  EXPECT_EQ(heavy["dps"]["value"], 50);
  EXPECT_EQ(heavy["fire"].size(), 2u);
  EXPECT_EQ(j["units"][2]["build_seconds"],
            nlohmann::json({{"value", nullptr}, {"why", "buildSpeed is not a number: quick"}}));
  EXPECT_EQ(j["resources"], nlohmann::json({"credits", "gold"}));
}

TEST(TableCli, MarkdownAndHtmlShowTheSameCells) {
  auto md = testing::runCli({"table", kMod, "--format", "md"});
  ASSERT_EQ(md.code, 0) << md.err;
  EXPECT_NE(md.out.find(
                "| tank | Tank | units/tank.ini | 1 | 300 |  | 16.67 | 500 | 2 | 1.2 | 180 | 60 |  | factory |\n"),
            std::string::npos)
      << md.out;
  auto html = testing::runCli({"table", kMod, "--format", "html"});
  ASSERT_EQ(html.code, 0) << html.err;
  EXPECT_NE(html.out.find("<td class=\"inherited\" title=\"from units/base_tank.ini:6\">400</td>"), std::string::npos)
      << html.out;
  EXPECT_NE(html.out.find("<td class=\"why\">n/a: buildSpeed is not a number: quick</td>"), std::string::npos);
}

// A file that cannot be read is left out of the sheet and the graph, and
// said so with its place: a unit missing from them does not go unnoticed.
TEST(TableCli, AFileThatCannotBeReadIsLeftOutWithAWarning) {
  testing::ScratchDir dir("unitpack-table");
  std::ofstream(dir.path() / "bad.ini", std::ios::binary) << "[core]\nname: \xff\n";
  std::ofstream(dir.path() / "good.ini", std::ios::binary) << "[core]\nname: good\nmaxHp: 5\n";
  const std::string bad = (dir.path() / "bad.ini").string();
  for (const std::string command : {"table", "graph"}) {
    auto r = testing::runCli({command, dir.path().string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "unitpack: warning: " + bad +
                         ":2:7: the unit file is not UTF-8 text (save it as UTF-8); left out of the " + command + "\n");
    EXPECT_NE(r.out.find("good"), std::string::npos) << r.out;
  }
  EXPECT_EQ(testing::runCli({"table", dir.path().string()}).out.find("bad.ini"), std::string::npos);
}

TEST(TableCli, BadInputIsRefusedWithExit2) {
  auto format = testing::runCli({"table", kMod, "--format", "xml"});
  EXPECT_EQ(format.code, 2);
  EXPECT_NE(format.err.find("--format takes csv, json, md or html, not xml"), std::string::npos) << format.err;
  auto folder = testing::runCli({"table", kMod + "/units/tank.ini"});
  EXPECT_EQ(folder.code, 2);
  EXPECT_NE(folder.err.find("tank.ini: not a folder"), std::string::npos) << folder.err;
}

}  // namespace
}  // namespace unitpack::cli
