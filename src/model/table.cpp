/*
 * Builds a table with one row for each file loaded as a unit, and gives it out as cell text or as
 * JSON. Each unit is merged first, so a cell can come from a file the unit copies, and it records
 * that file and line. What cannot be worked out is never guessed: the helpers return a reason in
 * place of a value, and the cell carries it to the output. Rows are filled in a first pass; build
 * links are joined in a second one, because they need the names of all the rows.
 */
#include "model/table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

#include "host/text.h"
#include "model/merged_view.h"
#include "model/references.h"

namespace unitpack::model {

namespace {

// Used both ways: `ticksOf` multiplies seconds by it, `turretFire` divides ticks by it.
constexpr double kTicksPerSecond = 60;

// The whole trimmed text must be a number, so `12px` gives nullopt. `from_chars` does not take a
// leading `+`, so one is removed first; it does read `inf` and `nan`, which the finite test turns
// away.
std::optional<double> numberOf(std::string_view text) {
  text = trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || p != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string shown(double v) {
  if (std::fabs(v - std::round(v)) < 1e-9 && std::fabs(v) < 1e15) return std::to_string(std::llround(v));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

// `number` keeps the full value while `text` is rounded for display. `from` is null for a figure
// worked out from several keys, which has no single line to point at.
TableCell valueCell(double v, const MergedKey* from) {
  TableCell c;
  c.number = v;
  c.text = shown(v);
  if (from) {
    c.from = from->file;
    c.line = from->origin().line;
  }
  return c;
}

TableCell whyCell(std::string why) {
  TableCell c;
  c.why = std::move(why);
  return c;
}

// Why a value the unit lacks may be written elsewhere: a copied file that is
// missing gives nothing, so the cell names it (the check reports it too).
std::string missingCopies(const MergedUnit& u) {
  // A file can be missing for several sections, so each name is listed once, in the order first
  // met. With nothing missing the result is empty, and callers append it without a test.
  std::vector<std::string> names;
  for (const auto& p : u.problems) {
    if (p.kind != ResolveProblem::Kind::MissingFile) continue;
    if (std::find(names.begin(), names.end(), p.target) == names.end()) names.push_back(p.target);
  }
  if (names.empty()) return "";
  std::string list = names[0];
  for (size_t i = 1; i < names.size(); ++i) list += ", " + names[i];
  return names.size() == 1 ? " (the copied file " + list + " is missing)"
                           : " (the copied files " + list + " are missing)";
}

std::string missing(const MergedUnit& u, std::string_view section, std::string_view key) {
  std::string why = "no " + std::string(key) + " in [" + std::string(section) + "]";
  if (u.inheritsFromGame) why += " (it may come from the game's own file the unit copies)";
  return why + missingCopies(u);
}

// A key's value: its text, or a number when `numeric`.
TableCell keyCell(const MergedUnit& u, std::string_view section, std::string_view key, bool numeric) {
  // A numeric cell's text is written anew by `shown`, so `+5.0` reads `5`; any other cell keeps
  // the merged value's text.
  const MergedKey* k = u.find(section, key);
  if (!k) return whyCell(missing(u, section, key));
  if (numeric) {
    auto n = numberOf(k->value);
    if (!n) return whyCell(std::string(key) + " is not a number: " + std::string(k->value));
    return valueCell(*n, k);
  }
  TableCell c;
  c.text = std::string(k->value);
  c.from = k->file;
  c.line = k->origin().line;
  return c;
}

// A turret's key, also through the turrets it copies ([turret_b] copyFrom: a).
const MergedKey* turretKey(const MergedUnit& u, std::string_view turret, std::string_view key) {
  std::string name(turret);
  // The nearest turret that has the key wins. The limit of 16 steps ends a circle, such as `a`
  // copying `b` and `b` copying `a`, which then counts as not having the key.
  for (int depth = 0; depth < 16; ++depth) {
    if (const MergedKey* k = u.find(name, key)) return k;
    const MergedKey* from = u.find(name, "copyFrom");
    if (!from) return nullptr;
    name = "turret_" + std::string(trim(from->value));
  }
  return nullptr;
}

// Only the word itself counts, in any letter case; `0` or an empty value does not stop a turret
// from shooting.
bool isFalse(std::string_view v) { return host::asciiLower(trim(v)) == "false"; }

// One turret's damage per second; nullopt when it fires nothing.
std::optional<Worked> turretFire(const MergedUnit& u, const MergedSection& turret, TurretFire& fire) {
  // There are three outcomes: nullopt for a turret to pass over, a `Worked` without a value when
  // it fires but its rate cannot be worked out, and one with a value, for which `fire` is filled
  // in completely.
  const MergedKey* projectile = turretKey(u, turret.name, "projectile");
  if (!projectile || trim(projectile->value).empty()) return std::nullopt;
  if (const MergedKey* can = turretKey(u, turret.name, "canShoot"); can && isFalse(can->value)) return std::nullopt;
  // Cuts the seven characters of `turret_`; `dpsCell` passes only sections that begin with them.
  fire.turret = std::string(turret.name.substr(7));
  fire.projectile = std::string(trim(projectile->value));
  std::string section = "projectile_" + fire.projectile;
  if (!u.find(section)) {
    return Worked{std::nullopt, "[" + std::string(turret.name) + "] fires " + fire.projectile +
                                    ", but the unit has no [" + section + "]"};
  }
  // Both damages are added up. One that the projectile lacks adds nothing, but one that is no
  // number makes the turret's rate unknown.
  for (const char* key : {"directDamage", "areaDamage"}) {
    const MergedKey* k = u.find(section, key);
    if (!k) continue;
    auto n = numberOf(k->value);
    if (!n) {
      return Worked{std::nullopt, std::string(key) + " of [" + section + "] is not a number: " + std::string(k->value)};
    }
    fire.damage += *n;
  }
  // The turret's own delay, copied ones included, goes before the unit-wide one. `delayName`
  // follows the choice, so a message names the key that was read.
  const MergedKey* delay = turretKey(u, turret.name, "delay");
  std::string delayName = "[" + std::string(turret.name) + "] delay";
  if (!delay) {
    delay = u.find("attack", "shootDelay");
    delayName = "[attack] shootDelay";
  }
  if (!delay) {
    return Worked{std::nullopt,
                  "no reload time: neither [" + std::string(turret.name) + "] delay nor [attack] shootDelay is set" +
                      (u.inheritsFromGame ? " (it may come from the game's own file)" : "") + missingCopies(u)};
  }
  Worked ticks = ticksOf(delay->value);
  if (!ticks.value) return Worked{std::nullopt, delayName + " " + ticks.why};
  double multiplier = 1;
  if (const MergedKey* m = u.find("attack", "shootDelayMultiplier")) {
    auto n = numberOf(m->value);
    if (!n) return Worked{std::nullopt, "shootDelayMultiplier is not a number: " + std::string(m->value)};
    multiplier = *n;
  }
  // With 40 damage, a delay of `2s` and a multiplier of 0.5, the reload is 120 * 0.5 = 60 ticks,
  // or 1 second, which gives 40 damage per second.
  double reload = *ticks.value * multiplier;
  // A multiplier of zero ends here too, before the division.
  if (reload <= 0)
    return Worked{std::nullopt, delayName + " is " + std::string(trim(delay->value)) + ": no reload to divide by"};
  fire.reloadSeconds = reload / kTicksPerSecond;
  fire.perSecond = fire.damage / fire.reloadSeconds;
  return Worked{fire.perSecond, {}};
}

// `fires` must come in empty, since an empty list at the end means that no turret fires.
TableCell dpsCell(const MergedUnit& u, std::vector<TurretFire>& fires) {
  double total = 0;
  for (const auto& s : u.sections) {
    if (s.name.rfind("turret_", 0) != 0) continue;
    TurretFire fire;
    auto worked = turretFire(u, s, fire);
    if (!worked) continue;
    if (!worked->value) {
      // One turret that cannot be worked out makes the total unknown, as a sum of the others would
      // be too low. The list is cleared so that no partial figures go with the reason.
      fires.clear();
      return whyCell(worked->why);
    }
    total += *worked->value;
    fires.push_back(fire);
  }
  if (fires.empty()) {
    return whyCell(std::string("no turret fires a projectile") +
                   (u.inheritsFromGame ? " (its turrets may come from the game's own file)" : "") + missingCopies(u));
  }
  return valueCell(total, nullptr);
}

// The unit names of a build list ("tank, builder"), as written.
void addNames(std::vector<std::string>& to, std::string_view list) {
  for (const auto& item : splitItems(list)) {
    // Names are compared exactly, so `Tank` and `tank` both stay here; letter case is set aside
    // only when `unitTable` looks them up.
    std::string name(item.text);
    if (std::find(to.begin(), to.end(), name) == to.end()) to.push_back(name);
  }
}

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool endsWith(std::string_view s, std::string_view p) {
  // The size test comes first because the subtraction would wrap round for a text shorter than the
  // ending.
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

// What a unit's own links say: the units it builds, the units it says build it.
void buildLinks(const MergedUnit& u, std::vector<std::string>& builds, std::vector<std::string>& builtFrom) {
  // Links are read from three places: `name` in a [canBuild_...] section, and the [core] keys
  // canBuild_..._name and builtFrom_..._name. Each may hold a list.
  for (const auto& s : u.sections) {
    if (startsWith(s.name, "canBuild_")) {
      if (const MergedKey* k = s.find("name")) addNames(builds, k->value);
    } else if (s.name == "core") {
      for (const auto& k : s.keys) {
        if (startsWith(k.key, "canBuild_") && endsWith(k.key, "_name")) addNames(builds, k.value);
        if (startsWith(k.key, "builtFrom_") && endsWith(k.key, "_name")) addNames(builtFrom, k.value);
      }
    }
  }
}

}  // namespace

// `2s` gives 120 and a bare `90` gives 90. The reason is the tail of a sentence: the caller puts
// the key's name before it.
Worked ticksOf(std::string_view written) {
  std::string_view t = trim(written);
  bool seconds = !t.empty() && (t.back() == 's' || t.back() == 'S');
  if (seconds) t.remove_suffix(1);
  auto n = numberOf(t);
  if (!n) return {std::nullopt, "is not a time: " + std::string(trim(written))};
  return {seconds ? *n * kTicksPerSecond : *n, {}};
}

// A bare number here is not a time, as it is in `ticksOf`, but the share of the unit built each
// tick, so the time is its reciprocal: 0.002 gives 1 / (0.002 * 60), about 8.33 seconds. A value
// ending in `s` is already in seconds.
Worked buildSecondsOf(std::string_view written) {
  std::string_view t = trim(written);
  if (!t.empty() && (t.back() == 's' || t.back() == 'S')) {
    auto n = numberOf(t.substr(0, t.size() - 1));
    if (!n) return {std::nullopt, "buildSpeed is not a time: " + std::string(t)};
    return {*n, {}};
  }
  auto rate = numberOf(t);
  if (!rate) return {std::nullopt, "buildSpeed is not a number: " + std::string(t)};
  // Zero would divide by zero below, and a negative rate would give a negative time.
  if (*rate <= 0) return {std::nullopt, "buildSpeed " + std::string(t) + " is no rate: the unit is never built"};
  return {1 / (*rate * kTicksPerSecond), {}};
}

// `why` is set only when the result is nullopt. One item that cannot be read refuses the whole
// price, so a price never shows in part.
std::optional<std::map<std::string, double>> priceOf(std::string_view written, std::string& why) {
  std::map<std::string, double> out;
  if (auto plain = numberOf(written)) {
    out["credits"] = *plain;
    return out;
  }
  for (const auto& item : splitItems(written)) {
    auto eq = item.text.find('=');
    if (eq == std::string_view::npos) {
      // A plain number among the items is credits, as alone
      // ("11000, experiment=500"; real mods write it so).
      if (auto credits = numberOf(item.text)) {
        // Amounts for the same resource add up: `100, credits=50` is 150 credits.
        out["credits"] += *credits;
        continue;
      }
    }
    // An item without `=` that reaches this line is no number either, so it gets no amount and is
    // refused below.
    auto amount = eq == std::string_view::npos ? std::nullopt : numberOf(item.text.substr(eq + 1));
    std::string name(trim(item.text.substr(0, eq == std::string_view::npos ? item.text.size() : eq)));
    if (!amount || name.empty()) {
      why = "price item " + std::string(item.text) + " is not RESOURCE=AMOUNT";
      return std::nullopt;
    }
    out[name] += *amount;
  }
  if (out.empty()) {
    why = "the price is empty";
    return std::nullopt;
  }
  return out;
}

UnitTable unitTable(const Mod& mod) {
  UnitTable table;
  // Runs beside `table.rows`: both grow by one for each unit, and skipped files add to neither, so
  // one index serves both in the second pass.
  std::vector<std::vector<std::string>> builtFrom;
  for (const ModFile* f : mod.files()) {
    if (!f->loadedAsUnit()) continue;
    // The merged unit lasts for one turn of the loop, so the cells copy its texts. The file
    // pointers in the rows lead into `mod`, which must outlive the table.
    MergedUnit u = merge(mod, *f);
    TableRow row;
    row.file = f;
    row.inheritsFromGame = u.inheritsFromGame;
    row.name = keyCell(u, "core", "name", false);
    row.displayName = keyCell(u, "core", "displayText", false);
    row.techLevel = keyCell(u, "core", "techLevel", true);
    row.maxHp = keyCell(u, "core", "maxHp", true);
    row.armour = keyCell(u, "core", "armour", true);
    row.speed = keyCell(u, "movement", "moveSpeed", true);
    row.range = keyCell(u, "attack", "maxAttackRange", true);
    row.price = keyCell(u, "core", "price", false);
    if (row.price.known()) {
      std::string why;
      if (auto p = priceOf(row.price.text, why)) {
        row.prices = std::move(*p);
        for (const auto& [resource, amount] : row.prices) {
          if (std::find(table.resources.begin(), table.resources.end(), resource) == table.resources.end()) {
            table.resources.push_back(resource);
          }
        }
      } else {
        // Replaces the written text, so a price that cannot be read counts as unknown from here on
        // and has no resources.
        row.price = whyCell(why);
      }
    }
    if (const MergedKey* k = u.find("core", "buildSpeed")) {
      Worked w = buildSecondsOf(k->value);
      row.buildSeconds = w.value ? valueCell(*w.value, k) : whyCell(w.why);
    } else {
      row.buildSeconds = whyCell(missing(u, "core", "buildSpeed"));
    }
    row.dps = dpsCell(u, row.fire);
    builtFrom.emplace_back();
    buildLinks(u, row.builds, builtFrom.back());
    table.rows.push_back(std::move(row));
  }
  // Credits first, then the others by name.
  std::sort(table.resources.begin(), table.resources.end(), [](const std::string& a, const std::string& b) {
    // False sorts before true, so `gold`, `credits`, `ammo` become `credits`, `ammo`, `gold`.
    return std::make_pair(a != "credits", a) < std::make_pair(b != "credits", b);
  });
  // Each link read both ways: a unit's canBuild gives the other's builtBy, its builtFrom the other's builds.
  std::map<std::string, std::vector<size_t>> named;  // letter case aside, as the game finds units
  for (size_t i = 0; i < table.rows.size(); ++i) {
    // Several units may share a name; a link to it then reaches all of them. A unit without a
    // known name cannot be found by others.
    if (table.rows[i].name.known()) named[host::asciiLower(table.rows[i].name.text)].push_back(i);
  }
  auto add = [](std::vector<std::string>& list, const std::string& n) {
    if (std::find(list.begin(), list.end(), n) == list.end()) list.push_back(n);
  };
  // A copy of the links as written: the loop below adds to the rows' own lists, and an added link
  // must not be read back as a written one.
  std::vector<std::vector<std::string>> builds(table.rows.size());
  for (size_t i = 0; i < table.rows.size(); ++i) builds[i] = table.rows[i].builds;
  for (size_t j = 0; j < table.rows.size(); ++j) {
    const TableRow& other = table.rows[j];
    // Without a name there is nothing to put in the other units' lists, so this unit's links are
    // not passed on; the builds it wrote stay in its row.
    if (!other.name.known()) continue;
    for (const auto& n : builds[j]) {
      if (auto it = named.find(host::asciiLower(n)); it != named.end()) {
        // If `factory` builds `Tank`, the row named `tank` gets `factory` in its `builtBy`.
        for (size_t i : it->second) add(table.rows[i].builtBy, other.name.text);
      }
    }
    for (const auto& n : builtFrom[j]) {
      // Kept as written even when no row has that name, so a builder outside the table still
      // shows.
      add(table.rows[j].builtBy, n);
      if (auto it = named.find(host::asciiLower(n)); it != named.end()) {
        for (size_t i : it->second) add(table.rows[i].builds, other.name.text);
      }
    }
  }
  return table;
}

}  // namespace unitpack::model

namespace unitpack::model {

namespace {

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// An unknown cell gives a null value and its reason. A number goes out in full, not rounded as in
// the cell's text.
nlohmann::json cellJson(const Mod& mod, const TableCell& c) {
  nlohmann::json j;
  if (!c.known()) {
    j["value"] = nullptr;
    j["why"] = c.why;
  } else if (c.number) {
    j["value"] = *c.number;
  } else {
    j["value"] = c.text;
  }
  // Lines are counted from 0 inside and from 1 in the output.
  if (c.from) j["from"] = displayPath(mod, c.from->path()) + ":" + std::to_string(c.line + 1);
  return j;
}

}  // namespace

// Any `price_` id gives the whole price cell, not one resource's amount. The file and link columns
// have no cell and give nullptr, as an unknown id does, so callers deal with them first.
const TableCell* tableCell(const TableRow& r, const std::string& id) {
  if (id == "name") return &r.name;
  if (id == "display_name") return &r.displayName;
  if (id == "tech_level") return &r.techLevel;
  if (id == "build_seconds") return &r.buildSeconds;
  if (id == "max_hp") return &r.maxHp;
  if (id == "armour") return &r.armour;
  if (id == "speed") return &r.speed;
  if (id == "range") return &r.range;
  if (id == "dps") return &r.dps;
  if (id.rfind("price_", 0) == 0) return &r.price;
  return nullptr;
}

// The ids are matched as plain strings in `tableCell` and `cellText`, and `tableJson` lists its
// cells by the same ids; a new column has to be added in each place that should show it.
std::vector<TableColumn> tableColumns(const UnitTable& table) {
  std::vector<TableColumn> cols = {{"name", "name"},
                                   {"display_name", "displayText"},
                                   {"file", "file"},
                                   {"tech_level", "techLevel"}};
  for (const auto& r : table.resources) cols.push_back({"price_" + r, "price " + r});
  std::vector<TableColumn> rest = {{"build_seconds", "build time (s)"},
                                   {"max_hp", "maxHp"},
                                   {"armour", "armour"},
                                   {"speed", "moveSpeed"},
                                   {"range", "maxAttackRange"},
                                   {"dps", "damage per second"},
                                   {"builds", "builds"},
                                   {"built_by", "built by"}};
  cols.insert(cols.end(), rest.begin(), rest.end());
  return cols;
}

std::string cellText(const UnitTable&, const TableRow& row, const std::string& column, const Mod& mod) {
  if (column == "file") return displayPath(mod, row.file->path());
  if (column == "builds") return joined(row.builds);
  if (column == "built_by") return joined(row.builtBy);
  // Must come before `tableCell`, which would answer with the full price text.
  if (column.rfind("price_", 0) == 0) {  // one resource of the price
    if (!row.price.known()) return "n/a: " + row.price.why;
    auto it = row.prices.find(column.substr(6));
    // Empty means that the price is known but does not ask for this resource, unlike `n/a`, where
    // the price itself is unknown.
    return it == row.prices.end() ? std::string() : shown(it->second);
  }
  const TableCell* c = tableCell(row, column);
  if (!c) return {};
  return c->known() ? c->text : "n/a: " + c->why;
}

nlohmann::json tableJson(const Mod& mod, const UnitTable& table) {
  nlohmann::json j;
  j["root"] = mod.root().string();
  j["resources"] = table.resources;
  j["columns"] = nlohmann::json::array();
  for (const auto& c : tableColumns(table)) j["columns"].push_back({{"id", c.id}, {"title", c.title}});
  j["units"] = nlohmann::json::array();
  for (const auto& r : table.rows) {
    nlohmann::json u;
    u["file"] = displayPath(mod, r.file->path());
    for (const char* id :
         {"name", "display_name", "tech_level", "build_seconds", "max_hp", "armour", "speed", "range", "dps"}) {
      // The result is dereferenced without a test, so each id in the list above must be one that
      // `tableCell` knows.
      u[id] = cellJson(mod, *tableCell(r, id));
    }
    // A known price is an object of resource and amount, so 11000 credits and 500 experiment give
    // two members; an unknown one has the null value and reason of any other cell.
    if (r.price.known()) {
      u["price"] = nlohmann::json::object();
      for (const auto& [resource, amount] : r.prices) u["price"][resource] = amount;
    } else {
      u["price"] = cellJson(mod, r.price);
    }
    if (r.price.from) u["price_from"] = displayPath(mod, r.price.from->path()) + ":" + std::to_string(r.price.line + 1);
    u["fire"] = nlohmann::json::array();
    // Empty when the damage per second is unknown, since `dpsCell` then leaves no entries.
    for (const auto& f : r.fire) {
      u["fire"].push_back({{"turret", f.turret},
                           {"projectile", f.projectile},
                           {"damage", f.damage},
                           {"reload_seconds", f.reloadSeconds},
                           {"per_second", f.perSecond}});
    }
    u["builds"] = r.builds;
    u["built_by"] = r.builtBy;
    u["inherits_from_game"] = r.inheritsFromGame;
    j["units"].push_back(std::move(u));
  }
  return j;
}

}  // namespace unitpack::model
