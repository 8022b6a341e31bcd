// What the engine builds from the registry, on first use: Engine::Impl and
// the helpers that build it. Private to the engine: engine.cpp answers the
// look-ups and details from it, engine_completion.cpp the completions.
#pragma once

#include <re2/re2.h>
#include <re2/set.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"
#include "engine/translator.h"
#include "host/record.h"

namespace unitpack::engine {

inline bool isAsciiWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

CompletionItem parseEntry(const host::Entry& e);
// The key of a key-line rule made by the value completions, "^ *KEY *:.*",
// as written (it may itself be an expression, as text_.*).
std::optional<std::string> keyOfKeyLineRule(const std::string& rule);
// The same for a plain key (no pattern characters, blanks or colon), which the
// engine looks up in a hash map and finds as the expression would.
std::optional<std::string> plainKeyOfKeyLineRule(const std::string& rule);
// A trigger prefix as a pattern: ".*" stands for one or more key characters.
std::string prefixPattern(const std::string& prefix);
std::unique_ptr<RE2::Set> compileSet(const std::vector<std::string>& patterns, RE2::Anchor anchor);
// The indices of the set's patterns that match, in order.
std::vector<int> matchSet(const RE2::Set* set, std::string_view text);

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

}  // namespace unitpack::engine
