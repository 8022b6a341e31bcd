// The stat sheet of a mod: one row per unit the game loads, each value read
// from the merged unit (merge.h), so that what a unit inherits through
// copyFrom, its templates and all-units.template is in its row.
//
// The values worked out (docs/model.md, "The stat sheet", gives the formulas):
// - price per resource: [core] price, a plain number being credits;
// - build time in seconds: [core] buildSpeed, "Ns" in seconds, a plain rate
//   r (the share of the unit built each tick, 60 ticks a second) as 1 / (60 r);
// - damage per second: the sum over the turrets that fire a projectile of
//   (directDamage + areaDamage) × 60 / reload, the reload in ticks being the
//   turret's delay, else [attack] shootDelay ("Ns": N × 60 ticks), times
//   [attack] shootDelayMultiplier;
// - what it builds and what builds it: [canBuild_*] name, the old
//   [core] canBuild_N_name, and builtFrom_N_name, each link read both ways.
// A value that cannot be worked out carries why, in English.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "model/merge.h"
#include "model/mod.h"

namespace unitpack::model {

// One cell of the sheet: a value, or why there is none.
struct TableCell {
  std::string text;               // the value as shown ("" when `why` is set)
  std::optional<double> number;   // the value, when it is a number
  std::string why;                // why no value could be worked out
  const ModFile* from = nullptr;  // where the key it is read from is written (nullptr: worked out from several)
  int line = 0;                   // 0-based
  bool known() const { return why.empty(); }
};

// One turret's part of the damage per second.
struct TurretFire {
  std::string turret, projectile;  // section names without their prefixes
  double damage = 0;               // directDamage + areaDamage of one shot
  double reloadSeconds = 0;
  double perSecond = 0;
};

struct TableRow {
  const ModFile* file = nullptr;
  TableCell name, displayName, techLevel;
  TableCell price;                       // the whole price as written, or why there is none
  std::map<std::string, double> prices;  // resource → amount (credits for a plain number)
  TableCell buildSeconds, maxHp, armour, speed, range, dps;
  std::vector<TurretFire> fire;              // the turrets that make up dps
  std::vector<std::string> builds, builtBy;  // unit names, in the order met
  bool inheritsFromGame = false;
};

struct UnitTable {
  std::vector<std::string> resources;  // every resource of a price, credits first, then in the order met
  std::vector<TableRow> rows;          // in path order
};

UnitTable unitTable(const Mod& mod);

// The columns of the sheet, in order, as the text forms and the JSON name them.
struct TableColumn {
  std::string id, title;  // "max_hp", "maxHp"
};
std::vector<TableColumn> tableColumns(const UnitTable& table);
// The cell a column shows (a price column: the whole price), nullptr for file, builds and built_by.
const TableCell* tableCell(const TableRow& row, const std::string& column);
// A row's cell of a column, as shown: the value, or "n/a: " and why.
std::string cellText(const UnitTable& table, const TableRow& row, const std::string& column, const Mod& mod);
// {"root", "resources", "columns": [{"id", "title"}], "units": [{"file", "name": cell, …, "price": {resource: amount}
//  or cell, "fire": [{"turret", "projectile", "damage", "reload_seconds", "per_second"}], "builds", "built_by"}]},
// a cell being {"value": number, text or null, "why": text, "from": "file:line"} (why and from only when set).
nlohmann::json tableJson(const Mod& mod, const UnitTable& table);

// The parts of the sheet's formulas, each a number or why not.
struct Worked {
  std::optional<double> value;
  std::string why;
};
// A time as the game reads it ("2s", "1.5s" or a plain number of ticks), in ticks.
Worked ticksOf(std::string_view written);
// [core] buildSpeed in seconds.
Worked buildSecondsOf(std::string_view written);
// A price: resource → amount; a plain number is credits.
std::optional<std::map<std::string, double>> priceOf(std::string_view written, std::string& why);

}  // namespace unitpack::model
