#include "model/checks.h"

#include <re2/re2.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <mutex>
#include <set>
#include <unordered_map>

#include "host/settings.h"
#include "host/text.h"
#include "model/key_info.h"
#include "model/logic_check.h"
#include "model/name_index.h"
#include "model/references.h"
#include "model/resource_check.h"
#include "model/suppressions.h"
#include "package/languages.h"
#include "package/other/diagnosis.h"
#include "package/vocabulary.h"

namespace unitpack::model {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The colour names the game's colour parser knows besides #RRGGBB.
bool isColourName(std::string_view v) {
  static const std::set<std::string, std::less<>> kNames = {"black",     "darkgray", "gray",    "lightgray", "white",
                                                            "red",       "green",    "blue",    "yellow",    "cyan",
                                                            "magenta",   "aqua",     "fuchsia", "darkgrey",  "grey",
                                                            "lightgrey", "lime",     "maroon",  "navy",      "olive",
                                                            "purple",    "silver",   "teal"};
  return kNames.count(lower(v)) > 0;
}

// mod-info.txt's minVersion as real mods write it: 1.15p9, or v1.15.
std::optional<package::GameVersion> readMinVersion(std::string_view text) {
  text = trim(text);
  if (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
  return package::parseGameVersion(text);
}

// What is known of a key of a node's section that needs a game version; the
// directives the game reads are listed with [core]'s keys.
const KeyInfo* versionedKey(std::string_view node, std::string_view key) {
  const KeyInfo* info = lookupKey(!key.empty() && key[0] == '@' ? "core" : node, key);
  return info && !info->since.empty() ? info : nullptr;
}

bool computed(std::string_view value) {
  return value.find("${") != std::string_view::npos || value.find("%{") != std::string_view::npos;
}

}  // namespace

// What the checks keep with a section's parse: the findings worked out from
// the section's own lines, as they stood at `headerLine`, and the settings
// that shaped them. Keys written twice are found again at each check (their
// messages name the line of the first), in the few sections that have them.
struct SectionMemo {
  int headerLine = 0;
  bool strict = false;
  std::string minVersion;
  // file and relatedFile unset: the file of the day is set as they are given out
  std::vector<Finding> lines, keys;     // of its lines, of its keys and values
  std::vector<std::string> resourceOf;  // beside `keys`: the resource an unknown-resource finding names
  bool repeatedKeys = false;
};

void SectionMemoDelete::operator()(SectionMemo* memo) const { delete memo; }

namespace {

// Moves a finding of a section by `lines` lines.
void moveBy(Finding& f, int lines) {
  f.span.line += lines;
  if (f.related) f.related->line += lines;
  for (auto& fix : f.fixes) fix.range.line += lines;
}

// The checks that read one section alone: its lines, its keys and their
// values. What they find depends on nothing but the section's own lines (and
// the strictness and minVersion, which the memo records), so a section that an
// edit leaves unchanged keeps its findings from the last check: an edit costs
// about the sections it touches. A check that needs other sections, the merged
// unit or the mod's other files belongs to FileChecker below.
class SectionChecks {
 public:
  SectionChecks(const ModFile& file, const std::string& minVersion, SectionMemos memos)
      : f_(file), minVersion_(minVersion), keepMemos_(memos == SectionMemos::Keep) {}

 protected:
  const ModFile& f_;
  const std::string& minVersion_;
  bool keepMemos_;
  bool strict_ = false;
  std::vector<Finding> out_;
  std::optional<std::optional<package::GameVersion>> declared_;  // mod-info.txt's minVersion, parsed once
  // The resources the values name, which only the whole file's checks can
  // judge: the unknown-resource finding at out_[index] stands if nobody defines it.
  std::vector<std::pair<size_t, std::string>> resourceUses_;
  ResourceLookup resourceKnown_;  // set by FileChecker; empty when resources are not judged

  Finding& add(Code code, Span span, std::string zh, std::string en) {
    Finding f;
    f.file = &f_;
    f.span = span;
    f.code = code;
    f.severity = info(code).severity;
    f.zh = std::move(zh);
    f.en = std::move(en);
    out_.push_back(std::move(f));
    return out_.back();
  }

  // The findings of one section: its memo's while they hold, else worked out
  // (and kept with the section, unless the check is a one-shot one).
  void section(const Section& sec) {
    const SectionMemo* kept = sec.memo.get();
    std::unique_ptr<SectionMemo, SectionMemoDelete> memo;
    if (!kept || kept->strict != strict_ || kept->minVersion != minVersion_) {
      memo.reset(new SectionMemo);
      memo->headerLine = sec.headerLine;
      memo->strict = strict_;
      memo->minVersion = minVersion_;
      std::vector<Finding> before = std::move(out_);
      out_.clear();
      sectionLines(sec);
      memo->lines = std::move(out_);
      out_.clear();
      memo->repeatedKeys = repeatedKeys(sec);
      out_.clear();
      resourceUses_.clear();
      sectionKeys(sec);
      memo->keys = std::move(out_);
      memo->resourceOf.resize(memo->keys.size());
      for (auto& [index, name] : resourceUses_) memo->resourceOf[index] = std::move(name);
      resourceUses_.clear();
      for (auto* list : {&memo->lines, &memo->keys}) {
        for (auto& f : *list) f.file = f.relatedFile = nullptr;
      }
      kept = memo.get();
      if (keepMemos_) sec.memo = std::move(memo);
      out_ = std::move(before);
    }
    give(sec, *kept, kept->lines, nullptr);
    if (kept->repeatedKeys) repeatedKeys(sec);
    give(sec, *kept, kept->keys, &kept->resourceOf);
  }

  // `resources` (beside `kept`): a finding that names a resource stands only if the resource is unknown.
  void give(const Section& sec, const SectionMemo& memo, const std::vector<Finding>& kept,
            const std::vector<std::string>* resources) {
    int lines = sec.headerLine - memo.headerLine;
    for (size_t i = 0; i < kept.size(); ++i) {
      if (resources && !(*resources)[i].empty() && (!resourceKnown_ || resourceKnown_((*resources)[i]))) continue;
      Finding& f = out_.emplace_back(kept[i]);
      f.file = &f_;
      if (f.related) f.relatedFile = &f_;
      moveBy(f, lines);
    }
  }

  // --- lines the game misreads
  void oddity(const Oddity& o) {
    switch (o.kind) {
      case Oddity::Kind::MergeMarker:
        add(Code::MergeConflict, o.span, "合并冲突标记：游戏会把这一行当成参数读错，请解决冲突后删除",
            "a merge conflict marker: resolve the conflict and remove it");
        break;
      case Oddity::Kind::UnclosedHeader:
        add(Code::UnclosedHeader, o.span, "节标题缺少右方括号 ]", "the section header has no closing ]");
        break;
      case Oddity::Kind::UnopenedHeader:
        add(Code::UnclosedHeader, o.span, "节标题缺少左方括号 [：游戏把它和下面的参数都算进上一节",
            "the section header has no opening [: the game reads it and the keys below as part of the section "
            "before");
        break;
      case Oddity::Kind::NoSeparator:
        add(Code::UnreadableLine, o.span, "这一行既不是节标题，也不是“参数: 值”，游戏读不懂",
            "the line is neither a header nor \"key: value\"; the game cannot read it");
        break;
    }
  }

  void keyLine(const KeyLine& k) {
    if (k.separator == Separator::FullWidthColon) {
      Span colon{k.keySpan.line, k.keySpan.end, k.valueSpan.begin};
      colon = trimmedColon(colon, "\xEF\xBC\x9A");
      auto& f = add(Code::FullWidthColon, colon, "全角冒号“：”：游戏只认半角冒号“:”，这一行读不出参数",
                    "a full-width colon: the game only reads \":\" and misses this key");
      f.fixes.push_back({"改成半角冒号", "use a half-width colon", colon, ":"});
    } else if (k.separator == Separator::Equals) {
      Span eq = trimmedColon({k.keySpan.line, k.keySpan.end, k.valueSpan.begin}, "=");
      auto& f =
          add(Code::EqualsSeparator, eq, "“参数=值”：游戏是否读出这一行尚不确定，它的参考资料只写“参数: 值”",
              "\"key=value\": whether the game reads this line is not known; its reference writes \"key: value\" only");
      f.fixes.push_back({"改成冒号", "use a colon", eq, ":"});
    }
    if (k.unterminated) {
      add(Code::UnterminatedString, k.valueSpan, "三引号 \"\"\" 没有结束：从这里到文件末尾都成了这个值",
          "the triple quote never ends: the rest of the file becomes this value");
    }
  }

  // The lines before the first header.
  void preamble() {
    int first = f_.source.sections.empty() ? f_.source.lineCount() : f_.source.sections.front().headerLine;
    for (const auto& o : f_.source.oddities) {
      if (o.span.line >= first) break;
      oddity(o);
    }
    for (const auto& k : f_.source.preamble) {
      keyLine(k);
      add(Code::KeyOutsideSection, k.keySpan, "参数 " + k.key + " 不在任何节里，游戏不会读它",
          "the key " + k.key + " stands before any section; the game does not read it");
    }
  }

  void sectionLines(const Section& sec) {
    const auto& odd = f_.source.oddities;
    auto from = std::lower_bound(odd.begin(), odd.end(), sec.headerLine,
                                 [](const Oddity& o, int line) { return o.span.line < line; });
    // A comment section's lines are notes the game never reads, whatever they
    // look like: "注意：", "a=b", "turret_1]" or "[draft" in them are prose.
    if (isCommentSection(sec.name)) return;
    for (auto o = from; o != odd.end() && o->span.line <= sec.lastLine; ++o) oddity(*o);
    for (const auto& k : sec.keys) keyLine(k);
  }

  // The separator itself inside the stretch between key and value.
  Span trimmedColon(Span between, std::string_view sep) const {
    std::string_view text = f_.source.line(between.line);
    size_t at = text.find(sep, static_cast<size_t>(between.begin));
    if (at == std::string::npos) return between;
    return {between.line, static_cast<int>(at), static_cast<int>(at + sep.size())};
  }

  // --- keys written twice in one section; true when there are any
  bool repeatedKeys(const Section& sec) {
    if (isCommentSection(sec.name)) return false;
    std::unordered_map<std::string_view, KeyLine> keys;
    bool any = false;
    for (const auto& k : sec.keys) {
      if (k.separator != Separator::Colon) continue;
      auto [kt, kfresh] = keys.emplace(k.key, k);
      if (kfresh) continue;
      any = true;
      // The same value twice is redundant; two values lose one of them.
      bool same = kt->second.value == k.value;
      std::string first = std::to_string(kt->second.keySpan.line + 1);
      auto& f = add(Code::DuplicateKey, k.keySpan,
                    "参数 " + k.key + " 在 [" + sec.name + "] 中重复出现（第 " + first + " 行已有）" +
                        (same ? "，值相同" : ""),
                    "the key " + k.key + " is written twice in [" + sec.name + "] (first on line " + first + ")" +
                        (same ? " with the same value" : "; only one value takes effect"));
      f.severity = strict_ ? Severity::Error : same ? Severity::Note : Severity::Warning;
      f.relatedFile = &f_;
      f.related = kt->second.keySpan;
      f.relatedZh = "第一次出现";
      f.relatedEn = "first written here";
    }
    return any;
  }

  // --- sections and keys the game does not know, values of the wrong type
  void sectionKeys(const Section& sec) {
    if (isFreeSection(sec.name)) return;
    auto node = nodeOfSection(sec.name);
    if (!node) return unknownSection(sec);
    for (const auto& k : sec.keys) {
      if (k.separator != Separator::Colon) continue;
      if (!k.key.empty() && k.key[0] == '@') {
        directive(k);
        continue;
      }
      auto info = lookupKey(*node, k.key);
      if (!info) {
        unknownKey(sec, *node, k);
        continue;
      }
      versions(*info, k);
      value(*info, sec, k);
    }
  }

  void unknownSection(const Section& sec) {
    static const std::vector<std::string> kPrefixes = [] {
      std::vector<std::string> out = {"core", "graphics", "attack", "movement", "ai", "template_", "comment_"};
      for (std::string p :
           {"turret_", "projectile_", "arm_", "leg_", "action_", "hiddenAction_", "effect_", "animation_",
            "attachment_", "canBuild_", "decal_", "placementRule_", "global_resource_", "resource_"}) {
        out.push_back(p);
      }
      return out;
    }();
    std::string name(sec.name);
    size_t us = name.find('_');
    std::string head = us == std::string::npos ? name : name.substr(0, us + 1);
    std::string suggestion;
    for (const auto& p : kPrefixes) {
      if (lower(p) == lower(head) || (head.size() > 3 && editDistance(p, head) <= 2)) {
        suggestion = p + (us == std::string::npos ? "" : name.substr(us + 1));
        break;
      }
    }
    std::string zh = "未知的节类型 [" + name + "]，游戏会忽略它",
                en = "unknown section type [" + name + "]; the game ignores it";
    if (!suggestion.empty() && suggestion != name) {
      zh += "；是不是 [" + suggestion + "]？";
      en += "; did you mean [" + suggestion + "]?";
    }
    auto& f = add(Code::UnknownSection, sec.nameSpan(), zh, en);
    if (!suggestion.empty() && suggestion != name) {
      f.fixes.push_back({"改成 [" + suggestion + "]", "change to [" + suggestion + "]", sec.nameSpan(), suggestion});
    }
  }

  void directive(const KeyLine& k) {
    static const std::set<std::string, std::less<>> kWhole = {"@copyFromSection", "@copyFrom_skipThisSection"};
    static const std::vector<std::string> kNamed = {"@define ", "@global ", "@memory "};
    if (kWhole.count(k.key)) return;
    for (const auto& p : kNamed) {
      if (k.key.substr(0, p.size()) == p && !trim(std::string_view(k.key).substr(p.size())).empty()) {
        if (const KeyInfo* info = versionedKey("core", k.key)) versions(*info, k);  // @memory needs 1.15
        return;
      }
    }
    add(Code::UnknownDirective, k.keySpan,
        "未知的指令 " + k.key + "（游戏认 @define、@global、@memory、@copyFromSection、@copyFrom_skipThisSection）",
        "unknown directive " + k.key +
            " (the game reads @define, @global, @memory, @copyFromSection, @copyFrom_skipThisSection)");
  }

  void unknownKey(const Section& sec, const std::string& node, const KeyLine& k) {
    if (unreadVariant(sec, node, k)) return;
    auto near = nearestKeys(node, k.key, 3);
    std::string zh = "[" + sec.name + "] 中没有参数 " + k.key + "，游戏不会读它";
    std::string en = "[" + sec.name + "] has no key " + k.key + "; the game does not read it";
    if (!near.empty()) {
      zh += "；是不是 " + near[0] + "？";
      en += "; did you mean " + near[0] + "?";
    }
    auto& f = add(Code::UnknownKey, k.keySpan, zh, en);
    for (const auto& n : near) f.fixes.push_back({"改成 " + n, "change to " + n, k.keySpan, n, near.size() == 1});
  }

  // KEY_CODE that the game does not read as a language variant: a code that
  // is none (displayName_zz), or a key that is no text shown to players
  // (name_zh). True when it is reported so.
  bool unreadVariant(const Section& sec, const std::string& node, const KeyLine& k) {
    const auto parts = package::splitLanguageVariant(k.key);
    const KeyInfo* base = parts && !parts->code.empty() ? lookupKey(node, parts->base) : nullptr;
    if (!base) return false;
    const std::string head = "[" + sec.name + "] 中没有参数 " + k.key + "：";
    const std::string headEn = "[" + sec.name + "] has no key " + k.key + ": ";
    const std::string code(parts->code), baseKey(parts->base);
    if (base->shownText && !package::isLanguageCode(code)) {
      auto& f = add(Code::UnknownKey, k.keySpan,
                    head + code + " 不是游戏认的语言代码（ISO 639-1 的两个小写字母，如 zh、en、ru），游戏不会读它",
                    headEn + code +
                        " is no language code the game reads (ISO 639-1, two lower-case letters such as zh, "
                        "en, ru); the game does not read it");
      if (const std::string lowered = lower(code); lowered != code && package::isLanguageCode(lowered)) {
        const std::string key = baseKey + "_" + lowered;
        f.zh += "；是不是 " + key + "？";
        f.en += "; did you mean " + key + "?";
        f.fixes.push_back({"改成 " + key, "change to " + key, k.keySpan, key});
      }
      return true;
    }
    if (!base->shownText && package::isLanguageCode(code)) {
      add(Code::UnknownKey, k.keySpan, head + baseKey + " 不是玩家看到的文字，游戏不读它的语言版本",
          headEn + baseKey + " is no text shown to players, and the game reads no language variant of it");
      return true;
    }
    return false;
  }

  void versions(const KeyInfo& info, const KeyLine& k) {
    if (!info.stillRead) {
      std::string zh = "游戏已不再读取参数 " + k.key, en = "the game no longer reads " + k.key;
      if (!info.replacement.empty()) {
        zh += "，请改用 " + info.replacement;
        en += "; use " + info.replacement;
      }
      add(Code::NoLongerRead, k.keySpan, zh, en);
    } else if (info.oldForm) {
      std::string zh = k.key + " 是旧写法，游戏仍然接受", en = k.key + " is an old form the game still accepts";
      if (!info.replacement.empty()) {
        zh += "；新写法是 " + info.replacement;
        en += "; the current form is " + info.replacement;
      }
      add(Code::OldForm, k.keySpan, zh, en);
    }
    const std::string& min = minVersion_;
    if (min.empty() || info.since.empty()) return;
    if (!declared_) declared_ = readMinVersion(min);
    auto needed = package::parseGameVersion(info.since);
    if (needed && *declared_ && **declared_ < *needed) {
      add(Code::NeedsNewerGame, k.keySpan,
          "参数 " + k.key + " 需要游戏 " + info.since + " 或更新版本，而 mod-info.txt 的 minVersion 是 " + min,
          "the key " + k.key + " needs game version " + info.since + " or later; mod-info.txt says minVersion " + min);
    }
  }

  // Every resource named is reported unknown here and judged when the findings are given out.
  static const ResourceLookup& askLater() {
    static const ResourceLookup unknown = [](std::string_view) { return false; };
    return unknown;
  }

  // What the value checks of logic_check.h and resource_check.h found, placed in the file.
  void report(const KeyLine& k, std::vector<LogicProblem> problems, size_t offset = 0) {
    for (auto& p : problems) {
      const int from = k.valueColumn(static_cast<int>(offset));
      Span at{k.valueSpan.line, from + p.begin, from + p.end};
      bool resource = p.code == Code::UnknownResource;
      auto& f = add(p.code, at, std::move(p.zh), std::move(p.en));
      if (p.fix) f.fixes.push_back({"改成 " + *p.fix, "change to " + *p.fix, at, *p.fix});
      if (resource) {
        resourceUses_.emplace_back(out_.size() - 1, std::string(k.value.substr(offset + static_cast<size_t>(p.begin),
                                                                               static_cast<size_t>(p.end - p.begin))));
      }
    }
  }

  // --- values against their type
  void value(const KeyInfo& info, const Section& sec, const KeyLine& k) {
    std::string_view v = k.value;
    if (k.tripleQuoted || cancelsInherited(v)) return;
    if (info.type == ValueType::Logic || info.type == ValueType::LogicNumber) {
      report(k, checkLogicExpression(k.value, askLater()));
    } else if (info.type == ValueType::LogicUnit || info.type == ValueType::UnitRefs) {
      // A unit of the world (setCustomTarget1: parent, or unitRef self.parent where a unit's name may stand).
      auto start =
          info.type == ValueType::LogicUnit ? unitReferenceStart(k.value).value_or(0) : unitReferenceStart(k.value);
      if (start) report(k, checkLogicExpression(k.value.substr(*start), askLater()), *start);
    }
    if (info.type == ValueType::Price) report(k, checkResourceList(k.value, askLater()));
    if (info.type == ValueType::ResourceRef) report(k, checkResourceName(k.value, askLater()));
    if (computed(v)) return;
    auto bad = [&](std::string_view zhWhat, std::string_view enWhat) {
      add(Code::InvalidValue, k.valueSpan.begin == k.valueSpan.end ? k.keySpan : k.valueSpan,
          k.key + " 的值 “" + std::string(v) + "” 不是" + zhWhat,
          "the value \"" + std::string(v) + "\" of " + k.key + " is not " + enWhat);
    };
    // Numbers may carry an s: the game reads them as seconds.
    static const RE2 kInt("[+-]?[0-9]+s?");
    static const RE2 kFloat("[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?s?");
    static const RE2 kTime("[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)s?");
    static const RE2 kColor("#([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})");
    switch (info.type) {
      case ValueType::Bool:
        if (lower(v) != "true" && lower(v) != "false" && lower(v).substr(0, 3) != "if ")
          bad("布尔值（true 或 false）", "a boolean (true or false)");
        break;
      case ValueType::Int:
        if (RE2::FullMatch(v, kFloat)) {
          // Seconds become whole frames: 1.5s is 90.
          if (!RE2::FullMatch(v, kInt) && v.back() != 's') decimalInWholeNumber(k);
        } else {
          bad("整数", "a whole number");
        }
        break;
      case ValueType::Float:
        if (!RE2::FullMatch(v, kFloat)) bad("数字", "a number");
        break;
      case ValueType::Time:
        if (!RE2::FullMatch(v, kTime))
          bad("时间（秒数，可带 s，如 20s）", "a time (seconds, optionally with s, such as 20s)");
        break;
      case ValueType::Color:
        if (!RE2::FullMatch(v, kColor) && !isColourName(v))
          bad("颜色（#RRGGBB 或 #AARRGGBB）", "a colour (#RRGGBB or #AARRGGBB)");
        break;
      case ValueType::Choice:
      case ValueType::Choices: choice(info, k); break;
      case ValueType::Logic: logic(k); break;
      default: break;
    }
    (void)sec;
  }

  // A number with a fraction where the game reads a whole number: whether it
  // rounds, cuts or refuses it is not known.
  void decimalInWholeNumber(const KeyLine& k) {
    auto& f = add(Code::InvalidValue, k.valueSpan,
                  k.key + " 的值 “" + std::string(k.value) + "” 不是整数；游戏会取整、截断还是拒绝它尚不确定",
                  "the value \"" + std::string(k.value) + "\" of " + k.key +
                      " is not a whole number; whether the game rounds, cuts or refuses it is not known");
    f.severity = Severity::Warning;
  }

  static bool isNumber(std::string_view text) {
    static const RE2 kNumber("[+-]?[0-9]+(\\.[0-9]+)?");
    return RE2::FullMatch(text, kNumber);
  }

  void choice(const KeyInfo& info, const KeyLine& k) {
    std::vector<Item> items =
        info.type == ValueType::Choices ? splitItems(k.value) : std::vector<Item>{{trim(k.value), 0}};
    for (const auto& item : items) {
      std::string_view word = item.text.substr(0, item.text.find('('));
      word = trim(word);
      bool known = std::any_of(info.accepted.begin(), info.accepted.end(),
                               [&](const std::string& a) { return lower(a) == lower(word); });
      if (known || word.empty()) continue;
      std::string list;
      for (const auto& a : info.accepted) list += (list.empty() ? "" : ", ") + a;
      Span at{k.valueSpan.line, k.valueColumn(item.begin), k.valueColumn(item.begin + static_cast<int>(word.size()))};
      if (isNumber(word) && std::all_of(info.accepted.begin(), info.accepted.end(), isNumber)) {
        // A number the reference does not list (techLevel: 4): the game may
        // well read it, so this is not sure.
        auto& f = add(Code::InvalidValue, at,
                      k.key + " 的值 " + std::string(word) + " 不在游戏参考资料列出的 " + list +
                          " 里；游戏是否接受它尚不确定",
                      "the game's reference lists " + list + " for " + k.key + ", not " + std::string(word) +
                          "; whether the game takes it is not known");
        f.severity = Severity::Warning;
        continue;
      }
      add(Code::InvalidValue, at, k.key + " 不接受 “" + std::string(word) + "”；可用的值：" + list,
          k.key + " does not take \"" + std::string(word) + "\"; it takes " + list);
    }
  }

  // Balanced brackets and quotes in a logic expression.
  void logic(const KeyLine& k) {
    std::string_view v = k.value;
    int depth = 0;
    char quote = 0;
    for (char c : v) {
      if (quote) {
        if (c == quote) quote = 0;
        continue;
      }
      if (c == '\'' || c == '"') quote = c;
      if (c == '(') ++depth;
      if (c == ')' && --depth < 0) break;
    }
    if (quote) {
      add(Code::LogicSyntax, k.valueSpan, "逻辑表达式里的引号没有闭合",
          "a quote in the logic expression is never closed");
    } else if (depth != 0) {
      add(Code::LogicSyntax, k.valueSpan, depth > 0 ? "逻辑表达式缺少右括号 )" : "逻辑表达式多了右括号 )",
          depth > 0 ? "the logic expression lacks a closing )" : "the logic expression has a ) too many");
    }
  }
};

// Sections by their names letter case aside (ASCII, as the game's file
// systems and lookups fold it): the first section of each name, in the unit's
// order.
class NoCaseIndex {
 public:
  explicit NoCaseIndex(const std::vector<MergedSection>& sections) : sections_(sections) {
    index_.reserve(sections.size());
    for (size_t i = 0; i < sections.size(); ++i) index_.emplace(sections[i].name, i, NameAt{sections_});
  }
  const MergedSection* find(std::string_view name) const {
    size_t at = index_.find(name, NameAt{sections_});
    return at == PlaceIndexLetterCaseAside::npos ? nullptr : &sections_[at];
  }

 private:
  struct NameAt {
    const std::vector<MergedSection>& sections;
    std::string_view operator()(size_t i) const { return sections[i].name; }
  };
  const std::vector<MergedSection>& sections_;
  PlaceIndexLetterCaseAside index_;
};

// What the whole file's checks found beyond its references, in position
// order, each given out with its lines: from `next` on, not yet given.
struct PendingFindings {
  std::vector<Finding> found;
  size_t next = 0;
};

// The checks over the whole file: repeated headers, inheritance, references
// and completeness, on the merged unit; each section's own findings come from
// SectionChecks.
class FileChecker : public SectionChecks {
 public:
  FileChecker(const Mod& mod, const ModFile& file, SectionMemos memos)
      : SectionChecks(file, mod.minVersion(), memos), mod_(mod) {}

  // Gives the findings out a batch at a time, in position order: the lines
  // before the first header, then each section. What the whole file's checks
  // find goes into the batch of the lines it concerns: the inheritance's
  // problems and completeness are worked out first (there are few), the
  // references section by section as the merged unit is there.
  void run(const CheckSettings& settings, const FindingSink& sink) {
    settings_ = &settings;
    sink_ = &sink;
    if (!f_.readError.empty()) {
      if (f_.readErrorAt.end > f_.readErrorAt.begin) {
        add(Code::FileUnreadable, f_.readErrorAt, "这个字节不是 UTF-8：文件不是 UTF-8 文本，请另存为 UTF-8",
            "this byte is not UTF-8: the file is not UTF-8 text (save it as UTF-8)");
      } else {
        add(Code::FileUnreadable, f_.readErrorAt, "无法读取文件：" + f_.readError,
            "cannot read the file: " + f_.readError);
      }
      return give();
    }
    unit_ = f_.loadedAsUnit();
    merged_ = unit_ ? merge(mod_, f_, MergeScope::Checks) : literal(f_);
    strict_ = strictness();
    resourceKnown_ = resourceLookup();
    resolveProblems();
    unreadMinVersion();
    resolved_ = whole();
    if (completenessOf(f_, merged_) == Completeness::Judged) completeness();
    completed_ = whole();
    const auto& sections = f_.source.sections;
    preamble();
    batch(-1, sections.empty() ? std::numeric_limits<int>::max() : sections.front().headerLine);
    FirstHeaders headers;  // grows with the names met: a file of many repeats has few
    for (size_t i = 0; i < sections.size(); ++i) {
      repeatedSection(sections[i], i, headers);
      section(sections[i]);
      batch(static_cast<int32_t>(i),
            i + 1 < sections.size() ? sections[i + 1].headerLine : std::numeric_limits<int>::max());
    }
  }

 private:
  const Mod& mod_;
  const CheckSettings* settings_ = nullptr;
  const FindingSink* sink_ = nullptr;
  bool unit_ = false;
  MergedUnit merged_;
  PendingFindings resolved_, completed_;
  std::optional<std::set<std::string, std::less<>>> defined_;
  std::optional<NoCaseIndex> byLowerName_;
  std::optional<std::vector<MergedUnit>> readers_;  // the units that read a file not loaded as one, merged
  std::string lookedUp_;                            // hasSection()'s name

  // Findings come in position order, and in the order found where two share one.
  static bool before(const Finding& a, const Finding& b) {
    return std::tie(a.span.line, a.span.begin) < std::tie(b.span.line, b.span.begin);
  }
  // Most batches' findings come in order already, and a stable sort takes a buffer each time.
  void sortFrom(size_t first) {
    auto from = out_.begin() + static_cast<long>(first);
    if (!std::is_sorted(from, out_.end(), before)) std::stable_sort(from, out_.end(), before);
  }

  // What the whole file's checks found so far, sorted and taken out of out_.
  PendingFindings whole() {
    sortFrom(0);
    PendingFindings p{std::move(out_), 0};
    out_.clear();
    return p;
  }
  // Moves the findings of `p` on lines before `end` to out_.
  void takeBefore(PendingFindings& p, int end) {
    for (; p.next < p.found.size() && p.found[p.next].span.line < end; ++p.next) {
      out_.push_back(std::move(p.found[p.next]));
    }
  }

  // Completes the batch of section `index` (-1: the preamble), whose lines
  // end before line `end`, and gives it out. out_ holds what its own checks
  // found; each section's findings lie on its own lines, so sorted one
  // section at a time they are in order, and what the whole file's checks
  // find there is merged in (after its own where two share a place).
  void batch(int32_t index, int end) {
    sortFrom(0);
    size_t rest = out_.size();
    takeBefore(resolved_, end);
    references(index);
    takeBefore(completed_, end);
    sortFrom(rest);
    std::inplace_merge(out_.begin(), out_.begin() + static_cast<long>(rest), out_.end(), before);
    give();
  }

  // Gives out_ to the sink under the settings (codes off or re-severitied), unless nothing is left.
  void give() {
    std::erase_if(out_, [&](Finding& f) {
      auto s = settings_->apply(f);
      if (s) f.severity = *s;
      return !s;
    });
    if (!out_.empty()) (*sink_)(std::move(out_));
    out_.clear();
  }

  bool strictness() const {
    const MergedKey* k = merged_.find("core", "strictLevel");
    return k && trim(k->value) != "0" && !trim(k->value).empty();
  }

  Span lineSpan(int line) const {
    std::string_view text = f_.source.line(line);
    size_t b = text.find_first_not_of(" \t");
    size_t e = text.find_last_not_of(" \t\r");
    if (b == std::string::npos) return {line, 0, 0};
    return {line, static_cast<int>(b), static_cast<int>(e + 1)};
  }

  // The first header of each name so far (name → its place in the file's
  // sections), and what the repeats of a name are told, made at its first
  // repeat: a file of many sections, each named once, holds one slot a name.
  struct Told {
    std::string zh, en;                            // the repeats that write a key of an earlier header again
    std::string unsureZh, unsureEn;                // those that write none of their keys
    std::set<std::string_view, std::less<>> keys;  // those of the headers of the name so far
  };
  struct FirstHeaders {
    PlaceIndex names;                       // a place and a hash a slot: the name is read from the section
    std::unordered_map<size_t, Told> told;  // by the first's place
  };

  // --- headers written twice
  void repeatedSection(const Section& sec, size_t place, FirstHeaders& seen) {
    const auto& sections = f_.source.sections;
    auto [at, fresh] =
        seen.names.emplace(sec.name, place, [&](size_t p) { return std::string_view(sections[p].name); });
    if (fresh) return;
    const Section& first = sections[at];
    auto [told, made] = seen.told.try_emplace(at);
    Told& t = told->second;
    if (made) {  // a name repeated a hundred times says the same a hundred times
      std::string line = std::to_string(first.headerLine + 1);
      t.zh = "节 [" + sec.name + "] 重复出现（第 " + line + " 行已有）";
      t.en = "the section [" + sec.name + "] is written twice (first on line " + line + ")";
      t.unsureZh = t.zh + "；两处没有相同的参数，游戏是否把它们合成一节" +
                   (strict_ ? "、strictLevel: 1 时是否拒绝" : "") + "尚不确定";
      t.unsureEn = t.en + "; the two share no key, and whether the game reads them as one section" +
                   (strict_ ? " or refuses them under strictLevel: 1" : "") + " is not known";
      for (const auto& k : first.keys) t.keys.insert(k.key);
    }
    // Under strictLevel: 1 the game refuses a key written twice; of a header alone that is not known.
    const bool repeatsKey =
        std::any_of(sec.keys.begin(), sec.keys.end(), [&](const KeyLine& k) { return t.keys.count(k.key) > 0; });
    for (const auto& k : sec.keys) t.keys.insert(k.key);  // a third header may repeat the second's
    auto& f =
        add(Code::DuplicateSection, sec.nameSpan(), repeatsKey ? t.zh : t.unsureZh, repeatsKey ? t.en : t.unsureEn);
    f.severity = strict_ && repeatsKey ? Severity::Error : Severity::Warning;
    f.relatedFile = &f_;
    f.related = first.nameSpan();
    f.relatedZh = "第一次出现";
    f.relatedEn = "first written here";
  }

  // Whether a resource exists: the game's, the merged unit's or any file's of
  // the mod. Only a mod known whole says which resources exist (a loose folder
  // may use resources defined elsewhere): empty otherwise.
  ResourceLookup resourceLookup() {
    if (!mod_.isWhole()) return {};
    return [this](std::string_view name) {
      if (isGameResourceName(name)) return true;
      const std::string n(name);
      if (merged_.find("resource_" + n) || merged_.find("global_resource_" + n)) return true;
      return mod_.definesResource(name);
    };
  }

  // --- inheritance problems met in this file
  void resolveProblems() {
    for (const auto& p : merged_.problems) {
      if (p.file != &f_) continue;
      switch (p.kind) {
        case ResolveProblem::Kind::MissingFile: missingFile(p); break;
        case ResolveProblem::Kind::Cycle:
          add(Code::InheritanceCycle, p.span, "copyFrom " + p.target + " 绕回了自身：继承成环，游戏无法加载",
              "copyFrom " + p.target + " leads back to this file: the inheritance is a cycle");
          break;
        case ResolveProblem::Kind::MissingSection:
          add(Code::MissingSectionRef, p.span, "@copyFromSection 的节 [" + p.target + "] 不存在",
              "the @copyFromSection section [" + p.target + "] does not exist");
          break;
        case ResolveProblem::Kind::SectionCycle:
          add(Code::InheritanceCycle, p.span, "@copyFromSection [" + p.target + "] 绕回了自身",
              "@copyFromSection [" + p.target + "] leads back to itself");
          break;
        case ResolveProblem::Kind::TooDeep:
          add(Code::InheritanceTooDeep, p.span,
              "copyFrom 的继承超过 " + std::to_string(kMaxInheritanceDepth) + " 层（在 " + p.target + " 处停止）",
              "the copyFrom chain is deeper than " + std::to_string(kMaxInheritanceDepth) + " files (followed up to " +
                  p.target + ")");
          break;
        case ResolveProblem::Kind::SectionTooDeep:
          add(Code::InheritanceTooDeep, p.span,
              "@copyFromSection 嵌套超过 " + std::to_string(kMaxInheritanceDepth) + " 层（[" + p.target + "] 未读入）",
              "@copyFromSection is nested deeper than " + std::to_string(kMaxInheritanceDepth) + " sections ([" +
                  p.target + "] not pulled in)");
          break;
        case ResolveProblem::Kind::DefineTooLarge: {
          std::string bound = std::to_string(kMaxDefinedValue / 1024) + " KiB";
          add(Code::DefineTooLarge, p.span,
              p.target + " 的值代入 ${…} 后超过 " + bound + "（或整个单位的上限）：保持原样",
              "the value of " + p.target + " with ${…} replaced would pass " + bound +
                  " (or the unit's bound): left as written");
          break;
        }
      }
    }
  }

  // A minVersion that is no version switches the version checks off: the
  // first key of the file whose version they would compare says so.
  void unreadMinVersion() {
    const std::string& min = mod_.minVersion();
    if (min.empty() || readMinVersion(min)) return;
    for (const auto& sec : f_.source.sections) {
      const auto node = nodeOfSection(sec.name);
      if (!node) continue;
      for (const auto& k : sec.keys) {
        const KeyInfo* info = k.separator == Separator::Colon ? versionedKey(*node, k.key) : nullptr;
        if (!info) continue;
        const std::string line = std::to_string(mod_.minVersionLine());
        add(Code::UnreadableVersion, k.keySpan,
            "mod-info.txt 第 " + line + " 行的 minVersion “" + min +
                "” 不是游戏版本号（如 1.15、1.15p9），参数需要的游戏版本都没有检查（" + std::string(k.key) + " 需要 " +
                info->since + "）",
            "minVersion \"" + min + "\" on line " + line +
                " of mod-info.txt is no game version (such as 1.15 or 1.15p9): the versions keys need are not checked "
                "(" +
                std::string(k.key) + " needs " + info->since + ")");
        return;
      }
    }
  }

  // A copyFrom file that is not there, or only with other letter case.
  void missingFile(const ResolveProblem& p) {
    PathRef path = splitPath(p.target);
    auto at = mod_.resolvePath(f_, path);
    if (const ModFile* other = at ? mod_.fileInOtherCase(*at) : nullptr) {
      return letterCase(p.span, "copyFrom 的文件", "the copyFrom file", p.target, path, other->path());
    }
    std::error_code ec;
    if (at && fs::is_regular_file(*at, ec)) {
      add(Code::CopyExtension, p.span,
          "copyFrom 的文件 " + p.target + " 不是 .ini 或 .template 文件：不确定游戏是否读取它，它给的内容这里也不检查",
          "the copyFrom file " + p.target +
              " is neither .ini nor .template: whether the game reads it is not sure, and what it gives is not "
              "checked");
      return;
    }
    if (const ModFile* other = at ? otherExtension(*at) : nullptr) {
      fs::path base = path.root == PathRoot::ModRoot ? mod_.root() : f_.path().parent_path();
      std::string spelt = path.prefix + other->path().lexically_relative(base).generic_string();
      auto& f = add(Code::CopyExtension, p.span,
                    "copyFrom 的文件 " + p.target + " 不存在，只有扩展名不同的 " + spelt + "：不确定游戏会不会找到它",
                    "the copyFrom file " + p.target + " does not exist, only " + spelt +
                        " with another extension: whether the game finds it is not sure");
      f.fixes.push_back({"改成 " + spelt, "change to " + spelt, p.span, spelt});
      return;
    }
    add(Code::MissingFile, p.span, "copyFrom 的文件 " + p.target + " 不存在",
        "the copyFrom file " + p.target + " does not exist");
  }

  // A unit or template file of the folder of `path` named as it is but for
  // the extension (base.template for base.ini, base.ini for base), or nullptr.
  const ModFile* otherExtension(const fs::path& path) const {
    fs::path stem = path.extension() == ".ini" || path.extension() == ".template" ? path.stem() : path.filename();
    for (const ModFile* f : mod_.files()) {
      fs::path p = f->path();
      if (p.parent_path() == path.parent_path() && p.stem() == stem) return f;
    }
    return nullptr;
  }

  // A file named in other letter case than its own: the file systems of
  // Android and Linux tell the two apart, that of Windows does not. The
  // finding names the real spelling and gives it as the fix.
  void letterCase(Span span, std::string_view zhWhat, std::string_view enWhat, std::string_view written,
                  const PathRef& path, const fs::path& real) {
    fs::path base = path.root == PathRoot::ModRoot ? mod_.root() : f_.path().parent_path();
    std::string spelt = path.prefix + real.lexically_relative(base).generic_string();
    auto& f = add(Code::LetterCase, span,
                  std::string(zhWhat) + " " + std::string(written) + " 与实际的 " + spelt +
                      " 只差大小写：Windows 上找得到，Android 和 Linux 上找不到",
                  std::string(enWhat) + " " + std::string(written) + " is " + spelt +
                      " in other letter case: Windows finds it, Android and Linux do not");
    f.fixes.push_back({"改成 " + spelt, "change to " + spelt, span, spelt});
  }

  // --- references that do not resolve, of one section (-1: the preamble)
  void references(int32_t section) {
    if (f_.kept != KeptReferences::All) {
      // The file keeps only what its inheritance reads: the section's are worked out here, and dropped.
      for (const auto& r : sectionReferencesOf(f_.source, section)) reference(r);
      return;
    }
    const auto& starts = f_.sectionReferences;
    size_t begin = section < 0 ? 0 : starts[static_cast<size_t>(section)];
    size_t next = static_cast<size_t>(section + 1);
    size_t end = next < starts.size() ? starts[next] : f_.references.size();
    for (size_t r = begin; r < end; ++r) reference(f_.references[r]);
  }

  void reference(const Reference& r) {
    // Names inside the unit resolve in the merged unit; a file that is not a
    // unit is only complete in the units that read it, so its names are not judged.
    switch (r.kind) {
      case RefKind::File:
      case RefKind::Section:  // through the merge
      case RefKind::Memory:
      case RefKind::Resource: break;  // the price check judges resource names
      case RefKind::Turret:
      case RefKind::Projectile:
      case RefKind::Effect:
      case RefKind::Animation:
      case RefKind::Leg:
        if (unit_) sectionRef(r);
        break;
      case RefKind::Action:
        if (unit_ && !hasSection("action_", r.name()) && !hasSection("hiddenAction_", r.name())) {
          missingTarget(r, "[action_" + r.name() + "] 或 [hiddenAction_" + r.name() + "]",
                        "[action_" + r.name() + "] or [hiddenAction_" + r.name() + "]");
        }
        break;
      case RefKind::Define:
        if (unit_) define(r);
        break;
      case RefKind::Unit: unitRef(r); break;
      case RefKind::Image:
      case RefKind::Sound: asset(r); break;
    }
  }

  // Whether the merged unit has the section prefix + name; asked for every
  // reference at every check, so the name is made in one reused text.
  bool hasSection(std::string_view prefix, std::string_view name) {
    lookedUp_.assign(prefix).append(name);
    return merged_.find(lookedUp_) != nullptr;
  }

  void sectionRef(const Reference& r) {
    if (hasSection(prefixText(r.prefix), r.name())) return;
    // Legs and arms share one vocabulary: a leg reference may name an arm, but
    // a leg's own copyFrom names another leg.
    if (r.kind == RefKind::Leg && r.prefix == TargetPrefix::Leg && r.sectionName(f_.source).substr(0, 4) != "leg_" &&
        hasSection("arm_", r.name())) {
      return;
    }
    std::string target = r.target();
    missingTarget(r, "[" + target + "]", "[" + target + "]");
  }

  // The merged unit's first section named so letter case aside, or nullptr; the index is made once.
  const MergedSection* sectionInAnyCase(std::string_view name) {
    if (!byLowerName_) byLowerName_.emplace(merged_.sections);
    return byLowerName_->find(name);
  }

  void missingTarget(const Reference& r, const std::string& zhWhat, const std::string& enWhat) {
    std::string_view key = r.key(f_.source);
    // The game finds sections by their exact name: one that differs in case only is not it.
    std::string wanted = lower(r.target());
    for (const std::string& name : {wanted, "action_" + wanted, "hiddenaction_" + wanted}) {
      const MergedSection* found = sectionInAnyCase(name);
      if (!found) continue;
      std::string shown(found->name);
      // The reference written as the section is named: `deploy` for `Deploy` of [animation_deploy].
      std::string spelt = std::string(r.text.substr(0, r.nameBegin)) + shown.substr(shown.size() - r.name().size()) +
                          std::string(r.text.substr(r.nameBegin + r.nameSize));
      auto& f = add(Code::LetterCase, r.span,
                    std::string(key) + " 指向的 " + zhWhat + " 不存在，只有大小写不同的 [" + shown +
                        "]：游戏按节名原样查找，在哪个系统上都找不到",
                    std::string(key) + " names " + enWhat + ", which does not exist; [" + shown +
                        "] differs from it in letter case only, and the game finds a section by its exact name "
                        "on every system");
      f.fixes.push_back({"改成 " + spelt, "change to " + spelt, r.span, spelt});
      return;
    }
    add(Code::MissingTarget, r.span, std::string(key) + " 指向的 " + zhWhat + " 不存在",
        std::string(key) + " names " + enWhat + ", which does not exist");
  }

  void define(const Reference& r) {
    std::string_view name = r.name();
    if (size_t dot = name.find('.'); dot != std::string_view::npos) {
      std::string section(name.substr(0, dot));
      if (section == "section" || merged_.find(section)) return;  // a key computed at load: judged by the game
      add(Code::UndefinedName, r.span, "${" + r.name() + "} 中的节 [" + section + "] 不存在",
          "the section [" + section + "] of ${" + r.name() + "} does not exist");
      return;
    }
    if (definedNames().count(name)) return;
    add(Code::UndefinedName, r.span, "${" + r.name() + "} 没有定义（用 @define 或 @global 定义）",
        "${" + r.name() + "} is not defined (define it with @define or @global)");
  }

  // Every @define and @global name of the merged unit, gathered once.
  const std::set<std::string, std::less<>>& definedNames() {
    if (!defined_) {
      defined_.emplace();
      for (const auto& s : merged_.sections) {
        for (const auto& k : s.keys) {
          std::string_view key = k.key;
          for (std::string_view p : {"@define ", "@global "}) {
            if (key.substr(0, p.size()) == p) defined_->emplace(trim(key.substr(p.size())));
          }
        }
      }
    }
    return *defined_;
  }

  void unitRef(const Reference& r) {
    // Only a whole mod (its root holds mod-info.txt) says which units exist: a
    // loose folder may name units defined elsewhere.
    if (!mod_.isWhole()) return;
    if (r.name().empty() || lower(r.name()) == "none" || Mod::isGameUnit(r.name())) return;
    if (mod_.hasUnitNamed(r.name())) return;
    // The list of the game's own units is not known to be whole: a name the
    // mod lacks may be one of them, unless it is close to a name the mod
    // gives a unit (which it then most likely misspells) or is no name the
    // game gives its units, which are all written in ASCII letters.
    auto near = mod_.unitNamesNear(r.name(), 3);
    if (near.empty()) {
      if (std::all_of(r.name().begin(), r.name().end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return;
      }
      add(Code::UnknownUnit, r.span, "模组里没有单位 " + r.name() + "（游戏自带单位的名字都是英文，也不会是它）",
          "no unit named " + r.name() + " in this mod (and the game's own units all have English names)");
      return;
    }
    std::string zh, en;
    for (const auto& n : near) {
      zh += (zh.empty() ? "" : "、") + n;
      en += (en.empty() ? "" : ", ") + n;
    }
    auto& f =
        add(Code::UnknownUnit, r.span,
            "模组里没有单位 " + r.name() + "，已知的游戏自带单位里也没有；模组有相近的单位 " + zh + "，是不是写错了？",
            "no unit named " + r.name() + " in this mod or among the game's known units; the mod has " + en +
                ": a misspelling?");
    if (near.size() == 1) f.fixes.push_back({"改成 " + near[0], "change to " + near[0], r.span, near[0]});
  }

  void asset(const Reference& r) {
    PathRef path = splitPath(r.name());
    if (path.root == PathRoot::Game) return;  // the game's own files
    if (r.kind == RefKind::Sound && path.prefix.empty() && r.name().find('.') == std::string::npos) {
      if (!Mod::isGameSound(r.name())) {
        add(Code::UnknownSound, r.span, "游戏没有名为 " + r.name() + " 的自带音效，也不是音频文件",
            "the game has no sound named " + r.name() + ", and it is no sound file");
      }
      return;
    }
    if (!mod_.hasAssets()) return;  // a copy of the text files alone: pictures and sounds are not there
    auto at = mod_.resolvePath(f_, path);
    if (!at || mod_.assetExists(*at) || overriddenByEveryReader(r)) return;
    bool image = r.kind == RefKind::Image;
    std::string_view zhWhat = image ? "图片文件" : "音频文件", enWhat = image ? "the image file" : "the sound file";
    if (auto real = mod_.assetInOtherCase(*at)) return letterCase(r.span, zhWhat, enWhat, r.name(), path, *real);
    add(image ? Code::MissingImage : Code::MissingSound, r.span,
        std::string(zhWhat) + " " + std::string(r.name()) + " 不存在",
        std::string(enWhat) + " " + std::string(r.name()) + " does not exist");
  }

  // True when the file is not loaded as a unit (a dont_load base, a
  // template) and every unit that reads it gives the key of `r` a value of
  // its own: the game never reads the line then. So is a line of a file that
  // no unit of a whole mod reads; in a loose folder, a unit elsewhere may.
  bool overriddenByEveryReader(const Reference& r) {
    if (unit_) return false;
    if (!readers_) {
      readers_.emplace();
      for (const ModFile* d : mod_.dependants(f_.path())) {
        if (d->loadedAsUnit()) readers_->push_back(merge(mod_, *d, MergeScope::Everything));
      }
    }
    if (readers_->empty()) return mod_.isWhole();
    std::string_view section = r.sectionName(f_.source), key = r.key(f_.source);
    return std::none_of(readers_->begin(), readers_->end(), [&](const MergedUnit& unit) {
      const MergedKey* k = unit.find(section, key);
      return k && k->file == &f_ && k->origin().line == r.span.line;
    });
  }

  // --- required sections and keys on the merged unit
  void completeness() {
    for (const auto& req : requiredSections()) {
      const MergedSection* s = merged_.find(req.section);
      // The Chinese messages are the package's diagnosis, word for word.
      std::string header = "[" + req.section + "]";
      if (!s) {
        add(Code::MissingSection, lineSpan(0), package::message({header, {}}),
            "the unit has no " + header + " section (nor does any file it inherits)");
        continue;
      }
      const Section* own = f_.source.find(req.section);
      for (const auto& key : req.keys) {
        if (s->find(key)) continue;
        Span at = own ? own->nameSpan() : firstLine();
        // Written with a separator the game misses: the line's own finding
        // says how to write it, this one that the unit lacks the key.
        if (auto missed = own ? missedKey(*own, key) : std::nullopt) {
          std::string line = std::to_string(missed->keySpan.line + 1);
          std::string zh = missed->separator == Separator::Equals ? "等号“=”" : "全角冒号“：”";
          std::string en = missed->separator == Separator::Equals ? "\"=\"" : "a full-width colon";
          auto& f =
              add(Code::MissingKey, at,
                  package::message({header, key}) + "：第 " + line + " 行的 " + key + " 用了" + zh + "，游戏读不到它",
                  header + " lacks " + key + ": line " + line + " writes it with " + en +
                      ", which the game does not read");
          f.relatedFile = &f_;
          f.related = missed->keySpan;
          f.relatedZh = "游戏读不到的写法";
          f.relatedEn = "written so the game misses it";
          continue;
        }
        auto& f = add(Code::MissingKey, at, package::message({header, key}),
                      header + " lacks " + key + " (nor does any file it inherits give it)");
        std::string example = exampleValue(req.section, key);
        if (own && !example.empty()) {
          int line = own->headerLine + 1;
          f.fixes.push_back({"插入 " + key + ": " + example,
                             "insert " + key + ": " + example,
                             {line, 0, 0},
                             key + ": " + example + "\n",
                             false});  // the value is only an example
        }
      }
    }
  }

  // The key line of `section` that writes `key` with a separator the game misses.
  static std::optional<KeyLine> missedKey(const Section& section, std::string_view key) {
    for (const auto& k : section.keys) {
      if (k.key == key && k.separator != Separator::Colon) return k;
    }
    return std::nullopt;
  }

  Span firstLine() const {
    if (!f_.source.sections.empty()) return f_.source.sections.front().nameSpan();
    return {0, 0, 0};
  }
};

}  // namespace

Completeness completenessOf(const ModFile& file, const MergedUnit& merged) {
  if (!file.readError.empty()) return Completeness::Unreadable;
  if (file.kind == FileKind::Template) return Completeness::Template;
  if (file.dontLoad) return Completeness::Base;
  if (merged.inheritsFromGame) return Completeness::FromGame;
  bool missing = std::any_of(merged.problems.begin(), merged.problems.end(),
                             [](const ResolveProblem& p) { return p.kind == ResolveProblem::Kind::MissingFile; });
  return missing ? Completeness::FromMissingFile : Completeness::Judged;
}

std::pair<std::string, std::string> notJudgedReason(Completeness c) {
  switch (c) {
    case Completeness::Judged: return {};
    case Completeness::Template:
      return {"这是 .template 文件，游戏只通过 copyFrom 读它，不把它当作单位加载：完整性在读它的单位里判断",
              "a .template file, which the game reads only through copyFrom and never loads as a unit: its "
              "completeness is judged in the units that read it"};
    case Completeness::Base:
      return {"这是写了 dont_load: true 的基础文件，游戏不把它当作单位加载：完整性在复制它的单位里判断",
              "a base that says dont_load: true, which the game does not load as a unit: its completeness is "
              "judged in the units that copy it"};
    case Completeness::FromGame:
      return {"它通过 copyFrom 继承游戏自带的文件，那些文件可能补上任何参数：不判断完整性",
              "it inherits a file of the game itself through copyFrom, which may give it anything: completeness "
              "is not judged"};
    case Completeness::FromMissingFile:
      return {"它 copyFrom 的文件不存在，那个文件可能补上任何参数：不判断完整性",
              "a file it copies from does not exist and might give it anything: completeness is not judged"};
    case Completeness::Unreadable: return {"文件无法读取", "the file cannot be read"};
  }
  return {};
}

void CheckSettings::read(const std::map<std::string, std::string>& flat, std::vector<std::string>& problems) {
  constexpr std::string_view kTable = "checks.";
  for (const auto& [key, value] : flat) {
    if (key.substr(0, kTable.size()) != kTable) continue;
    std::string code = key.substr(kTable.size());
    if (!codeNamed(code)) {
      problems.push_back("unknown check code " + code);
      continue;
    }
    if (value == "off") {
      overrides[code] = std::nullopt;
    } else if (auto s = severityNamed(value)) {
      overrides[code] = s;
    } else {
      problems.push_back("checks." + code + ": \"" + value + "\" is none of off, error, warning, note");
    }
  }
}

void CheckSettings::readFile(const fs::path& file, std::vector<std::string>& problems) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return;
  std::string error;
  auto text = host::readUserFile(file.string(), error);
  if (!text) {
    problems.push_back(error);
    return;
  }
  auto flat = host::parseFlatToml(*text, error);
  if (!flat) {
    problems.push_back(file.string() + ":" + error);
    return;
  }
  std::vector<std::string> found;
  read(*flat, found);
  for (auto& p : found) problems.push_back(file.string() + ": " + p);
}

std::optional<Severity> CheckSettings::apply(const Finding& f) const {
  auto it = overrides.find(codeId(f.code));
  if (it == overrides.end()) return f.severity;
  return it->second;
}

void checkFile(const Mod& mod, const ModFile& file, const CheckSettings& settings, SectionMemos memos,
               const FindingSink& sink) {
  Suppressions suppressions(file);
  if (suppressions.empty()) return FileChecker(mod, file, memos).run(settings, sink);
  FileChecker(mod, file, memos).run(settings, [&](std::vector<Finding>&& batch) {
    suppressions.filter(batch);
    if (!batch.empty()) sink(std::move(batch));
  });
  std::vector<Finding> unused;
  for (auto& f : suppressions.unused(file)) {
    if (auto severity = settings.apply(f)) {
      f.severity = *severity;
      unused.push_back(std::move(f));
    }
  }
  if (!unused.empty()) sink(std::move(unused));
}

std::vector<Finding> checkFile(const Mod& mod, const ModFile& file, const CheckSettings& settings, SectionMemos memos) {
  std::vector<Finding> found;
  checkFile(mod, file, settings, memos, [&](std::vector<Finding>&& batch) { appendFindings(found, std::move(batch)); });
  return found;
}

void appendFindings(std::vector<Finding>& to, std::vector<Finding>&& batch) {
  if (to.empty()) {
    to = std::move(batch);
  } else {
    to.insert(to.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
  }
}

}  // namespace unitpack::model
