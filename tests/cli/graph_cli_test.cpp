// unitpack graph on the fixture mod tests/fixtures/armoury: its DOT, parsed
// back, holds exactly the expected edges (dangling ones marked), --unit keeps
// what concerns one unit, and the SVG that Graphviz draws holds every edge.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <sstream>
#include <tuple>

#include <fstream>

#include "support/run_cli.h"
#include "support/scratch_dir.h"

namespace unitpack::cli {
namespace {

const std::string kMod = std::string(UNITPACK_SOURCE_DIR) + "/tests/fixtures/armoury";

// from, to, kind, dangling
using Edge = std::tuple<std::string, std::string, std::string, bool>;

struct Parsed {
  std::set<Edge> edges;
  std::set<std::string> nodes, dangling;
};

// A quoted DOT string at `at` (escapes undone), moving `at` past it; nullopt when none starts there.
std::optional<std::string> quotedAt(const std::string& line, size_t& at) {
  if (at >= line.size() || line[at] != '"') return std::nullopt;
  std::string out;
  for (++at; at < line.size(); ++at) {
    if (line[at] == '\\' && at + 1 < line.size()) {
      out += line[++at];
    } else if (line[at] == '"') {
      ++at;
      return out;
    } else {
      out += line[at];
    }
  }
  return std::nullopt;
}

// The value of an attribute written name="value" in a statement's brackets.
std::string attribute(const std::string& attrs, const std::string& name) {
  size_t at = attrs.find(name + "=\"");
  if (at == std::string::npos || (at > 0 && attrs[at - 1] != ' ' && attrs[at - 1] != '[')) return {};
  at += name.size() + 1;
  return quotedAt(attrs, at).value_or("");
}

// Reads the statements of the DOT back: a node is `"ID" [attributes];`, an edge `"A" -> "B" [attributes];`.
Parsed parse(const std::string& dot) {
  Parsed p;
  std::istringstream in(dot);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "digraph mod {");
  while (std::getline(in, line)) {
    if (line.rfind("  \"", 0) != 0) continue;
    size_t at = 2;
    auto first = quotedAt(line, at);
    EXPECT_TRUE(first) << line;
    std::optional<std::string> second;
    if (line.compare(at, 4, " -> ") == 0) {
      at += 4;
      second = quotedAt(line, at);
      EXPECT_TRUE(second) << line;
    }
    EXPECT_EQ(line.compare(at, 2, " ["), 0) << line;
    EXPECT_EQ(line.substr(line.size() - 2), "];") << line;
    std::string attrs = line.substr(at + 2, line.size() - at - 4);
    bool dangling = attribute(attrs, "dangling") == "true";
    if (second) {
      std::string kind = attribute(attrs, "kind");
      EXPECT_FALSE(kind.empty()) << line;
      p.edges.emplace(*first, *second, kind, dangling);
    } else {
      p.nodes.insert(*first);
      if (dangling) p.dangling.insert(*first);
    }
  }
  return p;
}

TEST(GraphCli, DotHoldsEveryInheritanceAndReferenceEdge) {
  auto r = testing::runCli({"graph", kMod});
  ASSERT_EQ(r.code, 0) << r.err;
  Parsed p = parse(r.out);
  const std::string all = "file:units/all-units.template", base = "file:units/base_tank.ini";
  std::set<Edge> expected = {
      {base, all, "all-units.template", false},
      {base, "unit:basetank", "defines", false},
      {"file:units/broken.ini", all, "all-units.template", false},
      {"file:units/broken.ini", "file:units/nothere.ini", "copyFrom", true},
      {"file:units/broken.ini", "unit:broken", "defines", false},
      {"file:units/factory.ini", all, "all-units.template", false},
      {"file:units/factory.ini", "unit:factory", "defines", false},
      {"file:units/factory.ini", "unit:tank", "reference", false},
      {"file:units/factory.ini", "unit:heavytank", "reference", false},
      {"file:units/factory.ini", "unit:heavytnak", "reference", true},
      {"file:units/heavy.ini", all, "all-units.template", false},
      {"file:units/heavy.ini", base, "copyFrom", false},
      {"file:units/heavy.ini", "file:units/weapons.template", "template", false},
      {"file:units/heavy.ini", "unit:heavytank", "defines", false},
      {"file:units/scout.ini", all, "all-units.template", false},
      {"file:units/scout.ini", "file:CORE:units/scout.ini", "copyFrom", false},
      {"file:units/scout.ini", "unit:scout", "defines", false},
      {"file:units/scout.ini", "unit:factory", "reference", false},
      {"file:units/tank.ini", all, "all-units.template", false},
      {"file:units/tank.ini", base, "copyFrom", false},
      {"file:units/tank.ini", "unit:tank", "defines", false},
  };
  EXPECT_EQ(p.edges, expected);
  EXPECT_EQ(p.dangling, (std::set<std::string>{"file:units/nothere.ini", "unit:heavytnak"}));
  EXPECT_EQ(p.nodes.size(), 17u);
  // A reference's label says its key under its kind.
  EXPECT_NE(r.out.find(R"(label="reference\n[core] builtFrom_1_name")"), std::string::npos);
}

TEST(GraphCli, UnitKeepsItsFilesWhatTheyReadAndWhoNamesIt) {
  auto r = testing::runCli({"graph", kMod, "--unit", "TANK"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string all = "file:units/all-units.template", base = "file:units/base_tank.ini";
  EXPECT_EQ(parse(r.out).edges, (std::set<Edge>{
                                    {"file:units/tank.ini", all, "all-units.template", false},
                                    {"file:units/tank.ini", base, "copyFrom", false},
                                    {"file:units/tank.ini", "unit:tank", "defines", false},
                                    {base, all, "all-units.template", false},
                                    {base, "unit:basetank", "defines", false},
                                    {"file:units/factory.ini", "unit:tank", "reference", false},
                                }));
  // The base: what it reads, and every file that reads it.
  auto b = parse(testing::runCli({"graph", kMod, "--unit", "baseTank"}).out);
  EXPECT_TRUE(b.edges.count({"file:units/heavy.ini", base, "copyFrom", false}));
  EXPECT_TRUE(b.edges.count({"file:units/tank.ini", base, "copyFrom", false}));
  EXPECT_FALSE(b.nodes.count("file:units/factory.ini"));
}

TEST(GraphCli, SvgIsDrawnByGraphviz) {
  auto r = testing::runCli({"graph", kMod, "--format", "svg"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("<?xml", 0), 0u);
  ASSERT_NE(r.out.find("<svg"), std::string::npos);
  size_t edges = 0;
  for (size_t at = 0; (at = r.out.find("class=\"edge\"", at)) != std::string::npos; ++at) ++edges;
  EXPECT_EQ(edges, 21u);
  EXPECT_NE(r.out.find(">units/heavy.ini</text>"), std::string::npos);
}

// A unit is dangling only where the check finds it missing: the list of the
// game's units is not whole, so an English name far from the mod's may be one
// of the game's (drawn as the game's); a name the game cannot have, or one
// close to the mod's, is missing; a loose folder judges no name.
TEST(GraphCli, AUnitIsDanglingOnlyWhereTheModShowsItIsMissing) {
  testing::ScratchDir dir("unitpack-graph");
  auto write = [&](const std::string& name, const std::string& text) {
    std::filesystem::create_directories((dir.path() / name).parent_path());
    std::ofstream(dir.path() / name, std::ios::binary) << text;
  };
  const std::string builder =
      "[core]\nname: builder\ncanBuild_1_name: spyDrone\n[canBuild_2]\nname: builer\n"
      "[canBuild_3]\nname: \xE5\x9D\xA6\xE5\x85\x8B\n";  // 坦克
  write("whole/mod-info.txt", "[mod]\ntitle: t\n");
  write("whole/builder.ini", builder);
  write("loose/builder.ini", builder);
  Parsed whole = parse(testing::runCli({"graph", (dir.path() / "whole").string()}).out);
  EXPECT_EQ(whole.dangling, (std::set<std::string>{"unit:builer", "unit:\xE5\x9D\xA6\xE5\x85\x8B"}));
  EXPECT_TRUE(whole.nodes.count("unit:spydrone"));
  auto dot = testing::runCli({"graph", (dir.path() / "whole").string()}).out;
  EXPECT_NE(dot.find(R"("unit:spydrone" [kind="unit", label="spyDrone", shape=ellipse, game="true")"),
            std::string::npos)
      << dot;
  Parsed loose = parse(testing::runCli({"graph", (dir.path() / "loose").string()}).out);
  EXPECT_TRUE(loose.dangling.empty());
  EXPECT_EQ(loose.nodes.size(), 5u);
}

TEST(GraphCli, BadInputIsRefusedWithExit2) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"graph", kMod, "--format", "png"}, "--format takes dot or svg, not png"},
      {{"graph", kMod, "--unit", "ghost"}, "--unit ghost: no file of the mod defines a unit of that name"},
      {{"graph", kMod + "/units/tank.ini"}, "tank.ini: not a folder"},
  };
  for (const auto& c : cases) {
    auto r = testing::runCli(c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace unitpack::cli
