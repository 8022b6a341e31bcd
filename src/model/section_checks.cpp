/*
 * Turns the key lines, odd lines and values of a parsed file into findings with Chinese and
 * English wording and, where one is known, a fix. section() runs the line, repeated-key and key
 * checks in that order, keeps the line and key results in the section's memo, and give() copies
 * them out for the place the section has now. Resource names are reported as unknown while the
 * memo is made, and give() drops those the mod turns out to have. The checks write through add()
 * into out_, which section() empties between its stages. preamble() covers the lines before the
 * first header and uses no memo.
 */
#include "model/section_checks.h"

#include <re2/re2.h>

#include <algorithm>
#include <memory>
#include <set>
#include <unordered_map>

#include "host/text.h"
#include "model/references.h"
#include "model/resource_check.h"
#include "package/languages.h"

namespace unitpack::model {

namespace {

// The colour names the game's colour parser knows besides #RRGGBB.
bool isColourName(std::string_view v) {
  // Names stand here in lower case because the word is lowered before the lookup: "Red" finds
  // "red". A name added with a capital would not be found.
  static const std::set<std::string, std::less<>> kNames = {"black",     "darkgray", "gray",    "lightgray", "white",
                                                            "red",       "green",    "blue",    "yellow",    "cyan",
                                                            "magenta",   "aqua",     "fuchsia", "darkgrey",  "grey",
                                                            "lightgrey", "lime",     "maroon",  "navy",      "olive",
                                                            "purple",    "silver",   "teal"};
  return kNames.count(host::asciiLower(v)) > 0;
}

// True for a value with a ${ or %{ part. Its final text is not known here, so the literal checks
// in value() leave it alone.
bool computed(std::string_view value) {
  return value.find("${") != std::string_view::npos || value.find("%{") != std::string_view::npos;
}

}  // namespace

// Drops blanks and one leading v or V before parsing, so "v1.15" reads as "1.15". Empty when the
// rest is no version.
std::optional<package::GameVersion> readMinVersion(std::string_view text) {
  text = trim(text);
  if (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
  return package::parseGameVersion(text);
}

// Looks a key up for its version alone: null for an unknown key and also for a known one with no
// `since`. Keys starting with @ are looked up under core, whichever section they stand in.
const KeyInfo* versionedKey(std::string_view node, std::string_view key) {
  const KeyInfo* info = lookupKey(!key.empty() && key[0] == '@' ? "core" : node, key);
  return info && !info->since.empty() ? info : nullptr;
}

// What the checks keep with a section's parse: the findings worked out from
// the section's own lines, as they stood at `headerLine`, and the settings
// that shaped them. Keys written twice are found again at each check (their
// messages name the line of the first), in the few sections that have them.
struct SectionMemo {
  // The line the findings are counted from; give() moves them by the distance between it and the
  // section's present header.
  int headerLine = 0;
  // These two must equal the checker's settings for the memo to be used again; see section().
  bool strict = false;
  std::string minVersion;
  // file and relatedFile unset: the file of the day is set as they are given out
  std::vector<Finding> lines, keys;     // of its lines, of its keys and values
  std::vector<std::string> resourceOf;  // beside `keys`: the resource an unknown-resource finding names
  // Only the answer is kept, so that sections without repeats skip the second search.
  bool repeatedKeys = false;
};

// Defined here, where SectionMemo is complete, so that a section can own a memo whose type is only
// declared to it.
void SectionMemoDelete::operator()(SectionMemo* memo) const { delete memo; }

namespace {

// Moves a finding of a section by `lines` lines.
void moveBy(Finding& f, int lines) {
  // The finding, its related place and its fixes must move together, or a fix would edit a line
  // the message does not name. Columns stay, since the section's own text is the same.
  f.span.line += lines;
  if (f.related) f.related->line += lines;
  for (auto& fix : f.fixes) fix.range.line += lines;
}

}  // namespace

// Appends a finding with the default severity of its code and returns it, so the caller can add
// fixes or change the severity. The reference points into out_ and may dangle after the next
// add().
Finding& SectionChecks::add(Code code, Span span, std::string zh, std::string en) {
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

// Gives the section's findings, working them out first when no memo fits. The order is the same
// with or without a memo: lines, repeated keys, then keys and values.
void SectionChecks::section(const Section& sec) {
  const SectionMemo* kept = sec.memo.get();
  std::unique_ptr<SectionMemo, SectionMemoDelete> memo;
  // Strictness and minVersion shape the stored findings, so a change in either makes the memo
  // anew. The set of known resources is not compared, because give() asks about it each time.
  if (!kept || kept->strict != strict_ || kept->minVersion != minVersion_) {
    memo.reset(new SectionMemo);
    memo->headerLine = sec.headerLine;
    memo->strict = strict_;
    memo->minVersion = minVersion_;
    // Findings of earlier sections are set aside so that out_ starts empty. The indexes report()
    // notes in resourceUses_ are then also indexes into memo->keys.
    std::vector<Finding> before = std::move(out_);
    out_.clear();
    sectionLines(sec);
    memo->lines = std::move(out_);
    out_.clear();
    // Run for its answer only. The findings it writes are dropped here and made again below, with
    // the line numbers of that moment.
    memo->repeatedKeys = repeatedKeys(sec);
    out_.clear();
    resourceUses_.clear();
    sectionKeys(sec);
    memo->keys = std::move(out_);
    // Kept the same length as `keys`, with an empty name for each finding that is not about a
    // resource; give() indexes both lists together.
    memo->resourceOf.resize(memo->keys.size());
    for (auto& [index, name] : resourceUses_) memo->resourceOf[index] = std::move(name);
    resourceUses_.clear();
    // The memo can be used for a later parse of the file, so no pointer to the present one stays
    // in it.
    for (auto* list : {&memo->lines, &memo->keys}) {
      for (auto& f : *list) f.file = f.relatedFile = nullptr;
    }
    // Taken before the memo is handed to the section. Without keepMemos_ the local pointer owns it
    // until this method returns, so `kept` stays valid either way.
    kept = memo.get();
    if (keepMemos_) sec.memo = std::move(memo);
    out_ = std::move(before);
  }
  // Line findings name no resources, so there is no list to filter by.
  give(sec, *kept, kept->lines, nullptr);
  if (kept->repeatedKeys) repeatedKeys(sec);
  give(sec, *kept, kept->keys, &kept->resourceOf);
}

void SectionChecks::give(const Section& sec, const SectionMemo& memo, const std::vector<Finding>& kept,
                         const std::vector<std::string>* resources) {
  int lines = sec.headerLine - memo.headerLine;
  for (size_t i = 0; i < kept.size(); ++i) {
    // The stored finding only says that a resource is named here. It is given out when a lookup
    // exists and does not know the name; without a lookup it is left out.
    if (resources && !(*resources)[i].empty() && (!resourceKnown_ || resourceKnown_((*resources)[i]))) continue;
    Finding& f = out_.emplace_back(kept[i]);
    f.file = &f_;
    if (f.related) f.relatedFile = &f_;
    moveBy(f, lines);
  }
}

// The one place where odd lines get their wording, for both the preamble and the sections. A
// missing [ and a missing ] share one code and differ in the message.
void SectionChecks::oddity(const Oddity& o) {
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

// Checks how the line is written, not what the key means. Keys without a plain colon get their
// finding here, and the later key checks pass over them.
void SectionChecks::keyLine(const KeyLine& k) {
  if (k.separator == Separator::FullWidthColon) {
    // The gap between key and value may hold blanks too. Narrowing it to the separator makes the
    // fix replace that sign and leave the blanks.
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

// Handles what stands before the first header; without any header that is the whole file. Each key
// there is reported as outside a section, besides any finding about its separator.
void SectionChecks::preamble() {
  int first = f_.source.sections.empty() ? f_.source.lineCount() : f_.source.sections.front().headerLine;
  for (const auto& o : f_.source.oddities) {
    // The odd lines are in line order, so the first one at or past the header ends the search.
    if (o.span.line >= first) break;
    oddity(o);
  }
  for (const auto& k : f_.source.preamble) {
    keyLine(k);
    add(Code::KeyOutsideSection, k.keySpan, "参数 " + k.key + " 不在任何节里，游戏不会读它",
        "the key " + k.key + " stands before any section; the game does not read it");
  }
}

void SectionChecks::sectionLines(const Section& sec) {
  const auto& odd = f_.source.oddities;
  // The binary search relies on the oddities being sorted by line. It starts at the header line
  // itself, so that a fault in the header counts as part of this section.
  auto from = std::lower_bound(odd.begin(), odd.end(), sec.headerLine,
                               [](const Oddity& o, int line) { return o.span.line < line; });
  // A comment section's lines are notes the game never reads, whatever they
  // look like: "注意：", "a=b", "turret_1]" or "[draft" in them are prose.
  if (isCommentSection(sec.name)) return;
  for (auto o = from; o != odd.end() && o->span.line <= sec.lastLine; ++o) oddity(*o);
  for (const auto& k : sec.keys) keyLine(k);
}

// Finds `sep` from the end of the key onwards and returns its byte range, three bytes for the
// full-width colon and one for =. If it is not found, the whole gap is returned.
Span SectionChecks::trimmedColon(Span between, std::string_view sep) const {
  std::string_view text = f_.source.line(between.line);
  size_t at = text.find(sep, static_cast<size_t>(between.begin));
  if (at == std::string::npos) return between;
  return {between.line, static_cast<int>(at), static_cast<int>(at + sep.size())};
}

// A cheap test run before the map in repeatedKeys() is built: after sorting, equal keys stand side
// by side. written_ is a member so that its memory is reused from section to section.
bool SectionChecks::writesAKeyTwice(const Section& sec) {
  written_.clear();
  for (const auto& k : sec.keys) {
    if (k.separator == Separator::Colon) written_.push_back(k.key);
  }
  std::sort(written_.begin(), written_.end());
  return std::adjacent_find(written_.begin(), written_.end()) != written_.end();
}

// Reports each later writing of a key against the first one and returns whether there was any.
// Only keys with a plain colon count.
bool SectionChecks::repeatedKeys(const Section& sec) {
  if (isCommentSection(sec.name) || !writesAKeyTwice(sec)) return false;
  std::unordered_map<std::string_view, KeyLine> keys;
  bool any = false;
  for (const auto& k : sec.keys) {
    if (k.separator != Separator::Colon) continue;
    // emplace keeps the first entry, so later ones are compared with the first and not with each
    // other. For a: 1, a: 2, a: 1 the second is a warning and the third a note, both pointing to
    // the first; when strict, both are errors.
    auto [kt, kfresh] = keys.emplace(k.key, k);
    if (kfresh) continue;
    any = true;
    // The same value twice is redundant; two values lose one of them.
    bool same = kt->second.value == k.value;
    std::string first = std::to_string(kt->second.keySpan.line + 1);
    auto& f =
        add(Code::DuplicateKey, k.keySpan,
            "参数 " + k.key + " 在 [" + sec.name + "] 中重复出现（第 " + first + " 行已有）" + (same ? "，值相同" : ""),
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

// Checks the meaning of the keys against the kind of section. Free sections are passed over, and a
// section of no known kind gets a single finding in place of one for each of its keys.
void SectionChecks::sectionKeys(const Section& sec) {
  if (isFreeSection(sec.name)) return;
  auto node = nodeOfSection(sec.name);
  if (!node) return unknownSection(sec);
  for (const auto& k : sec.keys) {
    if (k.separator != Separator::Colon) continue;
    // Directives have rules of their own and may stand in any section that has a known kind, so
    // they are not looked up among its keys.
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

// Suggests a name by comparing the part up to and including the first underscore with the known
// prefixes. "Turret_1" matches apart from letter case and "turet_1" is one edit away; both lead to
// "turret_1".
void SectionChecks::unknownSection(const Section& sec) {
  static const std::vector<std::string> kPrefixes = [] {
    std::vector<std::string> out = {"core", "graphics", "attack", "movement", "ai", "template_", "comment_"};
    for (std::string p : {"turret_", "projectile_", "arm_", "leg_", "action_", "hiddenAction_", "effect_", "animation_",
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
    // The first prefix that fits wins, so the order of the list matters. Typing errors are
    // considered only from four characters on, because a short head is within two edits of too
    // much: "abc" is two from "ai".
    if (host::asciiLower(p) == host::asciiLower(head) || (head.size() > 3 && editDistance(p, head) <= 2)) {
      suggestion = p + (us == std::string::npos ? "" : name.substr(us + 1));
      break;
    }
  }
  std::string zh = "未知的节类型 [" + name + "]，游戏会忽略它",
              en = "unknown section type [" + name + "]; the game ignores it";
  // A suggestion equal to the name would change nothing, so neither the message nor the fix offers
  // it.
  if (!suggestion.empty() && suggestion != name) {
    zh += "；是不是 [" + suggestion + "]？";
    en += "; did you mean [" + suggestion + "]?";
  }
  auto& f = add(Code::UnknownSection, sec.nameSpan(), zh, en);
  if (!suggestion.empty() && suggestion != name) {
    f.fixes.push_back({"改成 [" + suggestion + "]", "change to [" + suggestion + "]", sec.nameSpan(), suggestion});
  }
}

// Accepts two directives as whole keys and three that need a name after them. The blank is part of
// each prefix, so "@define" or "@define " without a name is reported as unknown.
void SectionChecks::directive(const KeyLine& k) {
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

// Tries the more exact message about language variants first. Otherwise the text names the nearest
// key alone, while each of up to three near keys gets a fix; the last field of the fix is true
// only when there is one candidate.
void SectionChecks::unknownKey(const Section& sec, const std::string& node, const KeyLine& k) {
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

// Explains a key that is a known key plus a language code and still is not read. It returns true
// when it has reported the key, so that unknownKey() adds nothing.
bool SectionChecks::unreadVariant(const Section& sec, const std::string& node, const KeyLine& k) {
  const auto parts = package::splitLanguageVariant(k.key);
  // Without a code, or with a base key this kind of section does not have, the key is no variant,
  // and the general message applies.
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
    // If lowering the letters makes the code valid, that key is offered: code ZH on base key K
    // leads to K_zh.
    if (const std::string lowered = host::asciiLower(code); lowered != code && package::isLanguageCode(lowered)) {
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
  // The remaining pairs, such as a key that is not shown text with an ending that is no language
  // code, fall back to the general message.
  return false;
}

// Gives at most one finding about the key's standing, where no longer read outranks old form, and
// then a separate one if the key is newer than minVersion.
void SectionChecks::versions(const KeyInfo& info, const KeyLine& k) {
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
  // Parsed once for each checker. The outer optional tells whether it was tried, the inner one
  // whether the text was a version.
  if (!declared_) declared_ = readMinVersion(min);
  if (!*declared_) return;  // a minVersion that is no version: nothing to compare
  auto needed = package::parseGameVersion(info.since);
  // Equal versions pass: a key since 1.15 is reported for a minVersion of 1.14 but not of 1.15.
  if (needed && **declared_ < *needed) {
    add(Code::NeedsNewerGame, k.keySpan,
        "参数 " + k.key + " 需要游戏 " + info.since + " 或更新版本，而 mod-info.txt 的 minVersion 是 " + min,
        "the key " + k.key + " needs game version " + info.since + " or later; mod-info.txt says minVersion " + min);
  }
}

// A lookup that knows nothing, so that each resource named is reported and can be stored in the
// memo; give() asks the real lookup later. It must not be an empty function, since the resource
// checks judge nothing without a lookup.
const ResourceLookup& SectionChecks::askLater() {
  static const ResourceLookup unknown = [](std::string_view) { return false; };
  return unknown;
}

// Turns problems counted in bytes of a value, or of its part from `offset` on, into findings at
// columns of the file.
void SectionChecks::report(const KeyLine& k, std::vector<LogicProblem> problems, size_t offset) {
  for (auto& p : problems) {
    const int from = k.valueColumn(static_cast<int>(offset));
    Span at{k.valueSpan.line, from + p.begin, from + p.end};
    bool resource = p.code == Code::UnknownResource;
    auto& f = add(p.code, at, std::move(p.zh), std::move(p.en));
    if (p.fix) f.fixes.push_back({"改成 " + *p.fix, "change to " + *p.fix, at, *p.fix});
    if (resource) {
      // Notes which finding names which resource, for give() to filter. The index is right only
      // because section() emptied out_ before the key checks.
      resourceUses_.emplace_back(out_.size() - 1, std::string(k.value.substr(offset + static_cast<size_t>(p.begin),
                                                                             static_cast<size_t>(p.end - p.begin))));
    }
  }
}

// The checks of expressions and resources come first because they also apply to text with ${ or %{
// in it; the literal checks after computed() do not. Triple-quoted values and those that cancel an
// inherited one are not judged.
void SectionChecks::value(const KeyInfo& info, const Section& sec, const KeyLine& k) {
  std::string_view v = k.value;
  if (k.tripleQuoted || cancelsInherited(v)) return;
  if (info.type == ValueType::Logic || info.type == ValueType::LogicNumber) {
    report(k, checkLogicExpression(k.value, askLater()));
  } else if (info.type == ValueType::LogicUnit || info.type == ValueType::UnitRefs) {
    // A unit of the world (setCustomTarget1: parent, or unitRef self.parent where a unit's name may stand).
    auto start =
        info.type == ValueType::LogicUnit ? unitReferenceStart(k.value).value_or(0) : unitReferenceStart(k.value);
    // Only the part from the unit reference on is checked, and its offset is passed along so that
    // the columns still fit the whole value. A UnitRefs value without such a start is left to
    // other checks as a plain name.
    if (start) report(k, checkLogicExpression(k.value.substr(*start), askLater()), *start);
  }
  if (info.type == ValueType::Price) report(k, checkResourceList(k.value, askLater()));
  if (info.type == ValueType::ResourceRef) report(k, checkResourceName(k.value, askLater()));
  if (computed(v)) return;
  auto bad = [&](std::string_view zhWhat, std::string_view enWhat) {
    // An empty value has no width to mark, so the key is marked instead.
    add(Code::InvalidValue, k.valueSpan.begin == k.valueSpan.end ? k.keySpan : k.valueSpan,
        k.key + " 的值 “" + std::string(v) + "” 不是" + zhWhat,
        "the value \"" + std::string(v) + "\" of " + k.key + " is not " + enWhat);
  };
  // Numbers may carry an s: the game reads them as seconds. One copy of each
  // expression per thread: every value of every file is matched on every
  // core, and an expression the threads share takes a lock at each match.
  static thread_local const RE2 kInt("[+-]?[0-9]+s?");
  static thread_local const RE2 kFloat("[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?s?");
  static thread_local const RE2 kTime("[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)s?");
  static thread_local const RE2 kColor("#([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})");
  switch (info.type) {
    case ValueType::Bool:
      // A value starting with "if " is a condition and passes here as it stands.
      if (host::asciiLower(v) != "true" && host::asciiLower(v) != "false" && host::asciiLower(v).substr(0, 3) != "if ")
        bad("布尔值（true 或 false）", "a boolean (true or false)");
      break;
    case ValueType::Int:
      // 5 and 5s pass, and so does 1.5s; 1.5 and 2e3 get the milder finding, and other text is no
      // number at all. back() needs no test for empty text, as a match has at least one digit.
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
      // Unlike Float, a time takes no exponent: 1e3 is refused here.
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

// Uses the code of a wrong value but lowers it to a warning, since the message itself says the
// outcome is not known.
void SectionChecks::decimalInWholeNumber(const KeyLine& k) {
  auto& f = add(Code::InvalidValue, k.valueSpan,
                k.key + " 的值 “" + std::string(k.value) + "” 不是整数；游戏会取整、截断还是拒绝它尚不确定",
                "the value \"" + std::string(k.value) + "\" of " + k.key +
                    " is not a whole number; whether the game rounds, cuts or refuses it is not known");
  f.severity = Severity::Warning;
}

// Takes a sign and a fraction but no trailing s and no exponent, so it is narrower than the
// patterns in value().
bool SectionChecks::isNumber(std::string_view text) {
  static thread_local const RE2 kNumber("[+-]?[0-9]+(\\.[0-9]+)?");
  return RE2::FullMatch(text, kNumber);
}

void SectionChecks::choice(const KeyInfo& info, const KeyLine& k) {
  // A single choice is wrapped as one item, so that both types go through the same loop; a comma
  // in it does not split it.
  std::vector<Item> items =
      info.type == ValueType::Choices ? splitItems(k.value) : std::vector<Item>{{trim(k.value), 0}};
  for (const auto& item : items) {
    // Only the word before a bracket is compared and marked: in "a, b(2)" the second word is "b",
    // from 3 to 4 in the value. Letter case does not matter, and an item with no word is passed
    // over.
    std::string_view word = item.text.substr(0, item.text.find('('));
    word = trim(word);
    bool known = std::any_of(info.accepted.begin(), info.accepted.end(),
                             [&](const std::string& a) { return host::asciiLower(a) == host::asciiLower(word); });
    if (known || word.empty()) continue;
    std::string list;
    for (const auto& a : info.accepted) list += (list.empty() ? "" : ", ") + a;
    Span at{k.valueSpan.line, k.valueColumn(item.begin), k.valueColumn(item.begin + static_cast<int>(word.size()))};
    // The milder finding needs both a number in the value and a list made of numbers only. A
    // number where words are expected, or a word where numbers are, stays a plain error.
    if (isNumber(word) && std::all_of(info.accepted.begin(), info.accepted.end(), isNumber)) {
      // A number the reference does not list (techLevel: 4): the game may
      // well read it, so this is not sure.
      auto& f =
          add(Code::InvalidValue, at,
              k.key + " 的值 " + std::string(word) + " 不在游戏参考资料列出的 " + list + " 里；游戏是否接受它尚不确定",
              "the game's reference lists " + list + " for " + k.key + ", not " + std::string(word) +
                  "; whether the game takes it is not known");
      f.severity = Severity::Warning;
      continue;
    }
    add(Code::InvalidValue, at, k.key + " 不接受 “" + std::string(word) + "”；可用的值：" + list,
        k.key + " does not take \"" + std::string(word) + "\"; it takes " + list);
  }
}

// Counts brackets outside quotes. It runs only on values without ${ or %{, because value() returns
// before it for those.
void SectionChecks::logic(const KeyLine& k) {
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
    // Stops at the first bracket too many, since a later ( would hide it: "a)(" would otherwise
    // end at depth 0. The depth of -1 then selects the message.
    if (c == ')' && --depth < 0) break;
  }
  // Reported ahead of the brackets, as those after an open quote were not counted and the depth
  // says nothing.
  if (quote) {
    add(Code::LogicSyntax, k.valueSpan, "逻辑表达式里的引号没有闭合",
        "a quote in the logic expression is never closed");
  } else if (depth != 0) {
    add(Code::LogicSyntax, k.valueSpan, depth > 0 ? "逻辑表达式缺少右括号 )" : "逻辑表达式多了右括号 )",
        depth > 0 ? "the logic expression lacks a closing )" : "the logic expression has a ) too many");
  }
}

}  // namespace unitpack::model
