// The node vocabularies, compiled in from src/package/vocabulary/<node>.toml,
// and the look-ups over them: value-type names, game versions, findKey.
//
// vocabulary/gen.py turns the data files into vocabulary_tables.inc at build
// time; this file gives the tables their place behind vocabulary.h.
#include "package/vocabulary.h"

#include <re2/re2.h>

#include <array>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "package/languages.h"

namespace unitpack::package {

#include "vocabulary_tables.inc"

namespace {

constexpr std::array<std::pair<ValueType, std::string_view>, 27> kTypeNames = {{
    {ValueType::Unknown, ""},
    {ValueType::Bool, "bool"},
    {ValueType::Int, "int"},
    {ValueType::Ints, "ints"},
    {ValueType::Float, "float"},
    {ValueType::Time, "time"},
    {ValueType::String, "string"},
    {ValueType::Text, "text"},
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
    {ValueType::LogicUnit, "logic_unit"},
    {ValueType::Price, "price"},
    {ValueType::Point, "point"},
    {ValueType::Tags, "tags"},
    {ValueType::KeyValues, "key_values"},
    {ValueType::ResourceRef, "resource_ref"},
    {ValueType::Any, "any"},
}};

// The placeholders of a key as the vocabulary writes it, as RE2: # a number,
// [time] or {time} a time, {LANG} a language code (languageCodePattern: zh,
// zh_CN); with `names`, NAME a name and TYPE one word (the game's reference
// writes those, the package's keys do not).
std::string placeholderPattern(std::string_view key, bool names) {
  static const std::array<std::pair<std::string_view, std::string_view>, 7> kPlaceholders = {{
      {"#", "[0-9]+"},
      {"[time]", "[0-9.]+s?"},
      {"{time}", "[0-9.]+s?"},
      {"{LANG}", languageCodePattern()},
      {".*", ".*"},
      {"NAME", "[A-Za-z0-9_]+"},
      {"TYPE", "[A-Za-z0-9]+"},  // one word: animation_TYPE_end must not take animation_idle_scale_end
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
  std::unique_ptr<RE2> re;  // with a family (match.gameKey->keysOf), its one group is the member's key
  KeyMatch match;
  bool record = false;  // a details record's expression, looser than the row's own placeholders
};

constexpr std::string_view kLangPlaceholder = "_{LANG}";
constexpr std::string_view kFamilyPlaceholder = "KEY";

// Looked up for every key of every file read: hashed, and found by a view.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class Key, class Value>
using TextMap = std::unordered_map<Key, Value, TextHash, std::equal_to<>>;

struct NodeIndex {
  TextMap<std::string, KeyMatch> exact;
  // Keys as the vocabulary writes them with a placeholder (builtFrom_#_name):
  // the package's own forms, no key of a unit file. (A row's own pattern may
  // still take its key: mutatorX_ifUnitWithTags is the mutator named X.)
  TextMap<std::string, KeyMatch> templates;
  std::vector<Pattern> patterns;  // rows first, then also-read keys, each in file order

  void addExact(std::string_view key, KeyMatch m, bool placeholder) {
    (placeholder ? templates : exact).emplace(std::string(key), m);
  }
  void addPattern(const std::string& re, KeyMatch m, bool record = false) {
    if (re.empty()) return;
    auto compiled = std::make_unique<RE2>(re, RE2::Quiet);
    if (compiled->ok()) patterns.push_back({std::move(compiled), m, record});
  }
};

NodeIndex indexOf(const NodeVocabulary& vocabulary) {
  NodeIndex index;
  for (const KeyRow& row : vocabulary.rows) {
    const KeyMatch m{.row = &row};
    if (!row.pattern.empty()) index.addPattern(std::string(row.pattern), m);
    if (row.regex) {
      // builtFrom_.*_name documents builtFrom_#_name: the game reads the key's
      // own placeholder (a number), the expression takes anything; text_.*
      // documents text_{LANG}, which takes a language code.
      const std::string own =
          placeholderPattern(row.englishLine().ends_with(kLangPlaceholder) ? row.englishLine() : row.key, false);
      index.addPattern(std::string(row.detailsKey()), m, !own.empty() || !row.pattern.empty());
      if (!own.empty()) index.addPattern(own, m);
    } else {
      for (std::string_view key : {row.key, row.detailsKey()}) {
        const std::string pattern = placeholderPattern(key, false);
        index.addExact(key, m, !pattern.empty() || !row.pattern.empty());
        index.addPattern(pattern, m);
      }
    }
  }
  for (const GameKey& key : vocabulary.alsoRead) {
    const KeyMatch m{.gameKey = &key};
    if (!key.keysOf.empty()) {  // action_#_KEY: the prefix's placeholders, then the member's key
      const std::string_view prefix = key.key.substr(0, key.key.size() - kFamilyPlaceholder.size());
      index.addPattern(placeholderPattern(prefix, true) + "(.+)", m);
      continue;
    }
    const std::string pattern = key.pattern.empty() ? placeholderPattern(key.key, true) : std::string(key.pattern);
    if (pattern.empty()) {
      index.addExact(key.key, m, false);
    } else {
      index.addPattern(pattern, m);
    }
  }
  return index;
}

const TextMap<std::string_view, NodeIndex>& indexes() {
  static const auto all = [] {
    TextMap<std::string_view, NodeIndex> made;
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
  // One copy per thread: asked for keys of every file on every core, and a
  // shared expression takes a lock at each match.
  static thread_local const RE2 kVersion(R"(([0-9]{1,4})\.([0-9]{1,4})(?:\.([0-9]{1,4}))?(?:p([0-9]{1,4}))?)");
  std::string major, minor, point, patch;
  if (!RE2::FullMatch(text, kVersion, &major, &minor, &point, &patch)) return std::nullopt;
  auto number = [](const std::string& s) { return s.empty() ? 0 : std::stoi(s); };
  return GameVersion{number(major), number(minor), number(point), number(patch)};
}

bool KeyFacts::empty() const {
  return type == ValueType::Unknown && section.empty() && defaultValue.empty() && defaultFrom.empty() && unit.empty() &&
         accepted.empty() && !min && !max && since.empty() && status == KeyStatus::Read && replacedBy.empty() &&
         related.empty() && note.empty();
}

namespace {

// The Chinese name of a value type on a card.
std::string_view typeText(ValueType type) {
  switch (type) {
    case ValueType::Unknown: return "";
    case ValueType::Bool: return "布尔值（true 或 false）";
    case ValueType::Int: return "整数";
    case ValueType::Ints: return "整数列表（逗号分隔）";
    case ValueType::Float: return "数值";
    case ValueType::Time: return "时间（秒，可写作 2.5s）";
    case ValueType::String: return "文字";
    case ValueType::Text: return "玩家看到的文字（各语言另写 键名_语言代码，如 _zh、_en）";
    case ValueType::Strings: return "名称列表（逗号分隔）";
    case ValueType::Colour: return "颜色（#RRGGBB 或 #AARRGGBB）";
    case ValueType::Enum: return "固定取值之一";
    case ValueType::EnumList: return "固定取值的列表（逗号分隔）";
    case ValueType::UnitRef: return "单位名";
    case ValueType::UnitRefs: return "单位名列表（逗号分隔）";
    case ValueType::SectionRef: return "节的名称";
    case ValueType::SectionRefs: return "节的名称列表（逗号分隔）";
    case ValueType::File: return "文件路径";
    case ValueType::Sound: return "音效（游戏自带音效名或音频文件）";
    case ValueType::Logic: return "逻辑条件（true、false 或 if 条件）";
    case ValueType::LogicNumber: return "数值或逻辑表达式";
    case ValueType::LogicUnit: return "单位引用（self、parent、customTarget1 等，或给出单位的逻辑表达式）";
    case ValueType::Price: return "价格（资金数，或 资源=数量 列表）";
    case ValueType::Point: return "坐标（x,y）";
    case ValueType::Tags: return "标签列表（逗号分隔）";
    case ValueType::KeyValues: return "名称=值 的列表（逗号分隔）";
    case ValueType::ResourceRef: return "资源名（游戏自带的资源，或模组的 [resource_名称]、[global_resource_名称]）";
    case ValueType::Any: return "多种写法";
  }
  return "";
}

std::string unitText(std::string_view unit) {
  static const std::array<std::pair<std::string_view, std::string_view>, 6> kUnits = {{
      {"s", "秒"},
      {"degrees", "度"},
      {"pixels", "像素"},
      {"tiles", "格"},
      {"slots", "格位"},
      {"frames", "帧"},
  }};
  for (const auto& [name, text] : kUnits) {
    if (name == unit) return std::string(text);
  }
  return std::string(unit);
}

std::string joined(std::span<const std::string_view> items) {
  std::string out;
  for (auto item : items) out += (out.empty() ? "" : "、") + std::string(item);
  return out;
}

// A number as a card shows it: 0.5, 1, -2.
std::string numberText(double v) {
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

std::vector<FactLine> factLines(const KeyFacts& f) {
  std::vector<FactLine> out;
  if (f.type != ValueType::Unknown) {
    std::string type(typeText(f.type));
    if (!f.section.empty()) type += "：[" + std::string(f.section) + "_名称]";
    out.push_back({"类型", std::move(type)});
  }
  if (!f.accepted.empty()) out.push_back({"可选值", joined(f.accepted)});
  if (f.min && f.max) out.push_back({"取值范围", numberText(*f.min) + " 到 " + numberText(*f.max)});
  if (!f.defaultValue.empty()) out.push_back({"默认值", std::string(f.defaultValue)});
  if (!f.defaultFrom.empty()) out.push_back({"默认值", "同 " + std::string(f.defaultFrom)});
  if (!f.unit.empty()) out.push_back({"单位", unitText(f.unit)});
  if (!f.since.empty()) out.push_back({"加入版本", std::string(f.since)});
  if (f.status == KeyStatus::Old) {
    out.push_back({"状态", f.replacedBy.empty() ? std::string("旧写法，游戏仍然接受")
                                                : "旧写法，游戏仍然接受；新写法为 " + std::string(f.replacedBy)});
  } else if (f.status == KeyStatus::Unused) {
    out.push_back({"状态", "游戏不使用此键，写了没有效果"});
  }
  if (!f.related.empty()) out.push_back({"相关键", joined(f.related)});
  if (!f.note.empty()) out.push_back({"说明", std::string(f.note)});
  return out;
}

namespace {

KeyMatch lookUp(std::string_view node, std::string_view key, bool templates);

// What lookUp found past a node's exact keys, in its expressions, kept per
// thread: the checks of a mod ask the same few hundred such keys (action_1_*,
// a misspelt key) over and over, on every core, and an expression shared by
// the threads takes a lock that they all contend for at each match. Bounded:
// forgotten whole once it holds kMostRemembered keys.
class PatternMemo {
 public:
  const KeyMatch* find(const NodeIndex& index, bool templates, std::string_view key) const {
    const auto node = nodes_.find(&index);
    if (node == nodes_.end()) return nullptr;
    const auto& keys = node->second[templates];
    const auto found = keys.find(key);
    return found == keys.end() ? nullptr : &found->second;
  }
  void remember(const NodeIndex& index, bool templates, std::string_view key, const KeyMatch& match) {
    if (++size_ > kMostRemembered) {
      nodes_.clear();
      size_ = 1;
    }
    nodes_[&index][templates].emplace(std::string(key), match);
  }

 private:
  static constexpr size_t kMostRemembered = 1 << 14;
  std::unordered_map<const NodeIndex*, std::array<TextMap<std::string, KeyMatch>, 2>> nodes_;
  size_t size_ = 0;
};

// A key of `index` found by its expressions or as a language variant (lookUp's second half).
KeyMatch matchPatterns(const NodeIndex& index, std::string_view node, std::string_view key, bool templates) {
  for (const Pattern& p : index.patterns) {
    if (!templates && p.record) continue;
    if (p.match.gameKey && !p.match.gameKey->keysOf.empty()) {
      re2::StringPiece member;
      if (!RE2::FullMatch(key, *p.re, &member)) continue;
      const KeyMatch of = lookUp(p.match.gameKey->keysOf, std::string_view(member.data(), member.size()), templates);
      if (!of) continue;
      KeyMatch m = p.match;
      m.memberRow = of.row;
      m.memberKey = of.gameKey;
      return m;
    }
    if (RE2::FullMatch(key, *p.re)) return p.match;
  }
  // KEY_CODE: the game reads a language variant of every text it shows.
  if (const auto parts = splitLanguageVariant(key); parts && isLanguageCode(parts->code)) {
    const KeyMatch base = lookUp(node, parts->base, templates);
    const KeyFacts* facts = base.memberRow   ? &base.memberRow->facts
                            : base.memberKey ? &base.memberKey->facts
                                             : base.facts();
    if (facts && facts->type == ValueType::Text) return base;
  }
  return {};
}

KeyMatch lookUp(std::string_view node, std::string_view key, bool templates) {
  const auto& all = indexes();
  const auto it = all.find(node);
  if (it == all.end()) return {};
  const NodeIndex& index = it->second;
  if (const auto found = index.exact.find(key); found != index.exact.end()) return found->second;
  if (templates) {
    if (const auto found = index.templates.find(key); found != index.templates.end()) return found->second;
  }
  thread_local PatternMemo memo;
  if (const KeyMatch* known = memo.find(index, templates, key)) return *known;
  const KeyMatch found = matchPatterns(index, node, key, templates);
  memo.remember(index, templates, key, found);
  return found;
}

}  // namespace

KeyMatch findKey(std::string_view node, std::string_view key) { return lookUp(node, key, true); }

KeyMatch findWrittenKey(std::string_view node, std::string_view key) { return lookUp(node, key, false); }

const NodeVocabulary* findVocabulary(std::string_view node) {
  for (const NodeVocabulary* v : compiledVocabularies()) {
    if (v->name == node) return v;
  }
  return nullptr;
}

}  // namespace unitpack::package
