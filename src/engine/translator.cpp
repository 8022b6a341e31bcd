#include "engine/translator.h"

#include <re2/re2.h>
#include <re2/set.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/line_ends.h"

namespace unitpack::engine {

namespace {

// One side of a regular-expression entry, ready to match and to be written.
struct Side {
  std::unique_ptr<RE2> pattern;        // ".*" as capture groups, matched against the whole text
  std::vector<std::string> pieces;     // literal text around each ".*", unescaped
  std::vector<bool> underscoreBefore;  // whether a "_" stands right before each ".*"
};

Side makeSide(const std::string& expression) {
  Side side;
  std::string pattern;
  std::string piece;
  for (size_t i = 0; i < expression.size(); ++i) {
    if (expression.compare(i, 2, ".*") == 0) {
      pattern += "(.*)";
      side.underscoreBefore.push_back(!piece.empty() && piece.back() == '_');
      side.pieces.push_back(piece);
      piece.clear();
      ++i;
    } else if (expression[i] == '\\' && i + 1 < expression.size()) {
      pattern += expression.substr(i, 2);
      piece += expression[i + 1];
      ++i;
    } else {
      pattern += RE2::QuoteMeta(std::string(1, expression[i]));
      piece += expression[i];
    }
  }
  side.pieces.push_back(piece);
  RE2::Options o;
  o.set_log_errors(false);
  o.set_dot_nl(true);
  side.pattern = std::make_unique<RE2>(pattern, o);
  return side;
}

struct RegexEntry {
  Side english, chinese;
};

// Carries the captured text of one ".*" from a side to the other. Where only
// the target side has an underscore before ".*", a leading underscore of the
// capture is dropped (it is the target's own); where only the source side has
// one, it is put back unless the capture starts with a blank. A capture that
// cannot be carried that way is refused, so that translating back always gives
// the original text.
std::optional<std::string> carry(const std::string& captured, bool sourceUnderscore, bool targetUnderscore,
                                 bool toChinese) {
  if (sourceUnderscore == targetUnderscore) return captured;
  if (toChinese ? targetUnderscore : sourceUnderscore) {
    // English side without "_", Chinese side with it.
    if (toChinese) {
      if (!captured.empty() && captured[0] == '_') return captured.substr(1);
      if (!captured.empty() && captured[0] == ' ') return captured;
      return std::nullopt;
    }
    if (!captured.empty() && captured[0] == ' ') return captured;
    return "_" + captured;
  }
  // English side with "_" before ".*", Chinese side without: carry as is.
  return captured;
}

std::optional<std::string> rewrite(const Side& from, const Side& to, std::string_view text, bool toChinese) {
  size_t groups = from.pieces.size() - 1;
  if (groups != to.pieces.size() - 1) return std::nullopt;
  std::vector<std::string> caps(groups);
  std::vector<RE2::Arg> args(groups);
  std::vector<const RE2::Arg*> argp(groups);
  for (size_t i = 0; i < groups; ++i) {
    args[i] = &caps[i];
    argp[i] = &args[i];
  }
  if (!RE2::FullMatchN(text, *from.pattern, argp.data(), static_cast<int>(groups))) return std::nullopt;
  std::string out = to.pieces[0];
  for (size_t i = 0; i < groups; ++i) {
    auto piece = carry(caps[i], from.underscoreBefore[i], to.underscoreBefore[i], toChinese);
    if (!piece) return std::nullopt;
    out += *piece;
    out += to.pieces[i + 1];
  }
  return out;
}

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
struct ValueRule {
  std::unordered_set<std::string, StringHash, std::equal_to<>> keys;
  std::vector<std::unique_ptr<RE2>> keyPatterns;
  std::vector<std::pair<std::string, std::string>> pairs;  // english, chinese
  bool valueWords = false;
};

// An exact key translation, with the value translations that list its English
// key found once at construction, so a line costs one look-up.
struct ExactEntry {
  std::string other;
  std::vector<const ValueRule*> rules;
};
using ExactMap = std::unordered_map<std::string, ExactEntry, StringHash, std::equal_to<>>;

}  // namespace

struct Translator::Impl {
  ExactMap toChinese, toEnglish;
  std::vector<RegexEntry> regex;
  // One set per direction finds the candidate entries in one pass over the key.
  std::unique_ptr<RE2::Set> englishSet, chineseSet;
  std::vector<ValueRule> values;

  // The value translations that list an English key.
  std::vector<const ValueRule*> rulesFor(std::string_view englishKey) const {
    std::vector<const ValueRule*> out;
    for (const auto& rule : values) {
      bool listed = rule.keys.find(englishKey) != rule.keys.end();
      for (size_t i = 0; !listed && i < rule.keyPatterns.size(); ++i)
        listed = RE2::FullMatch(englishKey, *rule.keyPatterns[i]);
      if (listed) out.push_back(&rule);
    }
    return out;
  }

  // Appends the translation of a key or header to `out`; false when no entry
  // applies. An exact hit also gives the value translations of its key.
  bool appendKey(std::string_view text, bool chinese, std::string& out,
                 const std::vector<const ValueRule*>** rules = nullptr) const {
    const auto& exact = chinese ? toChinese : toEnglish;
    if (auto it = exact.find(text); it != exact.end()) {
      out += it->second.other;
      if (rules) *rules = &it->second.rules;
      return true;
    }
    const RE2::Set* set = chinese ? englishSet.get() : chineseSet.get();
    std::vector<int> hits;
    if (!set || !set->Match(text, &hits)) return false;
    std::sort(hits.begin(), hits.end());
    for (int i : hits) {
      const auto& e = regex[static_cast<size_t>(i)];
      auto rewritten = chinese ? rewrite(e.english, e.chinese, text, true) : rewrite(e.chinese, e.english, text, false);
      if (rewritten) {
        out += *rewritten;
        return true;
      }
    }
    return false;
  }

  // A Chinese text in plain ASCII ("X" for the key x) could also be a key of an
  // English file. Such a key translates into the English key that starts the
  // chain of translations ending at it (X into x, as x into X), so that no two
  // keys translate into the same text and every translated line comes back.
  void closeAsciiChains() {
    auto ascii = [](std::string_view s) {
      return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    std::vector<std::pair<std::string, std::string>> closing;  // the chain's end, its start
    for (const auto& [english, entry] : toChinese) {
      if (toEnglish.count(english)) continue;  // another key translates into it: not a start
      std::string end = entry.other;
      for (int hop = 0; hop < 64; ++hop) {
        auto next = toChinese.find(end);
        if (next == toChinese.end()) break;
        end = next->second.other;
      }
      if (end != english && ascii(end) && !toChinese.count(end)) closing.emplace_back(end, english);
    }
    for (auto& [end, start] : closing) {
      auto rules = rulesFor(end);
      toChinese.emplace(end, ExactEntry{start, rules});
      toEnglish.emplace(start, ExactEntry{end, std::move(rules)});
    }
  }

  std::optional<std::string> key(std::string_view text, bool chinese) const {
    std::string out;
    if (!appendKey(text, chinese, out)) return std::nullopt;
    return out;
  }

  // Appends the translated value, or returns false to keep it.
  static bool appendValue(const std::vector<const ValueRule*>& rules, std::string_view v, bool chinese,
                          std::string& out) {
    for (const ValueRule* rule : rules) {
      for (const auto& [en, zh] : rule->pairs) {
        const std::string& from = chinese ? en : zh;
        const std::string& to = chinese ? zh : en;
        if (!rule->valueWords) {
          if (v != from) continue;
          out += to;
          return true;
        }
        std::string replaced(v);
        bool changed = false;
        for (size_t at = replaced.find(from); at != std::string::npos; at = replaced.find(from, at + to.size())) {
          replaced.replace(at, from.size(), to);
          changed = true;
        }
        if (changed) {
          out += replaced;
          return true;
        }
      }
    }
    return false;
  }

  // Appends one line (without its line end), translated where an entry applies.
  void appendLine(std::string_view text, Direction to, std::string& out) const {
    auto k = splitKeyLine(text);
    std::string_view t = trimBlanks(text);
    if (!t.empty() && t.front() == '[' && t.back() == ']') k.reset();
    appendLine(text, k ? &*k : nullptr, to, out);
  }

  // The same, with the line's key split already known (null: not a key line).
  void appendLine(std::string_view text, const KeyLine* k, Direction to, std::string& out) const {
    std::string_view t = trimBlanks(text);
    if (t.empty() || t.front() == '#') {
      out += text;
      return;
    }
    if (t.front() == '[' && t.back() == ']') {
      size_t at = static_cast<size_t>(t.data() - text.data());
      size_t mark = out.size();
      out += text.substr(0, at);
      bool done = (to != Direction::ToEnglish && appendKey(t, true, out)) ||
                  (to != Direction::ToChinese && appendKey(t, false, out));
      if (!done) {
        out.resize(mark);
        out += text;
        return;
      }
      out += text.substr(at + t.size());
      return;
    }
    if (!k) {
      out += text;
      return;
    }
    size_t mark = out.size();
    out += text.substr(0, k->keyBegin);
    if (!appendKeyLine(text.substr(k->keyBegin, k->keyEnd - k->keyBegin),
                       text.substr(k->keyEnd, k->valueBegin - k->keyEnd),
                       text.substr(k->valueBegin, k->valueEnd - k->valueBegin), to, out)) {
      out.resize(mark);
      out += text;
      return;
    }
    out += text.substr(k->valueEnd);
  }

  // Appends a key line's key, the text `between` key and value, and its
  // value, translated; false (with `out` partly written) when the line stays
  // as it is. `valueAt` is told where the value starts in `out`.
  bool appendKeyLine(std::string_view keyText, std::string_view between, std::string_view value, Direction to,
                     std::string& out, size_t* valueAt = nullptr) const {
    size_t keyAt = out.size();
    const std::vector<const ValueRule*>* rules = nullptr;
    bool chinese = to != Direction::ToEnglish && appendKey(keyText, true, out, &rules);
    if (!chinese && !(to != Direction::ToChinese && appendKey(keyText, false, out, &rules))) return false;
    // A key translated by expression finds its value translations by its English form.
    std::vector<const ValueRule*> found;
    if (!rules) {
      found = rulesFor(chinese ? std::string(keyText) : out.substr(keyAt));
      rules = &found;
    }
    out += between;
    size_t at = out.size();
    if (valueAt) *valueAt = at;
    if (!appendValue(*rules, value, chinese, out)) out += value;
    // The value must come back as well: one already in the other language
    // (deleteSelf: 真) would not, so such a line stays as it is.
    std::string back;
    std::string_view written(out.data() + at, out.size() - at);
    if (!appendValue(*rules, written, !chinese, back)) back = written;
    return back == value;
  }
};
Translator::Translator(const host::Registry& registry) : impl_(std::make_unique<Impl>()) {
  // Value translations first: the exact key entries point at them.
  impl_->values.reserve(registry.valueTranslations().size());
  for (const auto& v : registry.valueTranslations()) {
    ValueRule rule;
    rule.valueWords = v.valueRegex;
    for (const auto& key : v.keys) {
      if (v.keyRegex) {
        rule.keyPatterns.push_back(std::make_unique<RE2>(key));
      } else {
        rule.keys.insert(key);
      }
    }
    for (const auto& pair : v.pairs) {
      size_t colon = pair.find(':');
      if (colon != std::string::npos) rule.pairs.emplace_back(pair.substr(0, colon), pair.substr(colon + 1));
    }
    impl_->values.push_back(std::move(rule));
  }
  for (const auto& k : registry.keyTranslations()) {
    if (k.regex) {
      impl_->regex.push_back({makeSide(k.english), makeSide(k.chinese)});
    } else {
      auto rules = impl_->rulesFor(k.english);
      impl_->toChinese.emplace(k.english, ExactEntry{k.chinese, rules});
      impl_->toEnglish.emplace(k.chinese, ExactEntry{k.english, std::move(rules)});
    }
  }
  impl_->closeAsciiChains();
  if (!impl_->regex.empty()) {
    RE2::Options o;
    o.set_log_errors(false);
    o.set_dot_nl(true);
    impl_->englishSet = std::make_unique<RE2::Set>(o, RE2::ANCHOR_BOTH);
    impl_->chineseSet = std::make_unique<RE2::Set>(o, RE2::ANCHOR_BOTH);
    for (const auto& e : impl_->regex) {
      impl_->englishSet->Add(e.english.pattern->pattern(), nullptr);
      impl_->chineseSet->Add(e.chinese.pattern->pattern(), nullptr);
    }
    if (!impl_->englishSet->Compile()) impl_->englishSet.reset();
    if (!impl_->chineseSet->Compile()) impl_->chineseSet.reset();
  }
}

Translator::~Translator() = default;

std::optional<std::string> Translator::key(std::string_view text, Direction to) const {
  if (to != Direction::ToEnglish) {
    if (auto out = impl_->key(text, true)) return out;
    if (to == Direction::ToChinese) return std::nullopt;
  }
  return impl_->key(text, false);
}

std::optional<Translator::KeyValue> Translator::keyLine(std::string_view key, std::string_view value,
                                                        Direction to) const {
  std::string out;
  size_t valueAt = 0;
  if (!impl_->appendKeyLine(key, {}, value, to, out, &valueAt)) return std::nullopt;
  return KeyValue{out.substr(0, valueAt), out.substr(valueAt)};
}

std::string Translator::line(std::string_view text, Direction to) const {
  std::string out;
  out.reserve(text.size() + 16);
  impl_->appendLine(text, to, out);
  return out;
}

void Translator::lines(Document& doc, int first, int last, Direction to) const {
  for (int i = std::max(first, 0); i <= last && i < doc.lineCount(); ++i) {
    auto kind = doc.line(i).kind;
    if (kind != Document::LineKind::Header && kind != Document::LineKind::Key) continue;
    std::string out = line(doc.line(i).text, to);
    if (out != doc.line(i).text) doc.setLine(i, std::move(out));
  }
}

std::string Translator::text(std::string_view text, Direction to) const {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  this->text(text, to, [&out](std::string_view bytes) { out += bytes; });
  return out;
}

void Translator::text(std::string_view text, Direction to, const ByteSink& write, LineSpan span) const {
  static constexpr size_t kPiece = size_t{64} << 10;
  std::string out;
  out.reserve(2 * kPiece);
  bool inQuotes = false;
  size_t start = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    out += text.substr(0, 3);
    start = 3;
  }
  for (int lineNo = 0; start < text.size(); ++lineNo) {
    host::LineEnd e = host::findLineEnd(text, start);
    size_t end = e.next();
    std::string_view body = text.substr(start, e.at - start);
    std::string_view lineEnd = text.substr(e.at, e.length);
    KeyLine parts{};
    auto kind = classifyLine(body, inQuotes, &parts);
    bool wanted = lineNo >= span.first && lineNo <= span.last;
    if (wanted && (kind == Document::LineKind::Header || kind == Document::LineKind::Key)) {
      impl_->appendLine(body, kind == Document::LineKind::Key ? &parts : nullptr, to, out);
    } else {
      out += body;
    }
    out += lineEnd;
    if (out.size() >= kPiece) {
      write(out);
      out.clear();
    }
    start = end;
  }
  if (!out.empty()) write(out);
}

}  // namespace unitpack::engine
