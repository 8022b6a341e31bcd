#include "model/references.h"

#include <cctype>
#include <optional>

#include "model/key_info.h"
#include "model/logic_check.h"
#include "model/resource_check.h"

namespace unitpack::model {

namespace {

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(s[i])) != std::toupper(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

bool equalsNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && startsWithNoCase(a, b); }

// A value the game computes or that says "nothing": no reference in it.
bool isInert(std::string_view item) {
  return item.empty() || equalsNoCase(item, "NONE") || item.find("${") != std::string_view::npos ||
         item.find("%{") != std::string_view::npos;
}

// Cuts an item at the first of `stops` (a count "*2", options "(…)").
std::string_view cutAt(std::string_view item, std::string_view stops) {
  size_t at = item.find_first_of(stops);
  return at == std::string_view::npos ? item : std::string_view(item.substr(0, at));
}

// True when `at` stands inside a ${…} of the value (which defines() reads).
bool insideDefine(std::string_view value, size_t at) {
  size_t open = value.rfind("${", at);
  return open != std::string_view::npos && value.find('}', open) >= at;
}

bool isIdentifier(std::string_view s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s.front()))) return false;
  for (char c : s) {
    if (!isNameChar(c)) return false;
  }
  return true;
}

struct Collector {
  const KeyLine& line;
  std::string_view section;
  std::vector<Reference>& out;

  void add(RefKind kind, std::string_view text, int begin, std::string target) {
    Reference r;
    r.kind = kind;
    r.text = std::string(text);
    r.target = std::move(target);
    r.span = {line.valueSpan.line, line.valueSpan.begin + begin,
              line.valueSpan.begin + begin + static_cast<int>(text.size())};
    r.section = section;
    r.key = line.key;
    out.push_back(std::move(r));
  }

  // Names of sections or units; options after the name ("projectile_1(offsetX=2)",
  // "tank*2") are no part of it.
  void sectionRefs(RefKind kind, std::string_view prefix, std::string_view stops = "(") {
    for (const auto& item : splitItems(line.value)) {
      if (isInert(item.text)) continue;
      std::string_view name = trim(cutAt(item.text, stops));
      if (name.empty()) continue;
      add(kind, name, item.begin, std::string(prefix) + std::string(trim(name)));
    }
  }

  void effects() {
    for (const auto& item : splitItems(line.value)) {
      if (isInert(item.text) || !startsWithNoCase(item.text, "CUSTOM:")) continue;
      std::string_view name = trim(cutAt(item.text.substr(7), "*("));
      if (name.empty() || equalsNoCase(name, "none")) continue;
      add(RefKind::Effect, cutAt(item.text, "*("), item.begin, "effect_" + std::string(name));
    }
  }

  void image() {
    std::string_view v = line.value;
    int begin = 0;
    if (startsWithNoCase(v, "SHADOW:")) {
      v.remove_prefix(7);
      begin = 7;
    }
    if (isInert(v) || equalsNoCase(v, "AUTO")) return;
    add(RefKind::Image, v, begin, std::string(v));
  }

  void sounds() {
    for (const auto& item : splitItems(line.value)) {
      if (isInert(item.text)) continue;
      std::string_view name = item.text;
      // A volume after the last colon: "missile_hit:0.65".
      if (size_t colon = name.rfind(':'); colon != std::string_view::npos) {
        std::string_view volume = name.substr(colon + 1);
        if (!volume.empty() && volume.find_first_not_of("0123456789.") == std::string_view::npos) {
          name = trim(name.substr(0, colon));
        }
      }
      add(RefKind::Sound, name, item.begin, std::string(name));
    }
  }

  // ${NAME}, ${section.key} and the names inside ${ expression }.
  void defines() {
    std::string_view v = line.value;
    for (size_t open = v.find("${"); open != std::string_view::npos; open = v.find("${", open + 2)) {
      size_t close = v.find('}', open);
      if (close == std::string_view::npos) return;
      for (size_t i = open + 2; i < close;) {
        if (!std::isalpha(static_cast<unsigned char>(v[i])) && v[i] != '_') {
          ++i;
          continue;
        }
        size_t start = i;
        while (i < close && (isNameChar(v[i]) || v[i] == '.')) ++i;
        size_t after = i;
        while (after < close && v[after] == ' ') ++after;
        if (after < close && v[after] == '(') continue;  // a function: int(…)
        std::string_view name = v.substr(start, i - start);
        add(RefKind::Define, name, static_cast<int>(start), std::string(name));
      }
      open = close;
    }
  }

  // The resources a price or resource list names (price: 100, gold=5), beside the game's own.
  void resources() {
    for (const auto& item : splitItems(line.value)) {
      size_t equals = item.text.find('=');
      if (equals == std::string_view::npos || isInert(item.text)) continue;
      std::string_view name = trim(item.text.substr(0, equals));
      if (isIdentifier(name) && !isGameResourceName(name)) add(RefKind::Resource, name, item.begin, std::string(name));
    }
  }

  // The one resource a key names (convertResource_to: ore), beside the game's own.
  void resource() {
    std::string_view name = trim(line.value);
    if (isIdentifier(name) && !isGameResourceName(name)) add(RefKind::Resource, name, 0, std::string(name));
  }

  // memory.NAME in an expression: the unit's own memory. After a dot
  // (self.memory.x) it is no memory of this unit; inside ${…} it is a define's.
  void memoryReads() {
    static constexpr std::string_view kPrefix = "memory.";
    std::string_view v = line.value;
    for (size_t at = v.find(kPrefix); at != std::string_view::npos; at = v.find(kPrefix, at + 1)) {
      if (at > 0 && (isNameChar(v[at - 1]) || v[at - 1] == '.')) continue;
      if (insideDefine(v, at)) continue;
      size_t begin = at + kPrefix.size(), end = begin;
      while (end < v.size() && isNameChar(v[end])) ++end;
      std::string_view name = v.substr(begin, end - begin);
      if (!isIdentifier(name)) continue;
      add(RefKind::Memory, v.substr(at, end - at), static_cast<int>(at), std::string(name));
    }
  }

  // The memories setUnitMemory and updateUnitMemory write: NAME=… or NAME[i]=….
  void memoryWrites() {
    for (const auto& item : splitItems(line.value)) {
      size_t equals = item.text.find('=');
      if (equals == std::string_view::npos) continue;
      std::string_view name = trim(cutAt(item.text.substr(0, equals), "["));
      if (isIdentifier(name)) add(RefKind::Memory, name, item.begin, std::string(name));
    }
  }
};

void keyReferences(const KeyLine& k, std::string_view section, const std::optional<std::string>& node,
                   std::vector<Reference>& out) {
  Collector c{k, section, out};
  if (k.valueSpan.line == k.lastLine) {
    c.defines();
    if (k.key == "setUnitMemory" || k.key == "updateUnitMemory") c.memoryWrites();
    c.memoryReads();
  }
  if (k.tripleQuoted) return;
  if (k.key == "@copyFromSection") return c.sectionRefs(RefKind::Section, "");
  if (!node) return;
  auto info = lookupKey(*node, k.key);
  if (!info) return;
  switch (info->type) {
    case ValueType::Files: return c.sectionRefs(RefKind::File, "");
    case ValueType::TurretRef: return c.sectionRefs(RefKind::Turret, "turret_");
    case ValueType::ProjectileRef: return c.sectionRefs(RefKind::Projectile, "projectile_");
    case ValueType::AnimationRef: return c.sectionRefs(RefKind::Animation, "animation_");
    case ValueType::ActionRefs: return c.sectionRefs(RefKind::Action, "");
    case ValueType::LegRef: return c.sectionRefs(RefKind::Leg, "leg_");
    case ValueType::UnitRefs:
      if (unitReferenceStart(k.value)) return;  // unitRef EXPR: a unit of the world, no unit's name
      return c.sectionRefs(RefKind::Unit, "", "*(");
    case ValueType::EffectRefs: return c.effects();
    case ValueType::Image: return c.image();
    case ValueType::Sounds: return c.sounds();
    case ValueType::Price: return c.resources();
    case ValueType::ResourceRef: return c.resource();
    default: return;
  }
}

}  // namespace

std::vector<Item> splitItems(std::string_view value, char separator) {
  std::vector<Item> out;
  size_t start = 0;
  while (start <= value.size()) {
    // A separator inside brackets belongs to the item: name(a=1, b=2).
    size_t end = start;
    for (int depth = 0; end < value.size(); ++end) {
      if (value[end] == '(') ++depth;
      if (value[end] == ')' && depth > 0) --depth;
      if (value[end] == separator && depth == 0) break;
    }
    std::string_view raw = value.substr(start, end - start);
    size_t lead = 0;
    while (lead < raw.size() && (raw[lead] == ' ' || raw[lead] == '\t')) ++lead;
    std::string_view text = trim(raw);
    if (!text.empty()) out.push_back({text, static_cast<int>(start + lead)});
    start = end + 1;
  }
  return out;
}

std::vector<Reference> referencesOf(const SourceFile& file, std::vector<uint32_t>* sectionStarts,
                                    const std::vector<Reference>* carried, const std::vector<uint32_t>* carriedStarts) {
  std::vector<Reference> out;
  static const std::string kNoSection;
  for (const auto& k : file.preamble) keyReferences(k, kNoSection, std::nullopt, out);
  for (size_t i = 0; i < file.sections.size(); ++i) {
    const Section& s = file.sections[i];
    if (sectionStarts) sectionStarts->push_back(static_cast<uint32_t>(out.size()));
    if (int from = file.carriedFrom(i); from >= 0 && carried && carriedStarts) {
      // A section carried over names what it named, moved with it.
      size_t begin = (*carriedStarts)[static_cast<size_t>(from)];
      size_t end = static_cast<size_t>(from) + 1 < carriedStarts->size()
                       ? (*carriedStarts)[static_cast<size_t>(from) + 1]
                       : carried->size();
      int lines = s.headerLine - file.carriedLine(i);
      for (size_t r = begin; r < end; ++r) {
        Reference& moved = out.emplace_back((*carried)[r]);
        moved.span.line += lines;
      }
      continue;
    }
    auto node = nodeOfSection(s.name);
    for (const auto& k : s.keys) keyReferences(k, s.name, node, out);
  }
  out.shrink_to_fit();
  return out;
}

}  // namespace unitpack::model
