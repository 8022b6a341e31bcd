#include "engine/engine.h"

#include <re2/re2.h>
#include <re2/set.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "engine/translator.h"
#include "host/record.h"

namespace unitpack::engine {

namespace {

bool isAsciiWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isKeyChar(char c) {
  return isAsciiWordChar(c) || c == '#' || c == '@' || c == '{' || c == '}' || c == '-' ||
         (static_cast<unsigned char>(c) & 0x80);
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

CompletionItem parseEntry(const host::Entry& e) {
  CompletionItem item;
  switch (e.form) {
    case host::Entry::Form::Text:
      if (auto f = host::parseRecord(e.text)) {
        item.title = f->title;
        item.tip = f->tip;
        item.text = f->text;
        item.version = f->version;
        item.tag = f->tag;
        item.icon = f->icon;
        item.priority = f->priority;
      } else {
        item.title = e.text;
        item.text = e.text;
      }
      break;
    case host::Entry::Form::TitleText:
      item.title = e.title;
      item.text = e.text;
      break;
    case host::Entry::Form::TitleTipText:
      item.title = e.title;
      item.tip = e.tip;
      item.text = e.text;
      break;
  }
  if (item.text) {
    std::string_view t = trimBlanks(*item.text);
    if (t.find('\n') != std::string_view::npos) {
      item.shape = CompletionItem::Shape::Template;
    } else if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
      item.shape = CompletionItem::Shape::Header;
    }
  }
  return item;
}

// The key of a key-line rule made by the value completions, "^ *KEY *:.*",
// as written (it may itself be an expression, as text_.*).
std::optional<std::string> keyOfKeyLineRule(const std::string& rule) {
  static constexpr std::string_view kHead = "^ *", kTail = " *:.*";
  if (rule.size() <= kHead.size() + kTail.size() || !startsWith(rule, kHead) ||
      std::string_view(rule).substr(rule.size() - kTail.size()) != kTail) {
    return std::nullopt;
  }
  return rule.substr(kHead.size(), rule.size() - kHead.size() - kTail.size());
}

// The same for a plain key (no pattern characters, blanks or colon), which the
// engine looks up in a hash map and finds as the expression would.
std::optional<std::string> plainKeyOfKeyLineRule(const std::string& rule) {
  auto key = keyOfKeyLineRule(rule);
  if (!key || key->find_first_of(".*+?()[]{}|^$\\ \t:") != std::string::npos) return std::nullopt;
  return key;
}

// A trigger prefix as a pattern: ".*" stands for one or more key characters.
std::string prefixPattern(const std::string& prefix) {
  std::string out = "(?:^|[^A-Za-z0-9_])";
  size_t at = 0;
  while (true) {
    size_t star = prefix.find(".*", at);
    out += RE2::QuoteMeta(prefix.substr(at, star == std::string::npos ? std::string::npos : star - at));
    if (star == std::string::npos) break;
    out += "[^\\s:]+";
    at = star + 2;
  }
  return out + "$";
}

std::unique_ptr<RE2::Set> compileSet(const std::vector<std::string>& patterns, RE2::Anchor anchor) {
  if (patterns.empty()) return nullptr;
  RE2::Options o;
  o.set_log_errors(false);
  auto set = std::make_unique<RE2::Set>(o, anchor);
  for (const auto& p : patterns) {
    std::string error;
    if (set->Add(p, &error) < 0) {
      // A pattern the host cannot read matches nothing; keep the indices aligned.
      set->Add("[^\\x00-\\x{10FFFF}]", nullptr);
    }
  }
  if (!set->Compile()) return nullptr;
  return set;
}

std::vector<int> matchSet(const RE2::Set* set, std::string_view text) {
  std::vector<int> hits;
  if (set) set->Match(text, &hits);
  std::sort(hits.begin(), hits.end());
  return hits;
}

// The literal trigger prefixes by their text: the prefixes that end where a
// text ends are found by looking up each of its suffixes up to the longest
// prefix.
class LiteralPrefixes {
 public:
  void add(const std::string& prefix, size_t setIndex) {
    sets_[prefix].push_back(setIndex);
    longest_ = std::max(longest_, prefix.size());
  }
  // A prefix that starts with a word character needs a boundary before it.
  void match(std::string_view text, std::vector<size_t>& out) const {
    for (size_t length = 1; length <= std::min(longest_, text.size()); ++length) {
      size_t start = text.size() - length;
      auto found = sets_.find(text.substr(start));
      if (found == sets_.end()) continue;
      bool boundary = start == 0 || !isAsciiWordChar(text[start]) || !isAsciiWordChar(text[start - 1]);
      if (boundary) out.insert(out.end(), found->second.begin(), found->second.end());
    }
  }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::vector<size_t>, Hash, std::equal_to<>> sets_;
  size_t longest_ = 0;
};

}  // namespace

std::string_view wordBefore(std::string_view line, size_t offset) {
  size_t b = offset;
  while (b > 0 && isKeyChar(line[b - 1])) --b;
  return line.substr(b, offset - b);
}

// Everything is built on first use, so that a command pays only for what it
// asks: the header sets at the first section look-up, a node's sets when that
// node is first asked, a keyword set's entries when it first answers, the
// details of a node at its first details query. What the registry held when
// the engine was made is all the engine sees, as if it had been built at once.
struct Engine::Impl {
  const host::Registry* registry = nullptr;
  size_t nodeCount = 0, detailsCount = 0;
  std::vector<size_t> nodeSetSizes, globalSetSizes;  // entries of each keyword set
  std::mutex lock;                                   // guards what is built on first use

  // Section headers.
  struct Headers {
    // A name pattern that is a text, or a text and then ".*" (as every node of
    // the package writes them), is decided without RE2 for a name in ASCII.
    struct Plain {
      std::string text;
      bool thenAnything;
      size_t owner;
    };
    std::vector<Plain> plainNames;
    bool allNamesPlain = true;
    std::vector<std::string> nameTexts;  // every name pattern, for the set made at need
    std::unique_ptr<RE2::Set> namePatterns, headerPatterns;
    std::vector<size_t> namePatternOwner, headerPatternOwner;
  };
  std::optional<Headers> headers;

  // Node keyword sets, by node.
  struct NodeIndex {
    std::vector<size_t> blankSets;                                  // rule "\s"
    std::unordered_map<std::string, std::vector<size_t>> keyLines;  // "^ *KEY *:.*"
    std::unique_ptr<RE2::Set> otherRules;                           // anchored at the line start
    std::vector<size_t> otherOwner;
  };
  std::unordered_map<std::string, NodeIndex> nodes;
  std::vector<std::unique_ptr<std::vector<CompletionItem>>> nodeSetItems, globalSetItems;

  // Global keyword sets.
  struct Globals {
    LiteralPrefixes literalPrefixes;
    std::unique_ptr<RE2::Set> patternPrefixes;
    std::vector<size_t> patternOwner;
    std::unordered_map<std::string, std::vector<size_t>> setsByPrefix;  // literal prefixes
  };
  std::optional<Globals> globals;
  // The global sets without a trigger prefix, in order.
  std::optional<std::vector<size_t>> unprefixed;
  // For each global set, the node whose block registered it as a value completion.
  std::optional<std::vector<std::optional<std::string>>> valueOwners;

  // Chinese keys and headers, known by their English forms.
  std::unique_ptr<Translator> translator;

  // Details.
  std::optional<std::unordered_map<std::string, size_t>> exactDetails, trimmedDetails;
  struct RegexDetails {
    std::unique_ptr<RE2::Set> set;
    std::vector<size_t> owner;
  };
  std::unordered_map<std::string, RegexDetails> regexDetails;

  explicit Impl(const host::Registry& reg)
      : registry(&reg), nodeCount(reg.nodes().size()), detailsCount(reg.details().size()) {
    for (const auto& s : reg.nodeKeywordSets()) nodeSetSizes.push_back(s.entries.size());
    for (const auto& s : reg.globalKeywordSets()) globalSetSizes.push_back(s.entries.size());
    nodeSetItems.resize(nodeSetSizes.size());
    globalSetItems.resize(globalSetSizes.size());
  }

  static std::string detailsId(std::string_view node, std::string_view key) {
    std::string id(node);
    id += '\0';
    id += key;
    return id;
  }

  const Headers& headerSets() {
    if (headers) return *headers;
    Headers& h = headers.emplace(Headers{});
    std::vector<std::string> lines;
    for (size_t i = 0; i < nodeCount; ++i) {
      const auto& n = registry->nodes()[i];
      if (n.headerForm) {
        for (const auto& line : n.headers) {
          lines.push_back(line);
          h.headerPatternOwner.push_back(i);
        }
      } else {
        for (const auto* p : {&n.english, &n.chinese}) {
          h.nameTexts.push_back(*p);
          h.namePatternOwner.push_back(i);
          if (auto plain = plainNamePattern(*p)) {
            h.plainNames.push_back({std::move(plain->first), plain->second, i});
          } else {
            h.allNamesPlain = false;
          }
        }
      }
    }
    h.headerPatterns = compileSet(lines, RE2::ANCHOR_BOTH);
    return h;
  }

  // "core" is the text core; "turret_.*" the text turret_ and then anything.
  static std::optional<std::pair<std::string, bool>> plainNamePattern(std::string_view pattern) {
    bool thenAnything = pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*";
    std::string_view text = thenAnything ? pattern.substr(0, pattern.size() - 2) : pattern;
    if (text.find_first_of("\\.+*?()|[]{}^$") != std::string_view::npos) return std::nullopt;
    return std::make_pair(std::string(text), thenAnything);
  }

  // The first node (by registration) whose name pattern matches the whole name.
  size_t firstNameOwner(std::string_view name) {
    Headers& h = *headers;
    // RE2's "." takes any character but a line feed, and a whole character:
    // for a name in ASCII without one, comparing the texts is the same.
    bool plainName = std::all_of(name.begin(), name.end(), [](char c) { return c != '\n' && !(c & 0x80); });
    size_t best = SIZE_MAX;
    if (h.allNamesPlain && plainName) {
      for (const auto& p : h.plainNames) {
        if (p.thenAnything ? name.starts_with(p.text) : name == p.text) best = std::min(best, p.owner);
      }
      return best;
    }
    if (!h.namePatterns) h.namePatterns = compileSet(h.nameTexts, RE2::ANCHOR_BOTH);
    for (int hit : matchSet(h.namePatterns.get(), name)) {
      best = std::min(best, h.namePatternOwner[static_cast<size_t>(hit)]);
    }
    return best;
  }

  const NodeIndex* nodeIndex(const std::string& node) {
    if (auto it = nodes.find(node); it != nodes.end()) return &it->second;
    NodeIndex idx;
    std::vector<std::string> otherPatterns;
    for (size_t i = 0; i < nodeSetSizes.size(); ++i) {
      const auto& s = registry->nodeKeywordSets()[i];
      if (s.node != node) continue;
      if (s.rule == "\\s") {
        idx.blankSets.push_back(i);
      } else if (auto key = plainKeyOfKeyLineRule(s.rule)) {
        idx.keyLines[*key].push_back(i);
      } else {
        otherPatterns.push_back(s.rule);
        idx.otherOwner.push_back(i);
      }
    }
    idx.otherRules = compileSet(otherPatterns, RE2::ANCHOR_START);
    return &nodes.emplace(node, std::move(idx)).first->second;
  }

  const std::vector<CompletionItem>& nodeItems(size_t set) {
    auto& slot = nodeSetItems[set];
    if (slot) return *slot;
    slot = std::make_unique<std::vector<CompletionItem>>();
    const auto& entries = registry->nodeKeywordSets()[set].entries;
    for (size_t e = 0; e < nodeSetSizes[set]; ++e) {
      slot->push_back(parseEntry(entries[e]));
      slot->back().fromNodeSet = true;
    }
    return *slot;
  }

  const std::vector<CompletionItem>& globalItems(size_t set) {
    auto& slot = globalSetItems[set];
    if (slot) return *slot;
    slot = std::make_unique<std::vector<CompletionItem>>();
    const auto& s = registry->globalKeywordSets()[set];
    // Only a set that pops up behind "KEY:" can be a value completion: the
    // others never look at the owners, which take every set to work out.
    bool maybeValues = s.autoPopup && prefixEndsWithColon(set);
    for (size_t e = 0; e < globalSetSizes[set]; ++e) {
      slot->push_back(parseEntry(s.entries[e]));
      slot->back().prefix = s.prefix;
      if (maybeValues) slot->back().valueOf = valueOwnerOf(set);
    }
    return *slot;
  }

  // Each value completion is a global set behind "KEY:" made together with the
  // key-line rule of KEY in the node whose block made it; so the n-th set
  // behind "KEY:" belongs to the node of the n-th key-line rule of KEY.
  const std::optional<std::string>& valueOwnerOf(size_t set) {
    if (!valueOwners) {
      auto& owners = valueOwners.emplace(globalSetSizes.size());
      std::unordered_map<std::string, std::vector<std::string>> ruleNodes;  // "KEY:" -> nodes in order
      for (size_t i = 0; i < nodeSetSizes.size(); ++i) {
        const auto& s = registry->nodeKeywordSets()[i];
        if (auto key = keyOfKeyLineRule(s.rule)) ruleNodes[*key + ":"].push_back(s.node);
      }
      std::unordered_map<std::string, std::vector<size_t>> prefixSets;
      for (size_t i = 0; i < globalSetSizes.size(); ++i) {
        const auto& s = registry->globalKeywordSets()[i];
        if (s.autoPopup && prefixEndsWithColon(i)) prefixSets[*s.prefix].push_back(i);
      }
      for (const auto& [prefix, sets] : prefixSets) {
        auto nodesOf = ruleNodes.find(prefix);
        if (nodesOf == ruleNodes.end() || nodesOf->second.size() != sets.size()) continue;
        for (size_t n = 0; n < sets.size(); ++n) owners[sets[n]] = nodesOf->second[n];
      }
    }
    return (*valueOwners)[set];
  }

  // The value sets behind "KEY:" for a key as written (no translation).
  void valueSets(std::string_view key, std::vector<size_t>& out) {
    const Globals& g = globalSets();
    std::string prefix = std::string(key) + ":";
    if (auto it = g.setsByPrefix.find(prefix); it != g.setsByPrefix.end()) {
      out.insert(out.end(), it->second.begin(), it->second.end());
    }
    for (int hit : matchSet(g.patternPrefixes.get(), prefix)) out.push_back(g.patternOwner[static_cast<size_t>(hit)]);
  }

  const Translator& translations() {
    if (!translator) translator = std::make_unique<Translator>(*registry);
    return *translator;
  }

  std::string englishKey(std::string_view key) {
    std::string_view k = trimBlanks(key);
    bool ascii = std::all_of(k.begin(), k.end(), [](char c) { return !(static_cast<unsigned char>(c) & 0x80); });
    if (ascii) return std::string(key);
    return translations().key(k, Direction::ToEnglish).value_or(std::string(key));
  }

  const Globals& globalSets() {
    if (globals) return *globals;
    Globals& g = globals.emplace();
    std::vector<std::string> patterns;
    for (size_t i = 0; i < globalSetSizes.size(); ++i) {
      const auto& s = registry->globalKeywordSets()[i];
      if (!s.prefix || s.prefix->empty()) continue;  // unprefixedSets
      if (s.prefix->find(".*") != std::string::npos) {
        patterns.push_back(prefixPattern(*s.prefix));
        g.patternOwner.push_back(i);
      } else {
        g.literalPrefixes.add(*s.prefix, i);
        g.setsByPrefix[*s.prefix].push_back(i);
      }
    }
    g.patternPrefixes = compileSet(patterns, RE2::UNANCHORED);
    return g;
  }

  const std::vector<size_t>& unprefixedSets() {
    if (unprefixed) return *unprefixed;
    auto& out = unprefixed.emplace();
    for (size_t i = 0; i < globalSetSizes.size(); ++i) {
      const auto& prefix = registry->globalKeywordSets()[i].prefix;
      if (!prefix || prefix->empty()) out.push_back(i);
    }
    return out;
  }

  bool autoPopup(size_t set) const { return registry->globalKeywordSets()[set].autoPopup; }
  bool prefixEndsWithColon(size_t set) const {
    const auto& prefix = registry->globalKeywordSets()[set].prefix;
    return prefix && !prefix->empty() && prefix->back() == ':';
  }

  void buildExactDetails() {
    if (exactDetails) return;
    exactDetails.emplace();
    trimmedDetails.emplace();
    for (size_t i = 0; i < detailsCount; ++i) {
      const auto& d = registry->details()[i];
      if (d.regex) continue;
      exactDetails->emplace(detailsId(d.node, d.key), i);
      trimmedDetails->emplace(detailsId(d.node, trimBlanks(d.key)), i);
    }
  }

  const RegexDetails& regexDetailsOf(const std::string& node) {
    if (auto it = regexDetails.find(node); it != regexDetails.end()) return it->second;
    RegexDetails rx;
    std::vector<std::string> patterns;
    for (size_t i = 0; i < detailsCount; ++i) {
      const auto& d = registry->details()[i];
      if (!d.regex || d.node != node) continue;
      patterns.push_back(d.key);
      rx.owner.push_back(i);
    }
    rx.set = compileSet(patterns, RE2::ANCHOR_BOTH);
    return regexDetails.emplace(node, std::move(rx)).first->second;
  }

  std::optional<DetailsResult> details(std::string_view node, std::string_view key) {
    auto found = [&](size_t i) {
      const auto& d = registry->details()[i];
      return DetailsResult{d.node, std::string(key), d.regex, d.key, &d.lines};
    };
    buildExactDetails();
    if (auto it = exactDetails->find(detailsId(node, key)); it != exactDetails->end()) return found(it->second);
    if (auto it = trimmedDetails->find(detailsId(node, trimBlanks(key))); it != trimmedDetails->end()) {
      return found(it->second);
    }
    const auto& rx = regexDetailsOf(std::string(node));
    auto hits = matchSet(rx.set.get(), key);
    if (hits.empty()) return std::nullopt;
    return found(rx.owner[static_cast<size_t>(hits.front())]);
  }

  // Global sets whose trigger prefix stands before `before` (the text before the word).
  void prefixedSets(std::string_view before, std::vector<size_t>& out) {
    // Every prefix is at least one character (a ".*" at least one more): at
    // the line start none can end, and the prefixes need not be indexed yet.
    if (before.empty()) return;
    const Globals& g = globalSets();
    g.literalPrefixes.match(before, out);
    for (int hit : matchSet(g.patternPrefixes.get(), before)) out.push_back(g.patternOwner[static_cast<size_t>(hit)]);
  }

  std::optional<std::string> nodeOfHeader(std::string_view headerLine) {
    std::string_view h = trimBlanks(headerLine);
    if (h.size() < 2 || h.front() != '[' || h.back() != ']') return std::nullopt;
    if (auto node = matchHeader(h)) return node;
    // The key translations write some headers in words no node pattern knows
    // ([腿_1], [手臂_1]); their English form tells the node.
    auto english = translations().key(h, Direction::ToEnglish);
    if (!english || english->size() < 2 || english->front() != '[' || english->back() != ']') return std::nullopt;
    return matchHeader(*english);
  }

  std::optional<std::string> matchHeader(std::string_view h) {
    std::string_view name = h.substr(1, h.size() - 2);
    const Headers& sets = headerSets();
    size_t best = firstNameOwner(name);
    for (int hit : matchSet(sets.headerPatterns.get(), h)) {
      best = std::min(best, sets.headerPatternOwner[static_cast<size_t>(hit)]);
    }
    if (best == SIZE_MAX) return std::nullopt;
    return registry->nodes()[best].name;
  }
};

Engine::Engine(const host::Registry& registry) : impl_(std::make_unique<Impl>(registry)) {}

Engine::~Engine() = default;

bool Engine::hasNode(std::string_view node) const {
  const auto& nodes = impl_->registry->nodes();
  return std::any_of(nodes.begin(), nodes.begin() + static_cast<std::ptrdiff_t>(impl_->nodeCount),
                     [&](const host::NodeRegistration& n) { return n.name == node; });
}

std::optional<std::string> Engine::nodeOfHeader(std::string_view headerLine) const {
  std::lock_guard<std::mutex> guard(impl_->lock);
  return impl_->nodeOfHeader(headerLine);
}

std::optional<std::string> Engine::nodeOfSectionType(std::string_view type) const {
  std::string_view t = trimBlanks(type);
  if (!t.empty() && t.front() == '[' && t.back() == ']') t = t.substr(1, t.size() - 2);
  if (t.empty()) return std::nullopt;
  if (hasNode(t)) return std::string(t);
  if (auto node = nodeOfHeader("[" + std::string(t) + "]")) return node;
  return nodeOfHeader("[" + std::string(t) + "_NAME]");
}

std::string Engine::englishKey(std::string_view key) const {
  std::lock_guard<std::mutex> guard(impl_->lock);
  return impl_->englishKey(key);
}

std::vector<const CompletionItem*> Engine::valuesOf(std::string_view key) const {
  std::lock_guard<std::mutex> guard(impl_->lock);
  std::vector<size_t> sets;
  impl_->valueSets(impl_->englishKey(key), sets);
  std::sort(sets.begin(), sets.end());
  sets.erase(std::unique(sets.begin(), sets.end()), sets.end());
  std::vector<const CompletionItem*> out;
  for (size_t s : sets) {
    for (const auto& item : impl_->globalItems(s)) out.push_back(&item);
  }
  return out;
}

namespace {

bool matchesWord(const CompletionItem& item, std::string_view word) {
  if (word.empty()) return true;
  std::string w = lower(word);
  if (item.tag && *item.tag == word) return true;
  if (item.title && startsWith(lower(*item.title), w)) return true;
  if (item.text && startsWith(lower(*item.text), w)) return true;
  return item.tip && item.tip->find(word) != std::string::npos;
}

}  // namespace

namespace {

// Where the cursor stands on its line, as far as completion cares.
struct Place {
  std::string_view before, word, beforeWord, after;
  bool blankLine = false;          // nothing on the line but the word being typed
  bool headerPlace = false;        // nothing before the word but "[", nothing after the cursor but "]"
  std::optional<KeyLine> keyLine;  // when the cursor stands after the line's colon
  std::string_view key;            // that line's key
  bool valueStart = false;         // only blanks between that colon and the word
};

Place placeOf(std::string_view text, size_t offset) {
  Place p;
  p.before = text.substr(0, offset);
  p.after = text.substr(offset);
  p.word = wordBefore(text, offset);
  p.beforeWord = p.before.substr(0, p.before.size() - p.word.size());
  std::string_view whole = trimBlanks(text);
  p.blankLine = trimBlanks(p.beforeWord).empty() && whole.find_first_of(" \t:") == std::string_view::npos &&
                (whole.empty() || whole.front() != '[');
  std::string_view lead = trimBlanks(p.beforeWord), rest = trimBlanks(p.after);
  p.headerPlace = (lead.empty() || lead == "[") && (rest.empty() || rest == "]");
  if (auto k = splitKeyLine(text); k && k->colon < offset) {
    p.keyLine = k;
    p.key = text.substr(k->keyBegin, k->keyEnd - k->keyBegin);
    p.valueStart = trimBlanks(text.substr(k->colon + 1, offset - p.word.size() - k->colon - 1)).empty();
  }
  return p;
}

bool endsWithWord(std::string_view s, std::string_view word) {
  if (s.size() < word.size() || s.substr(s.size() - word.size()) != word) return false;
  if (s.size() == word.size()) return true;
  char c = s[s.size() - word.size() - 1];
  return c == ' ' || c == '\t' || c == ')';
}

// After "and " or "or " inside a logic expression (a value that starts with if).
bool afterLogicConnector(const Place& p, std::string_view line) {
  if (!p.keyLine || !p.word.empty()) return false;
  std::string_view value = line.substr(p.keyLine->valueBegin);
  if (value.substr(0, 3) != "if " && value.substr(0, 3) != "if(") return false;
  return endsWithWord(p.beforeWord, "and ") || endsWithWord(p.beforeWord, "or ");
}

// Ranks of the proposals, most fitting first.
enum Rank : int {
  kOwnValues,      // the line key's values from the block of the section's node
  kNodeEntries,    // the node's keys on an empty line, its language variants
  kSharedValues,   // the key's values from another block, for a key the node has too
  kOtherPrefixed,  // logic names, shared images and the like
  kForeignValues,  // values of a key that the section's node does not have
  kKeyLineBlank,   // the single blank of a key line
  kUnprefixed,     // the section headers and the template
};

}  // namespace

CompletionResult Engine::complete(const Document& doc, int line, size_t column, bool invoked) const {
  if (line < 0 || line >= doc.lineCount())
    throw std::out_of_range("line " + std::to_string(line + 1) + " is past the end of the file");
  const std::string& text = doc.line(line).text;
  auto offset = byteOffsetOfColumn(text, column);
  if (!offset)
    throw std::out_of_range("column " + std::to_string(column + 1) + " is past the end of line " +
                            std::to_string(line + 1));

  std::lock_guard<std::mutex> guard(impl_->lock);
  CompletionResult result;
  result.section = doc.sectionOf(line);
  if (result.section) result.node = impl_->nodeOfHeader(result.section->text);
  const auto kind = doc.line(line).kind;
  if (kind == Document::LineKind::Comment || kind == Document::LineKind::Continuation) return result;
  const Place p = placeOf(text, *offset);

  std::vector<std::pair<size_t, Rank>> nodeSets, globalSets;
  if (invoked && result.node) {
    if (const Impl::NodeIndex* node = impl_->nodeIndex(*result.node)) {
      const auto& idx = *node;
      if (p.blankLine) {
        for (size_t s : idx.blankSets) nodeSets.emplace_back(s, kNodeEntries);
      }
      if (auto colon = p.before.find(':'); colon != std::string_view::npos) {
        std::string key(trimBlanks(p.before.substr(0, colon)));
        if (auto k = idx.keyLines.find(key); k != idx.keyLines.end()) {
          for (size_t s : k->second) nodeSets.emplace_back(s, kKeyLineBlank);
        }
      }
      for (int hit : matchSet(idx.otherRules.get(), p.before)) {
        size_t s = idx.otherOwner[static_cast<size_t>(hit)];
        bool keyLineRule = keyOfKeyLineRule(impl_->registry->nodeKeywordSets()[s].rule).has_value();
        nodeSets.emplace_back(s, keyLineRule ? kKeyLineBlank : kNodeEntries);
      }
    }
  }

  // Global sets whose trigger prefix has just been typed.
  std::vector<size_t> typed;
  impl_->prefixedSets(p.beforeWord, typed);
  if (p.valueStart && p.keyLine->keyEnd == p.keyLine->colon) {
    // "KEY:", "KEY: " and a key written in Chinese all reach KEY's values.
    bool blankAfterColon = p.beforeWord.size() > p.keyLine->colon + 1;
    if (invoked || !blankAfterColon || trimBlanks(p.after).empty()) impl_->valueSets(impl_->englishKey(p.key), typed);
  }
  if (afterLogicConnector(p, text)) impl_->prefixedSets("if ", typed);
  for (size_t s : typed) {
    if (!invoked && !(impl_->autoPopup(s) && p.word.empty())) continue;
    Rank rank = kOtherPrefixed;
    if (const auto& owner = impl_->valueOwnerOf(s)) {
      if (!result.node || *owner == *result.node) {
        rank = kOwnValues;
      } else {
        bool nodeHasKey = p.keyLine && impl_->details(*result.node, impl_->englishKey(p.key)).has_value();
        rank = nodeHasKey ? kSharedValues : kForeignValues;
      }
    }
    globalSets.emplace_back(s, rank);
  }
  if (invoked) {
    for (size_t s : impl_->unprefixedSets()) globalSets.emplace_back(s, kUnprefixed);
  }

  struct Ranked {
    Rank rank;
    const CompletionItem* item;
  };
  std::vector<Ranked> ranked;
  auto collect = [&](std::vector<std::pair<size_t, Rank>>& sets, auto items) {
    std::sort(sets.begin(), sets.end());
    sets.erase(std::unique(sets.begin(), sets.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
               sets.end());
    for (const auto& [s, rank] : sets) {
      for (const auto& item : (impl_.get()->*items)(s)) {
        if (item.shape == CompletionItem::Shape::Header && !p.headerPlace) continue;
        if (item.shape == CompletionItem::Shape::Template && !p.blankLine) continue;
        if (matchesWord(item, p.word)) ranked.push_back({rank, &item});
      }
    }
  };
  collect(nodeSets, &Impl::nodeItems);
  collect(globalSets, &Impl::globalItems);
  std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.rank < b.rank; });
  result.items.reserve(ranked.size());
  for (const auto& r : ranked) result.items.push_back(r.item);
  return result;
}

std::optional<DetailsResult> Engine::details(std::string_view node, std::string_view key) const {
  std::lock_guard<std::mutex> guard(impl_->lock);
  return impl_->details(node, key);
}

}  // namespace unitpack::engine
