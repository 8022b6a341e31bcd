// The node vocabularies, compiled in from src/package/vocabulary/<node>.toml,
// and the look-ups over them: value-type names, game versions, findKey.
//
// vocabulary/gen.py turns the data files into vocabulary_tables.inc at build
// time; this file gives the tables their place behind vocabulary.h.
#include "package/vocabulary.h"

#include <re2/re2.h>

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace unitpack::package {

#include "vocabulary_tables.inc"

namespace {

constexpr std::array<std::pair<ValueType, std::string_view>, 24> kTypeNames = {{
    {ValueType::Unknown, ""},
    {ValueType::Bool, "bool"},
    {ValueType::Int, "int"},
    {ValueType::Ints, "ints"},
    {ValueType::Float, "float"},
    {ValueType::Time, "time"},
    {ValueType::String, "string"},
    {ValueType::Strings, "strings"},
    {ValueType::Colour, "colour"},
    {ValueType::Enum, "enum"},
    {ValueType::EnumList, "enum_list"},
    {ValueType::UnitRef, "unit_ref"},
    {ValueType::UnitRefs, "unit_refs"},
    {ValueType::SectionRef, "section_ref"},
    {ValueType::SectionRefs, "section_refs"},
    {ValueType::File, "file"},
    {ValueType::Sound, "sound"},
    {ValueType::Logic, "logic"},
    {ValueType::LogicNumber, "logic_number"},
    {ValueType::Price, "price"},
    {ValueType::Point, "point"},
    {ValueType::Tags, "tags"},
    {ValueType::KeyValues, "key_values"},
    {ValueType::Any, "any"},
}};

// The placeholders of a key as the vocabulary writes it, as RE2: # a number,
// [time] or {time} a time, {LANG} a language code; with `names`, NAME and TYPE
// a name too (the game's reference writes those, the package's keys do not).
std::string placeholderPattern(std::string_view key, bool names) {
  static const std::array<std::pair<std::string_view, std::string_view>, 7> kPlaceholders = {{
      {"#", "[0-9]+"},
      {"[time]", "[0-9.]+s?"},
      {"{time}", "[0-9.]+s?"},
      {"{LANG}", "[A-Za-z]+(?:[-_][A-Za-z]+)?"},
      {".*", ".*"},
      {"NAME", "[A-Za-z0-9_]+"},
      {"TYPE", "[A-Za-z0-9_]+"},
  }};
  std::string out;
  bool any = false;
  for (size_t i = 0; i < key.size();) {
    bool replaced = false;
    for (const auto& [placeholder, pattern] : kPlaceholders) {
      const bool isName = placeholder == "NAME" || placeholder == "TYPE";
      if ((isName && !names) || key.substr(i, placeholder.size()) != placeholder) continue;
      out += pattern;
      i += placeholder.size();
      any = replaced = true;
      break;
    }
    if (!replaced) {
      out += RE2::QuoteMeta(key.substr(i, 1));
      ++i;
    }
  }
  return any ? out : std::string();
}

struct Pattern {
  std::unique_ptr<RE2> re;
  KeyMatch match;
};

struct NodeIndex {
  std::map<std::string, KeyMatch, std::less<>> exact;
  std::vector<Pattern> patterns;  // rows first, then also-read keys, each in file order

  void addExact(std::string_view key, KeyMatch m) { exact.emplace(std::string(key), m); }
  void addPattern(const std::string& re, KeyMatch m) {
    if (re.empty()) return;
    auto compiled = std::make_unique<RE2>(re, RE2::Quiet);
    if (compiled->ok()) patterns.push_back({std::move(compiled), m});
  }
};

NodeIndex indexOf(const NodeVocabulary& vocabulary) {
  NodeIndex index;
  for (const KeyRow& row : vocabulary.rows) {
    const KeyMatch m{.row = &row};
    if (!row.pattern.empty()) index.addPattern(std::string(row.pattern), m);
    if (row.regex) {
      index.addPattern(std::string(row.detailsKey()), m);
    } else {
      index.addExact(row.key, m);
      index.addExact(row.detailsKey(), m);
      index.addPattern(placeholderPattern(row.key, false), m);
      index.addPattern(placeholderPattern(row.detailsKey(), false), m);
    }
  }
  for (const GameKey& key : vocabulary.alsoRead) {
    const KeyMatch m{.gameKey = &key};
    const std::string pattern = key.pattern.empty() ? placeholderPattern(key.key, true) : std::string(key.pattern);
    if (pattern.empty()) {
      index.addExact(key.key, m);
    } else {
      index.addPattern(pattern, m);
    }
  }
  return index;
}

const std::map<std::string_view, NodeIndex, std::less<>>& indexes() {
  static const auto all = [] {
    std::map<std::string_view, NodeIndex, std::less<>> made;
    for (const NodeVocabulary* v : vocabulariesInLoadOrder()) made.emplace(v->name, indexOf(*v));
    return made;
  }();
  return all;
}

}  // namespace

std::string_view valueTypeName(ValueType type) {
  for (const auto& [t, name] : kTypeNames) {
    if (t == type) return name;
  }
  return "";
}

std::optional<ValueType> parseValueType(std::string_view name) {
  for (const auto& [t, n] : kTypeNames) {
    if (n == name && t != ValueType::Unknown) return t;
  }
  return std::nullopt;
}

std::optional<GameVersion> parseGameVersion(std::string_view text) {
  static const RE2 kVersion(R"(([0-9]{1,4})\.([0-9]{1,4})(?:\.([0-9]{1,4}))?(?:p([0-9]{1,4}))?)");
  std::string major, minor, point, patch;
  if (!RE2::FullMatch(text, kVersion, &major, &minor, &point, &patch)) return std::nullopt;
  auto number = [](const std::string& s) { return s.empty() ? 0 : std::stoi(s); };
  return GameVersion{number(major), number(minor), number(point), number(patch)};
}

bool KeyFacts::empty() const {
  return type == ValueType::Unknown && section.empty() && defaultValue.empty() && defaultFrom.empty() &&
         unit.empty() && accepted.empty() && !min && !max && since.empty() && status == KeyStatus::Read &&
         replacedBy.empty() && related.empty() && note.empty();
}

KeyMatch findKey(std::string_view node, std::string_view key) {
  const auto& all = indexes();
  const auto it = all.find(node);
  if (it == all.end()) return {};
  const NodeIndex& index = it->second;
  if (const auto found = index.exact.find(key); found != index.exact.end()) return found->second;
  for (const Pattern& p : index.patterns) {
    if (RE2::FullMatch(key, *p.re)) return p.match;
  }
  return {};
}

const NodeVocabulary* findVocabulary(std::string_view node) {
  for (const NodeVocabulary* v : compiledVocabularies()) {
    if (v->name == node) return v;
  }
  return nullptr;
}

}  // namespace unitpack::package
