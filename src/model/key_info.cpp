#include "model/key_info.h"

#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "host/text.h"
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

// Whether a key as the vocabulary writes it stands for others (# a number,
// NAME and TYPE a name, {LANG} a language…): no name to suggest as it is.
bool hasPlaceholder(std::string_view s) {
  for (std::string_view p : {"#", "[time]", "{time}", "{LANG}", "{type}", "NAME", "TYPE", ".*"}) {
    if (s.find(p) != std::string_view::npos) return true;
  }
  return false;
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
    case P::LogicUnit: return ValueType::LogicUnit;
    case P::ResourceRef: return ValueType::ResourceRef;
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

// A label the model reads as a reference it follows (turret ref, unit ref…).
bool isReference(ValueType type) {
  switch (type) {
    case ValueType::Files:
    case ValueType::Image:
    case ValueType::Sounds:
    case ValueType::TurretRef:
    case ValueType::ProjectileRef:
    case ValueType::EffectRefs:
    case ValueType::AnimationRef:
    case ValueType::ActionRefs:
    case ValueType::LegRef:
    case ValueType::UnitRefs: return true;
    default: return false;
  }
}

// The package's facts, where its rows carry them, over what the edit labels
// say; facts that only say "text" keep a reference the label names.
void applyFacts(KeyInfo& info, const package::KeyFacts& facts) {
  if (facts.type != package::ValueType::Unknown) {
    ValueType type = typeOfFacts(facts, info.key);
    if (type != ValueType::Text || !isReference(info.type)) info.type = type;
    if (!facts.accepted.empty()) {
      info.accepted.clear();
      for (auto a : facts.accepted) info.accepted.emplace_back(a);
    }
  }
  if (facts.type == package::ValueType::Text) info.shownText = true;
  if (!facts.since.empty()) info.since = std::string(facts.since);
  if (facts.status == package::KeyStatus::Old) info.oldForm = true;
  if (facts.status == package::KeyStatus::Unused) info.stillRead = false;
  if (!facts.replacedBy.empty()) info.replacement = std::string(facts.replacedBy);
}

// What the model reads of every row and also-read key, by the entry that
// package::findWrittenKey finds, and each node's plain names for suggestions.
struct Known {
  std::unordered_map<const void*, KeyInfo> byEntry;
  // A family's keys (action_#_KEY), by the family and the member's entry.
  std::map<std::pair<const void*, const void*>, KeyInfo> byMember;
  std::map<std::string, std::vector<std::string_view>, std::less<>> names;
  // The rows whose pattern is a text, a name and a text (mutator.+_ifUnitWithTags), by node: the two texts.
  std::map<std::string, std::vector<std::pair<std::string, std::string>>, std::less<>> named;
  // The families of each node (action_#_KEY): their prefix as RE2, and the node KEY is a key of.
  struct Family {
    std::shared_ptr<RE2> prefix;
    std::string members;
  };
  std::map<std::string, std::vector<Family>, std::less<>> families;
};

// A family's prefix (action_#_ of action_#_KEY) as RE2 for the start of a key, # a number.
std::string familyPrefix(std::string_view key) {
  std::string out = "(";
  for (char c : key.substr(0, key.size() - 3))
    out += c == '#' ? std::string("[0-9]+") : RE2::QuoteMeta(std::string(1, c));
  return out + ")(.+)";
}

// The two texts around the one name of a row's pattern (mutator.+_ifUnitWithTags); nullopt for any other pattern.
std::optional<std::pair<std::string, std::string>> namedPattern(std::string_view pattern) {
  const size_t name = pattern.find(".+");
  if (name == std::string_view::npos || name == 0) return std::nullopt;
  const std::string_view before = pattern.substr(0, name), after = pattern.substr(name + 2);
  auto plain = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
  };
  if (after.empty() || !plain(before) || !plain(after)) return std::nullopt;
  return std::pair(std::string(before), std::string(after));
}

// A member of a family: the member's facts with the family's on top; an old
// form names the member's key after what replaces the family.
KeyInfo memberInfo(const package::GameKey& family, const KeyInfo& member, std::string_view node) {
  KeyInfo info = member;
  info.node = std::string(node);
  info.key = std::string(family.key.substr(0, family.key.size() - 3)) + member.key;
  applyFacts(info, family.facts);
  if (!family.facts.replacedBy.empty()) info.replacement = std::string(family.facts.replacedBy) + " " + member.key;
  return info;
}

const Known& known() {
  static const Known all = [] {
    Known out;
    for (const auto* v : package::vocabulariesInLoadOrder()) {
      auto& names = out.names[std::string(v->name)];
      for (const auto& row : v->rows) {
        KeyInfo info;
        info.node = std::string(v->name);
        info.key = std::string(row.key);
        info.type = typeOfLabel(row.edit);
        applyFacts(info, row.facts);
        out.byEntry.emplace(&row, std::move(info));
        if (auto texts = namedPattern(row.pattern)) out.named[std::string(v->name)].push_back(std::move(*texts));
        for (std::string_view name : {row.key, row.detailsKey()}) {
          if (!row.regex && !hasPlaceholder(name) && row.pattern.empty() &&
              std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
          }
        }
      }
      for (const auto& also : v->alsoRead) {
        KeyInfo info;
        info.node = std::string(v->name);
        info.key = std::string(also.key);
        applyFacts(info, also.facts);
        out.byEntry.emplace(&also, std::move(info));
        if (also.pattern.empty() && !hasPlaceholder(also.key)) names.push_back(also.key);
      }
    }
    for (const auto* v : package::vocabulariesInLoadOrder()) {
      for (const auto& family : v->alsoRead) {
        const package::NodeVocabulary* members =
            family.keysOf.empty() ? nullptr : package::findVocabulary(family.keysOf);
        if (!members) continue;
        out.families[std::string(v->name)].push_back(
            {std::make_shared<RE2>(familyPrefix(family.key)), std::string(family.keysOf)});
        auto add = [&](const void* entry) {
          out.byMember.emplace(std::pair(static_cast<const void*>(&family), entry),
                               memberInfo(family, out.byEntry.at(entry), v->name));
        };
        for (const auto& row : members->rows) add(&row);
        for (const auto& also : members->alsoRead) add(&also);
      }
    }
    return out;
  }();
  return all;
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

}  // namespace

namespace {

char lowerAscii(char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); }

// The edit distance of a and b when it is at most `limit`, else limit + 1.
// Rows of the table are kept three at a time (a swap looks two rows back) in
// buffers reused by the thread, and a row past the limit ends the search.
size_t distanceWithin(std::string_view a, std::string_view b, size_t limit) {
  thread_local std::vector<size_t> rows;
  const size_t width = b.size() + 1;
  rows.resize(3 * width);
  size_t* before = rows.data();   // row i - 2
  size_t* last = before + width;  // row i - 1
  size_t* row = last + width;     // row i
  for (size_t j = 0; j < width; ++j) last[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    size_t least = i;
    const char ai = lowerAscii(a[i - 1]);
    for (size_t j = 1; j < width; ++j) {
      const char bj = lowerAscii(b[j - 1]);
      size_t d = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (ai == bj ? 0 : 1)});
      if (i > 1 && j > 1 && ai == lowerAscii(b[j - 2]) && lowerAscii(a[i - 2]) == bj)
        d = std::min(d, before[j - 2] + 1);
      row[j] = d;
      least = std::min(least, d);
    }
    if (least > limit) return limit + 1;
    std::swap(before, last);
    std::swap(last, row);
  }
  return std::min(last[b.size()], limit + 1);
}

// How many letters of each kind a word has (case folded, kinds folded to 32).
using LetterCounts = std::array<uint16_t, 32>;
LetterCounts lettersOf(std::string_view w) {
  LetterCounts c{};
  for (char ch : w) ++c[static_cast<unsigned char>(lowerAscii(ch)) & 31];
  return c;
}

// A bound below the edit distance: an edit changes the letters' counts by at
// most two (a swap by none).
size_t lettersApart(const LetterCounts& a, const LetterCounts& b) {
  size_t apart = 0;
  for (size_t i = 0; i < a.size(); ++i) apart += a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
  return (apart + 1) / 2;
}

}  // namespace

size_t editDistance(std::string_view a, std::string_view b) {
  return distanceWithin(a, b, std::max(a.size(), b.size()));
}

std::optional<std::string> nodeOfSection(std::string_view section) {
  for (const auto& rule : headerRules()) {
    bool matches = rule.re       ? RE2::FullMatch(section, *rule.re)
                   : rule.prefix ? section.substr(0, rule.literal.size()) == rule.literal
                                 : section == rule.literal;
    if (matches) return rule.node;
  }
  return std::nullopt;
}

bool cancelsInherited(std::string_view value) {
  const size_t first = value.find_first_not_of(" \t");
  const size_t last = value.find_last_not_of(" \t\r");
  return first != std::string_view::npos && value.substr(first, last + 1 - first) == "IGNORE";
}

bool isFreeSection(std::string_view section) {
  return section.substr(0, 9) == "template_" || isCommentSection(section);
}

bool isCommentSection(std::string_view section) { return section.substr(0, 8) == "comment_"; }

// The edit labels read as types with the package's facts on top, made once;
// the key is found as the game reads it (package::findWrittenKey).
const KeyInfo* lookupKey(std::string_view node, std::string_view key) {
  const package::KeyMatch m = package::findWrittenKey(node, key);
  if (!m) return nullptr;
  if (m.memberRow || m.memberKey) {
    const void* member = m.memberRow ? static_cast<const void*>(m.memberRow) : static_cast<const void*>(m.memberKey);
    const auto& byMember = known().byMember;
    const auto it = byMember.find({static_cast<const void*>(m.gameKey), member});
    return it == byMember.end() ? nullptr : &it->second;
  }
  const auto& byEntry = known().byEntry;
  const auto it = byEntry.find(m.row ? static_cast<const void*>(m.row) : static_cast<const void*>(m.gameKey));
  return it == byEntry.end() ? nullptr : &it->second;
}

std::vector<std::string> nearestNames(const std::vector<std::string_view>& names, std::string_view word, size_t most) {
  if (word.empty()) return {};
  // Close means: at most one edit in four letters (and at least one allowed).
  size_t limit = std::max<size_t>(1, word.size() / 4);
  std::vector<std::pair<size_t, std::string>> found;
  const LetterCounts letters = lettersOf(word);
  for (std::string_view name : names) {
    if (name.size() + limit < word.size() || word.size() + limit < name.size()) continue;
    if (lettersApart(letters, lettersOf(name)) > limit) continue;
    const size_t d = distanceWithin(word, name, limit);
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
  const auto& names = known().names;
  auto n = names.find(node);
  if (n == names.end()) return {};
  auto out = nearestNames(n->second, key, most);
  // A family's member one slip away (action_1_iconExtraImagee): the prefix as written, the member's key.
  if (const auto families = known().families.find(node); families != known().families.end()) {
    for (const auto& family : families->second) {
      std::string prefix, member;
      if (!RE2::FullMatch(key, *family.prefix, &prefix, &member)) continue;
      for (const auto& near : nearestKeys(family.members, member, most)) {
        if (out.size() < most) out.push_back(prefix + near);
      }
    }
  }
  // A named key one slip away after its name (mutator1_addResourcesAreaHitt): the same name, the right text.
  const auto named = known().named.find(node);
  if (out.size() >= most || named == known().named.end()) return out;
  std::vector<std::pair<size_t, std::string>> found;
  for (const auto& [before, after] : named->second) {
    if (!key.starts_with(before)) continue;
    for (size_t cut = key.find('_', before.size() + 1); cut != std::string_view::npos; cut = key.find('_', cut + 1)) {
      const std::string_view tail = key.substr(cut);
      if (nearestNames({after}, tail).empty()) continue;
      found.emplace_back(editDistance(tail, after), std::string(key.substr(0, cut)) + after);
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [distance, near] : found) {
    if (out.size() < most && std::find(out.begin(), out.end(), near) == out.end()) out.push_back(std::move(near));
  }
  return out;
}

namespace {

// The characters of UTF-8 text; a byte that starts none stands for itself.
std::u32string charactersOf(std::string_view text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) out.push_back(host::nextCodePoint(text, i));
  return out;
}

// The edit distance of two short texts, in characters.
size_t characterDistance(const std::u32string& a, const std::u32string& b) {
  std::vector<size_t> last(b.size() + 1), row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
    }
    std::swap(last, row);
  }
  return last[b.size()];
}

}  // namespace

std::vector<std::string> keysTitledNear(std::string_view node, std::string_view title, size_t most) {
  const package::NodeVocabulary* vocabulary = package::findVocabulary(node);
  const std::u32string word = charactersOf(title);
  if (!vocabulary || word.empty()) return {};
  const size_t limit = std::max<size_t>(1, word.size() / 4);
  std::vector<std::pair<size_t, std::string>> found;
  auto consider = [&](std::string_view key, std::string_view keyTitle) {
    const std::u32string t = charactersOf(keyTitle);
    if (t.empty() || t == word) return;
    const size_t d = characterDistance(word, t);
    const bool holds = (word.size() >= 2 && t.find(word) != std::u32string::npos) ||
                       (t.size() >= 2 && word.find(t) != std::u32string::npos);
    if (d <= limit || holds) found.emplace_back(d, std::string(key));
  };
  for (const auto& row : vocabulary->rows) {
    consider(row.key, row.title);
    if (!row.translation.empty()) consider(row.key, row.translation);
  }
  for (const auto& key : vocabulary->alsoRead) consider(key.key, key.title);
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (auto& f : found) {
    if (out.size() == most) break;
    if (std::find(out.begin(), out.end(), f.second) == out.end()) out.push_back(std::move(f.second));
  }
  return out;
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
