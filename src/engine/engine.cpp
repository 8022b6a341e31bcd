#include "engine/engine.h"

#include <re2/re2.h>
#include <re2/set.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <unordered_map>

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
  return item;
}

// A key-line rule made by the value completions: "^ *KEY *:.*" with a plain key.
std::optional<std::string> plainKeyOfKeyLineRule(const std::string& rule) {
  if (!startsWith(rule, "^ *") || rule.size() < 9 || rule.substr(rule.size() - 6) != " *:.*") return std::nullopt;
  std::string key = rule.substr(3, rule.size() - 9);
  if (key.empty() || key.find_first_of(".*+?()[]{}|^$\\") != std::string::npos) return std::nullopt;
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

// Suffix trie over literal trigger prefixes: walking a text backwards finds
// every prefix that ends where the text ends.
class SuffixTrie {
 public:
  void add(const std::string& prefix, size_t setIndex) {
    size_t node = 0;
    for (auto it = prefix.rbegin(); it != prefix.rend(); ++it) {
      auto& next = nodes_[node].next;
      auto found = next.find(*it);
      if (found == next.end()) {
        nodes_.emplace_back();
        found = nodes_[node].next.emplace(*it, nodes_.size() - 1).first;
      }
      node = found->second;
    }
    nodes_[node].sets.push_back(setIndex);
    nodes_[node].firstIsWordChar = !prefix.empty() && isAsciiWordChar(prefix.front());
  }
  void match(std::string_view text, std::vector<size_t>& out) const {
    size_t node = 0;
    for (size_t i = text.size(); i > 0; --i) {
      auto found = nodes_[node].next.find(text[i - 1]);
      if (found == nodes_[node].next.end()) return;
      node = found->second;
      const Node& n = nodes_[node];
      if (n.sets.empty()) continue;
      bool boundary = i == 1 || !n.firstIsWordChar || !isAsciiWordChar(text[i - 2]);
      if (boundary) out.insert(out.end(), n.sets.begin(), n.sets.end());
    }
  }

 private:
  struct Node {
    std::map<char, size_t> next;
    std::vector<size_t> sets;
    bool firstIsWordChar = false;
  };
  std::vector<Node> nodes_{1};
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
  std::mutex lock;  // guards what is built on first use

  // Section headers.
  struct Headers {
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
    std::vector<size_t> unprefixed;
    SuffixTrie literalPrefixes;
    std::unique_ptr<RE2::Set> patternPrefixes;
    std::vector<size_t> patternOwner;
  };
  std::optional<Globals> globals;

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
    Headers& h = headers.emplace();
    std::vector<std::string> names, lines;
    for (size_t i = 0; i < nodeCount; ++i) {
      const auto& n = registry->nodes()[i];
      if (n.headerForm) {
        for (const auto& line : n.headers) {
          lines.push_back(line);
          h.headerPatternOwner.push_back(i);
        }
      } else {
        for (const auto* p : {&n.english, &n.chinese}) {
          names.push_back(*p);
          h.namePatternOwner.push_back(i);
        }
      }
    }
    h.namePatterns = compileSet(names, RE2::ANCHOR_BOTH);
    h.headerPatterns = compileSet(lines, RE2::ANCHOR_BOTH);
    return h;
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
    for (size_t e = 0; e < globalSetSizes[set]; ++e) {
      slot->push_back(parseEntry(s.entries[e]));
      slot->back().prefix = s.prefix;
    }
    return *slot;
  }

  const Globals& globalSets() {
    if (globals) return *globals;
    Globals& g = globals.emplace();
    std::vector<std::string> patterns;
    for (size_t i = 0; i < globalSetSizes.size(); ++i) {
      const auto& s = registry->globalKeywordSets()[i];
      if (!s.prefix || s.prefix->empty()) {
        g.unprefixed.push_back(i);
      } else if (s.prefix->find(".*") != std::string::npos) {
        patterns.push_back(prefixPattern(*s.prefix));
        g.patternOwner.push_back(i);
      } else {
        g.literalPrefixes.add(*s.prefix, i);
      }
    }
    g.patternPrefixes = compileSet(patterns, RE2::UNANCHORED);
    return g;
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

  // Global sets whose trigger prefix stands before `before` (the text before the word).
  void prefixedSets(std::string_view before, std::vector<size_t>& out) {
    const Globals& g = globalSets();
    g.literalPrefixes.match(before, out);
    for (int hit : matchSet(g.patternPrefixes.get(), before)) out.push_back(g.patternOwner[static_cast<size_t>(hit)]);
  }

  std::optional<std::string> nodeOfHeader(std::string_view headerLine) {
    std::string_view h = trimBlanks(headerLine);
    if (h.size() < 2 || h.front() != '[' || h.back() != ']') return std::nullopt;
    std::string_view name = h.substr(1, h.size() - 2);
    const Headers& sets = headerSets();
    size_t best = SIZE_MAX;
    for (int hit : matchSet(sets.namePatterns.get(), name)) {
      best = std::min(best, sets.namePatternOwner[static_cast<size_t>(hit)]);
    }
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

CompletionResult Engine::complete(const Document& doc, int line, size_t column, bool invoked) const {
  if (line < 0 || line >= doc.lineCount()) throw std::out_of_range("line " + std::to_string(line + 1) + " is past the end of the file");
  const std::string& text = doc.line(line).text;
  auto offset = byteOffsetOfColumn(text, column);
  if (!offset) throw std::out_of_range("column " + std::to_string(column + 1) + " is past the end of line " + std::to_string(line + 1));

  std::lock_guard<std::mutex> guard(impl_->lock);
  CompletionResult result;
  result.section = doc.sectionOf(line);
  if (result.section) result.node = impl_->nodeOfHeader(result.section->text);
  const auto kind = doc.line(line).kind;
  if (kind == Document::LineKind::Comment || kind == Document::LineKind::Continuation) return result;

  std::string_view before = std::string_view(text).substr(0, *offset);
  std::string_view word = wordBefore(text, *offset);
  std::string_view beforeWord = before.substr(0, before.size() - word.size());

  std::vector<size_t> nodeSets, globalSets;
  if (invoked && result.node) {
    if (const Impl::NodeIndex* node = impl_->nodeIndex(*result.node)) {
      const auto& idx = *node;
      std::string_view whole = trimBlanks(text);
      bool blankLine = trimBlanks(beforeWord).empty() && whole.find_first_of(" \t:") == std::string_view::npos &&
                       (whole.empty() || whole.front() != '[');
      if (blankLine) nodeSets.insert(nodeSets.end(), idx.blankSets.begin(), idx.blankSets.end());
      if (auto colon = before.find(':'); colon != std::string_view::npos) {
        std::string_view lead = before.substr(0, colon);
        size_t keyStart = lead.find_first_not_of(' ');
        if (keyStart != std::string_view::npos) {
          std::string_view key = lead.substr(keyStart);
          while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
          auto k = idx.keyLines.find(std::string(key));
          if (k != idx.keyLines.end()) nodeSets.insert(nodeSets.end(), k->second.begin(), k->second.end());
        }
      }
      for (int hit : matchSet(idx.otherRules.get(), before)) nodeSets.push_back(idx.otherOwner[static_cast<size_t>(hit)]);
    }
  }

  std::vector<size_t> prefixed;
  impl_->prefixedSets(beforeWord, prefixed);
  std::string_view stripped = beforeWord;
  while (!stripped.empty() && (stripped.back() == ' ' || stripped.back() == '\t')) stripped.remove_suffix(1);
  if (stripped.size() != beforeWord.size() && invoked) {
    std::vector<size_t> afterBlank;
    impl_->prefixedSets(stripped, afterBlank);
    for (size_t s : afterBlank) {
      if (impl_->prefixEndsWithColon(s)) prefixed.push_back(s);
    }
  }
  for (size_t s : prefixed) {
    if (invoked || (impl_->autoPopup(s) && word.empty())) globalSets.push_back(s);
  }
  if (invoked) {
    const auto& unprefixed = impl_->globalSets().unprefixed;
    globalSets.insert(globalSets.end(), unprefixed.begin(), unprefixed.end());
  }

  auto collect = [&](std::vector<size_t>& sets, auto items) {
    std::sort(sets.begin(), sets.end());
    sets.erase(std::unique(sets.begin(), sets.end()), sets.end());
    for (size_t s : sets) {
      for (const auto& item : (impl_.get()->*items)(s)) {
        if (matchesWord(item, word)) result.items.push_back(&item);
      }
    }
  };
  collect(nodeSets, &Impl::nodeItems);
  collect(globalSets, &Impl::globalItems);
  return result;
}

std::optional<DetailsResult> Engine::details(std::string_view node, std::string_view key) const {
  std::lock_guard<std::mutex> guard(impl_->lock);
  const host::Registry& reg = *impl_->registry;
  auto found = [&](size_t i) {
    const auto& d = reg.details()[i];
    return DetailsResult{d.node, std::string(key), d.regex, d.key, &d.lines};
  };
  impl_->buildExactDetails();
  if (auto it = impl_->exactDetails->find(Impl::detailsId(node, key)); it != impl_->exactDetails->end()) {
    return found(it->second);
  }
  if (auto it = impl_->trimmedDetails->find(Impl::detailsId(node, trimBlanks(key))); it != impl_->trimmedDetails->end()) {
    return found(it->second);
  }
  const auto& rx = impl_->regexDetailsOf(std::string(node));
  auto hits = matchSet(rx.set.get(), key);
  if (hits.empty()) return std::nullopt;
  return found(rx.owner[static_cast<size_t>(hits.front())]);
}

}  // namespace unitpack::engine
