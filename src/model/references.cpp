#include "model/references.h"

#include <algorithm>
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

// The references found so far, in blocks of their own: the file's vector is
// made once at the end, at its size (a vector grown by doubling would hold up
// to twice the references, and its last copy three times).
class Found {
 public:
  void push_back(const Reference& r) {
    if (blocks_.empty() || blocks_.back().size() == kBlock) blocks_.emplace_back().reserve(kBlock);
    blocks_.back().push_back(r);
    ++size_;
  }
  size_t size() const { return size_; }
  std::vector<Reference> take() {
    std::vector<Reference> out;
    out.reserve(size_);
    for (auto& b : blocks_) {
      out.insert(out.end(), b.begin(), b.end());
      b = {};
    }
    return out;
  }

 private:
  static constexpr size_t kBlock = 4096;
  std::vector<std::vector<Reference>> blocks_;
  size_t size_ = 0;
};

template <typename Out>
struct Collector {
  const KeyLine& line;
  int32_t section;
  uint32_t keyIndex;
  Out& out;

  // `name` lies within `text` (it is the whole of it when the reference is the name alone).
  void add(RefKind kind, std::string_view text, int begin, std::string_view name,
           TargetPrefix prefix = TargetPrefix::None) {
    Reference r;
    r.kind = kind;
    r.prefix = prefix;
    r.text = text;
    r.nameBegin = static_cast<uint32_t>(name.data() - text.data());
    r.nameSize = static_cast<uint32_t>(name.size());
    r.span = {line.valueSpan.line, line.valueColumn(begin), line.valueColumn(begin + static_cast<int>(text.size()))};
    r.section = section;
    r.keyIndex = keyIndex;
    out.push_back(r);
  }

  // Names of sections or units; options after the name ("projectile_1(offsetX=2)",
  // "tank*2") are no part of it.
  void sectionRefs(RefKind kind, TargetPrefix prefix, std::string_view stops = "(") {
    for (const auto& item : splitItems(line.value)) {
      if (isInert(item.text)) continue;
      std::string_view name = trim(cutAt(item.text, stops));
      if (name.empty()) continue;
      add(kind, name, item.begin, name, prefix);
    }
  }

  // Files (copyFrom: a.ini, ROOT:b(2).ini): a name is written whole, brackets
  // included, and every comma parts two names.
  void files() {
    std::string_view v = line.value;
    for (size_t start = 0; start <= v.size();) {
      size_t end = std::min(v.find(',', start), v.size());
      std::string_view raw = v.substr(start, end - start), name = trim(raw);
      if (!isInert(name)) add(RefKind::File, name, static_cast<int>(start + raw.find(name.front())), name);
      start = end + 1;
    }
  }

  void effects() {
    for (const auto& item : splitItems(line.value)) {
      if (isInert(item.text) || !startsWithNoCase(item.text, "CUSTOM:")) continue;
      std::string_view name = trim(cutAt(item.text.substr(7), "*("));
      if (name.empty() || equalsNoCase(name, "none")) continue;
      add(RefKind::Effect, cutAt(item.text, "*("), item.begin, name, TargetPrefix::Effect);
    }
  }

  void image() {
    std::string_view v = line.value;
    int begin = 0;
    if (startsWithNoCase(v, "SHADOW:")) {
      v.remove_prefix(7);
      begin = 7;
    }
    if (isInert(v) || equalsNoCase(v, "AUTO") || equalsNoCase(v, "AUTO_ANIMATED")) return;
    add(RefKind::Image, v, begin, v);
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
      add(RefKind::Sound, name, item.begin, name);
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
        add(RefKind::Define, name, static_cast<int>(start), name);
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
      if (isIdentifier(name) && !isGameResourceName(name)) add(RefKind::Resource, name, item.begin, name);
    }
  }

  // The one resource a key names (convertResource_to: ore), beside the game's own.
  void resource() {
    std::string_view name = trim(line.value);
    if (isIdentifier(name) && !isGameResourceName(name)) add(RefKind::Resource, name, 0, name);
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
      add(RefKind::Memory, v.substr(at, end - at), static_cast<int>(at), name);
    }
  }

  // The memories setUnitMemory and updateUnitMemory write: NAME=… or NAME[i]=….
  void memoryWrites() {
    for (const auto& item : splitItems(line.value)) {
      size_t equals = item.text.find('=');
      if (equals == std::string_view::npos) continue;
      std::string_view name = trim(cutAt(item.text.substr(0, equals), "["));
      if (isIdentifier(name)) add(RefKind::Memory, name, item.begin, name);
    }
  }
};

template <typename Out>
void keyReferences(const KeyLine& k, int32_t section, std::string_view sectionName, uint32_t keyIndex,
                   const std::optional<std::string>& node, Out& out) {
  Collector<Out> c{k, section, keyIndex, out};
  if (k.valueSpan.line == k.lastLine) {
    c.defines();
    if (k.key == "setUnitMemory" || k.key == "updateUnitMemory") c.memoryWrites();
    c.memoryReads();
  }
  if (k.tripleQuoted || cancelsInherited(k.value)) return;
  if (k.key == "@copyFromSection") return c.sectionRefs(RefKind::Section, TargetPrefix::None);
  if (!node) return;
  auto info = lookupKey(*node, k.key);
  if (!info) return;
  switch (info->type) {
    case ValueType::Files: return c.files();
    case ValueType::TurretRef: return c.sectionRefs(RefKind::Turret, TargetPrefix::Turret);
    // A projectile list repeats an item as NAME*N and gives it options: NAME*N(offsetX=2).
    case ValueType::ProjectileRef: return c.sectionRefs(RefKind::Projectile, TargetPrefix::Projectile, "*(");
    case ValueType::AnimationRef: return c.sectionRefs(RefKind::Animation, TargetPrefix::Animation);
    case ValueType::ActionRefs: return c.sectionRefs(RefKind::Action, TargetPrefix::None);
    case ValueType::LegRef:
      // In a leg or arm section (copyFrom: 1) it names another section of its own type: [arm_1] in an arm.
      return c.sectionRefs(RefKind::Leg, sectionName.substr(0, 4) == "arm_" ? TargetPrefix::Arm : TargetPrefix::Leg);
    case ValueType::UnitRefs:
      if (unitReferenceStart(k.value)) return;  // unitRef EXPR: a unit of the world, no unit's name
      return c.sectionRefs(RefKind::Unit, TargetPrefix::None, "*(");
    case ValueType::EffectRefs: return c.effects();
    case ValueType::Image: return c.image();
    case ValueType::Sounds: return c.sounds();
    case ValueType::Price: return c.resources();
    case ValueType::ResourceRef: return c.resource();
    default: return;
  }
}

// The references of one section's keys (-1: the lines before the first header).
template <typename Out>
void sectionKeyReferences(const SourceFile& file, int32_t section, Out& out) {
  if (section < 0) {
    for (size_t k = 0; k < file.preamble.size(); ++k) {
      keyReferences(file.preamble[k], -1, {}, static_cast<uint32_t>(k), std::nullopt, out);
    }
    return;
  }
  const Section& s = file.sections[static_cast<size_t>(section)];
  if (isCommentSection(s.name)) return;  // notes: the game reads nothing in them
  auto node = nodeOfSection(s.name);
  for (size_t k = 0; k < s.keys.size(); ++k) {
    keyReferences(s.keys[k], section, s.name, static_cast<uint32_t>(k), node, out);
  }
}

// The references of files alone (what the inheritance reads) of a
// section's keys: what keyReferences finds of them, without reading each
// value for the other kinds only to drop them.
void sectionFileReferences(const SourceFile& file, int32_t section, Found& out) {
  const Section& s = file.sections[static_cast<size_t>(section)];
  auto node = nodeOfSection(s.name);
  if (!node) return;
  for (size_t i = 0; i < s.keys.size(); ++i) {
    const KeyLine k = s.keys[i];
    if (k.tripleQuoted || cancelsInherited(k.value) || k.key == "@copyFromSection") continue;
    auto info = lookupKey(*node, k.key);
    if (info && info->type == ValueType::Files) Collector<Found>{k, section, static_cast<uint32_t>(i), out}.files();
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
                                    const ModFile* previous, KeptReferences kept) {
  Found out;
  const bool all = kept == KeptReferences::All;
  if (all) sectionKeyReferences(file, -1, out);
  for (size_t i = 0; i < file.sections.size(); ++i) {
    const Section& s = file.sections[i];
    if (sectionStarts) sectionStarts->push_back(static_cast<uint32_t>(out.size()));
    if (int from = file.carriedFrom(i); from >= 0 && previous) {
      // A section carried over names what it named, moved with it: its bytes
      // are the same, at another place of the new text.
      const auto& was = previous->references;
      const auto& starts = previous->sectionReferences;
      size_t begin = starts[static_cast<size_t>(from)];
      size_t end = static_cast<size_t>(from) + 1 < starts.size() ? starts[static_cast<size_t>(from) + 1] : was.size();
      int lines = s.headerLine - file.carriedLine(i);
      const char* oldStart = previous->source.line(file.carriedLine(i)).data();
      const char* newStart = file.line(s.headerLine).data();
      for (size_t r = begin; r < end; ++r) {
        Reference moved = was[r];
        moved.span.line += lines;
        moved.text = std::string_view(newStart + (moved.text.data() - oldStart), moved.text.size());
        moved.section = static_cast<int32_t>(i);
        out.push_back(moved);
      }
      continue;
    }
    if (all) {
      sectionKeyReferences(file, static_cast<int32_t>(i), out);
    } else if (s.name == "core") {
      sectionFileReferences(file, static_cast<int32_t>(i), out);
    }
  }
  return out.take();
}

std::vector<Reference> sectionReferencesOf(const SourceFile& file, int32_t section) {
  std::vector<Reference> out;
  sectionKeyReferences(file, section, out);
  return out;
}

std::string_view prefixText(TargetPrefix p) {
  switch (p) {
    case TargetPrefix::None: return "";
    case TargetPrefix::Turret: return "turret_";
    case TargetPrefix::Projectile: return "projectile_";
    case TargetPrefix::Animation: return "animation_";
    case TargetPrefix::Leg: return "leg_";
    case TargetPrefix::Arm: return "arm_";
    case TargetPrefix::Effect: return "effect_";
  }
  return "";
}

KeyLine Reference::keyLine(const SourceFile& file) const {
  const auto& keys = section < 0 ? file.preamble : file.sections[static_cast<size_t>(section)].keys;
  return keys[keyIndex];
}

std::string_view Reference::sectionName(const SourceFile& file) const {
  return section < 0 ? std::string_view() : std::string_view(file.sections[static_cast<size_t>(section)].name);
}

}  // namespace unitpack::model
