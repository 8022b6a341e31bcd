#include "model/key_info.h"

#include <re2/re2.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <unordered_map>

#include "model/game_names.h"
#include "package/package.h"
#include "package/vocabulary.h"

namespace unitpack::model {

namespace {

using package::KeyRow;
using package::NodeVocabulary;
using package::ValueKind;

// The package's edit labels, read as value types. Labels that say a value
// may be computed ("dynamic float") or that name something the model cannot
// check stay Text.
ValueType typeOfLabel(std::string_view label) {
  static const std::map<std::string_view, ValueType> kLabels = {
      {"bool", ValueType::Bool},
      {"boolean", ValueType::Bool},
      {"int", ValueType::Int},
      {"int/static integer", ValueType::Int},
      {"int static integer", ValueType::Int},
      {"float", ValueType::Float},
      {" float", ValueType::Float},
      {"time", ValueType::Time},
      {"time (seconds)", ValueType::Time},
      {"float/time", ValueType::Time},
      {"float / s", ValueType::Time},
      {"color", ValueType::Color},
      {"LogicBoolean", ValueType::Logic},
      {"logicBoolean", ValueType::Logic},
      {"logic boolean", ValueType::Logic},
      {"logic", ValueType::Logic},
      {"file (image)", ValueType::Image},
      {"file(image)", ValueType::Image},
      {"image", ValueType::Image},
      {"sound ref", ValueType::Sounds},
      {"sound(s)", ValueType::Sounds},
      {"file(s) (ini)", ValueType::Files},
      {"turret ref", ValueType::TurretRef},
      {"projectile ref", ValueType::ProjectileRef},
      {"effect ref", ValueType::EffectRefs},
      {"effect ref list", ValueType::EffectRefs},
      {"effect(s) ref", ValueType::EffectRefs},
      {"effect", ValueType::EffectRefs},
      {"effects", ValueType::EffectRefs},
      {"animation ref", ValueType::AnimationRef},
      {"action refs", ValueType::ActionRefs},
      {"actions", ValueType::ActionRefs},
      {"action", ValueType::ActionRefs},
      {"leg ref", ValueType::LegRef},
  };
  auto it = kLabels.find(label);
  return it == kLabels.end() ? ValueType::Text : it->second;
}

// A vocabulary key or record name as a pattern: # is a number, [time] and
// {time} a time, {LANG} a language code.
std::string patternOf(std::string_view written) {
  std::string out;
  for (size_t i = 0; i < written.size(); ++i) {
    std::string_view rest = written.substr(i);
    if (rest.substr(0, 8) == "mutatorX") {
      out += "mutator[0-9]+";
      i += 7;
    } else if (rest[0] == '#') {
      out += "[0-9]*";
    } else if (rest.substr(0, 6) == "[time]" || rest.substr(0, 6) == "{time}") {
      out += "[0-9]*\\.?[0-9]+s?";
      i += 5;
    } else if (rest.substr(0, 6) == "{type}") {
      out += "[A-Za-z]+";
      i += 5;
    } else if (rest.substr(0, 6) == "{LANG}") {
      out += "[A-Za-z_-]+";
      i += 5;
    } else {
      out += RE2::QuoteMeta(std::string(1, rest[0]));
    }
  }
  return out;
}

// The game's reference writes NAME and TYPE for a name, # for a number and
// {LANG} for a language code; "" when a key has none of them.
std::string patternOfGameKey(std::string_view key) {
  std::string out;
  bool any = false;
  for (size_t i = 0; i < key.size();) {
    std::string_view rest = key.substr(i);
    if (rest.substr(0, 4) == "NAME" || rest.substr(0, 4) == "TYPE") {
      // A TYPE is one word: animation_TYPE_end must not take animation_idle_scale_end.
      out += rest[0] == 'T' ? "[A-Za-z0-9]+" : "[A-Za-z0-9_]+";
      i += 4;
      any = true;
    } else if (rest[0] == '#') {
      out += "[0-9]+";
      ++i;
      any = true;
    } else if (rest.substr(0, 6) == "{LANG}") {
      out += "[A-Za-z]+(?:[-_][A-Za-z]+)?";
      i += 6;
      any = true;
    } else {
      out += RE2::QuoteMeta(std::string(1, rest[0]));
      ++i;
    }
  }
  return any ? out : std::string();
}

bool hasPlaceholder(std::string_view s) {
  return s.find('#') != std::string_view::npos || s.substr(0, 8) == "mutatorX" ||
         s.find("[time]") != std::string_view::npos || s.find("{time}") != std::string_view::npos ||
         s.find("{LANG}") != std::string_view::npos || s.find("{type}") != std::string_view::npos;
}

ValueType typeOfFacts(const package::KeyFacts& facts, std::string_view key) {
  using P = package::ValueType;
  switch (facts.type) {
    case P::Bool: return ValueType::Bool;
    case P::Int: return ValueType::Int;
    case P::Float: return ValueType::Float;
    case P::Time: return ValueType::Time;
    case P::Colour: return ValueType::Color;
    case P::Enum: return ValueType::Choice;
    case P::EnumList: return ValueType::Choices;
    case P::UnitRef:
    case P::UnitRefs: return ValueType::UnitRefs;
    case P::Logic: return ValueType::Logic;
    case P::LogicNumber: return ValueType::LogicNumber;
    case P::Price: return ValueType::Price;
    case P::Sound: return ValueType::Sounds;
    case P::File: return key == "copyFrom" ? ValueType::Files : ValueType::Image;
    case P::SectionRef:
    case P::SectionRefs:
      if (facts.section == "turret") return ValueType::TurretRef;
      if (facts.section == "projectile") return ValueType::ProjectileRef;
      if (facts.section == "effect") return ValueType::EffectRefs;
      if (facts.section == "animation") return ValueType::AnimationRef;
      if (facts.section == "action") return ValueType::ActionRefs;
      if (facts.section == "leg" || facts.section == "legorarm") return ValueType::LegRef;
      return ValueType::Text;
    default: return ValueType::Text;
  }
}

// The package's facts, where its rows carry them, over what the edit labels say.
void applyFacts(KeyInfo& info, const package::KeyFacts& facts) {
  if (facts.type != package::ValueType::Unknown) {
    // Facts that only say "text" never hide what the model knows more exactly
    // (the canBuild name, written "strings" in the facts, names units).
    ValueType type = typeOfFacts(facts, info.key);
    if (type != ValueType::Text || info.type == ValueType::Text) info.type = type;
    if (!facts.accepted.empty()) {
      info.accepted.clear();
      for (auto a : facts.accepted) info.accepted.emplace_back(a);
    }
  }
  if (!facts.since.empty()) info.since = std::string(facts.since);
  if (facts.status == package::KeyStatus::Old) info.oldForm = true;
  if (facts.status == package::KeyStatus::Unused) info.stillRead = false;
  if (!facts.replacedBy.empty()) info.replacement = std::string(facts.replacedBy);
}

struct PatternRow {
  std::unique_ptr<RE2> re;
  KeyInfo info;
};

// Exact keys hashed; look-ups by string_view without a copy.
struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct NodeKeys {
  std::unordered_map<std::string, KeyInfo, KeyHash, std::equal_to<>> exact;
  std::vector<PatternRow> patterns;
  std::vector<std::string> names;  // exact names, for suggestions
};

// What the model knows better than the labels and the facts: the keys that
// name units, a turret's copyFrom, the types that real unit files show the
// game reads otherwise, and which closed sets take a list.
void applyOwnKnowledge(KeyInfo& info) {
  if (isUnitReferenceKey(info.node, info.key)) info.type = ValueType::UnitRefs;
  if (info.node == "turret" && info.key == "copyFrom") info.type = ValueType::TurretRef;
  if (auto corrected = correctedType(info.node, info.key)) info.type = *corrected;
  if (const auto* closed = closedChoices(info.node, info.key)) {
    if (info.type == ValueType::Choice || info.type == ValueType::Choices) {
      info.type = closed->list ? ValueType::Choices : ValueType::Choice;
    }
  }
}

KeyInfo infoOf(const NodeVocabulary& v, const KeyRow& row) {
  KeyInfo info;
  info.node = std::string(v.name);
  info.key = std::string(row.key);
  info.type = typeOfLabel(row.edit);
  if (const auto* closed = closedChoices(v.name, row.key)) {
    info.type = closed->list ? ValueType::Choices : ValueType::Choice;
    for (const auto& value : row.value.values) info.accepted.emplace_back(value.value);
    for (const auto& value : closed->extra) info.accepted.emplace_back(value);
  }
  applyOwnKnowledge(info);
  return info;
}

void addRow(NodeKeys& keys, KeyInfo info, std::string_view written, bool regex) {
  if (regex || hasPlaceholder(written)) {
    auto re = std::make_unique<RE2>(regex ? std::string(written) : patternOf(written));
    if (re->ok()) keys.patterns.push_back({std::move(re), std::move(info)});
    return;
  }
  keys.names.emplace_back(written);
  keys.exact.emplace(std::string(written), std::move(info));
}

NodeKeys buildNode(const NodeVocabulary& v) {
  NodeKeys keys;
  for (const auto& row : v.rows) {
    KeyInfo info = infoOf(v, row);
    if (!row.facts.empty()) {
      applyFacts(info, row.facts);
      applyOwnKnowledge(info);
    }
    // A row documented by a regular expression (displayText_.*) is matched by it.
    if (!(row.regex && row.detailsKey() == row.key)) addRow(keys, info, row.key, false);
    if (row.detailsKey() != row.key || row.regex) addRow(keys, info, row.detailsKey(), row.regex);
  }
  for (const auto& extra : gameOnlyKeys(v.name)) {
    KeyInfo info;
    info.node = std::string(v.name);
    info.key = std::string(extra.key);
    info.type = extra.type;
    info.oldForm = extra.oldForm;
    info.stillRead = extra.stillRead;
    info.replacement = std::string(extra.replacement);
    addRow(keys, info, extra.key, false);
  }
  // The keys the game also reads that no row offers, from the package's data.
  for (const auto& also : v.alsoRead) {
    KeyInfo info;
    info.node = std::string(v.name);
    info.key = std::string(also.key);
    applyFacts(info, also.facts);
    applyOwnKnowledge(info);
    std::string pattern = also.pattern.empty() ? patternOfGameKey(also.key) : std::string(also.pattern);
    if (pattern.empty()) {
      addRow(keys, info, also.key, false);
    } else if (auto re = std::make_unique<RE2>(pattern, RE2::Quiet); re->ok()) {
      keys.patterns.push_back({std::move(re), std::move(info)});
    }
  }
  return keys;
}

const std::map<std::string, NodeKeys, std::less<>>& allNodes() {
  static const auto nodes = [] {
    std::map<std::string, NodeKeys, std::less<>> out;
    for (const auto* v : package::vocabulariesInLoadOrder()) out.emplace(std::string(v->name), buildNode(*v));
    return out;
  }();
  return nodes;
}

// A header pattern: a literal name ("core"), a literal prefix and any rest
// ("turret_.*"), or else a regular expression.
struct HeaderRule {
  std::string node;
  std::string literal;  // the name, or the prefix when `prefix`
  bool prefix = false;
  std::unique_ptr<RE2> re;  // neither of the above
};

bool isLiteral(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

const std::vector<HeaderRule>& headerRules() {
  static const auto rules = [] {
    std::vector<HeaderRule> out;
    for (const auto* v : package::vocabulariesInLoadOrder()) {
      for (const auto& h : v->headers) {
        HeaderRule r;
        r.node = std::string(v->name);
        std::string_view e = h.english;
        if (isLiteral(e)) {
          r.literal = std::string(e);
        } else if (e.size() > 2 && e.substr(e.size() - 2) == ".*" && isLiteral(e.substr(0, e.size() - 2))) {
          r.literal = std::string(e.substr(0, e.size() - 2));
          r.prefix = true;
        } else {
          r.re = std::make_unique<RE2>(std::string(e));
        }
        out.push_back(std::move(r));
      }
    }
    return out;
  }();
  return rules;
}

// Edit distance with transpositions; letters that differ only in case cost
// nothing here, as the caller adds a small cost for those.
size_t distance(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1])) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::optional<std::string> nodeOfSection(std::string_view section) {
  for (const auto& rule : headerRules()) {
    bool matches = rule.re       ? RE2::FullMatch(section, *rule.re)
                   : rule.prefix ? section.substr(0, rule.literal.size()) == rule.literal
                                 : section == rule.literal;
    if (matches) return rule.node;
  }
  return std::nullopt;
}

bool isFreeSection(std::string_view section) {
  return section.substr(0, 9) == "template_" || section.substr(0, 8) == "comment_";
}

// The model's own reading of the vocabulary (edit labels, value lists and the
// game-only table) with the package's facts on top, made once per node.
const KeyInfo* lookupKey(std::string_view node, std::string_view key) {
  const auto& nodes = allNodes();
  auto n = nodes.find(node);
  if (n == nodes.end()) return nullptr;
  if (auto it = n->second.exact.find(key); it != n->second.exact.end()) return &it->second;
  for (const auto& p : n->second.patterns) {
    if (RE2::FullMatch(key, *p.re)) return &p.info;
  }
  return nullptr;
}

std::vector<std::string> nearestNames(const std::vector<std::string_view>& names, std::string_view word, size_t most) {
  if (word.empty()) return {};
  // Close means: at most one edit in four letters (and at least one allowed).
  size_t limit = std::max<size_t>(1, word.size() / 4);
  std::vector<std::pair<size_t, std::string>> found;
  for (std::string_view name : names) {
    if (name.size() + limit < word.size() || word.size() + limit < name.size()) continue;
    size_t d = distance(word, name);
    if (d > limit) continue;
    found.emplace_back(d, std::string(name));
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (auto& f : found) {
    if (out.size() == most) break;
    out.push_back(std::move(f.second));
  }
  return out;
}

std::vector<std::string> nearestKeys(std::string_view node, std::string_view key, size_t most) {
  const auto& nodes = allNodes();
  auto n = nodes.find(node);
  if (n == nodes.end()) return {};
  return nearestNames(std::vector<std::string_view>(n->second.names.begin(), n->second.names.end()), key, most);
}

const std::vector<Requirement>& requiredSections() {
  static const auto table = [] {
    std::vector<Requirement> out;
    for (const auto& rule : package::diagnosisRules()) {
      std::string name = rule.section.substr(1, rule.section.size() - 2);  // without the brackets
      out.push_back({name, rule.keys});
    }
    return out;
  }();
  return table;
}

std::string exampleValue(std::string_view section, std::string_view key) {
  if (key == "name") return "myUnit";
  if (key == "price") return "100";
  if (key == "maxHp") return "100";
  if (key == "mass") return "1000";
  if (key == "radius") return "10";
  if (key == "image") return "NONE";
  if (key == "canAttack") return "false";
  if (key == "movementType") return section == "movement" ? "LAND" : "";
  return "";
}

}  // namespace unitpack::model
