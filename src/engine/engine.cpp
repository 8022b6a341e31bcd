/*
 * Turns registered entries, rules and trigger prefixes into the items and RE2 patterns that Impl
 * indexes, and answers the public look-ups from those indexes. The look-ups are const but may
 * build an index on first use, so those that reach such parts hold Impl's mutex. It is not
 * recursive: a method that calls another locking one must not hold it. Impl keeps only a pointer
 * to the registry, which must outlive the engine.
 */
#include "engine/engine.h"

#include <stdexcept>

#include "engine/engine_impl.h"

namespace unitpack::engine {

namespace {

bool isKeyChar(char c) {
  // Each byte of a multi-byte UTF-8 character has the high bit set, so wordBefore, walking back by
  // bytes, never stops inside one.
  return isAsciiWordChar(c) || c == '#' || c == '@' || c == '{' || c == '}' || c == '-' ||
         (static_cast<unsigned char>(c) & 0x80);
}

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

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
    // trimBlanks strips only spaces and tabs: "[core]" becomes a Header, but "[core]\n" keeps its
    // line feed and becomes a Template.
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
  // Head and tail take 3 + 5 characters, so "^ *price *:.*" with 13 leaves the 5 of price; a rule
  // of 8 or fewer has no key.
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
  // "text_.*:" becomes this boundary, then text_, [^\s:]+ and an escaped colon, tied to the end by
  // $. It matches after "text_en:" but not after "text_:", nor inside "mytext_en:".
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
  // Null stands for a set without patterns, which RE2 need not compile; matchSet answers it with
  // no hits.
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
  // Ascending indices are registration order; Impl::details relies on it when it takes the first
  // hit as the winning record.
  std::sort(hits.begin(), hits.end());
  return hits;
}

std::string_view wordBefore(std::string_view line, size_t offset) {
  size_t b = offset;
  while (b > 0 && isKeyChar(line[b - 1])) --b;
  return line.substr(b, offset - b);
}

Engine::Engine(const host::Registry& registry) : impl_(std::make_unique<Impl>(registry)) {}

Engine::~Engine() = default;

bool Engine::hasNode(std::string_view node) const {
  const auto& nodes = impl_->registry->nodes();
  // Stops at the node count taken at construction, so nodes registered later stay unknown here as
  // in the indexes.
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
  // Lets the bare word reach a pattern that wants a name: "turret" fails as "[turret]" but
  // "[turret_NAME]" matches turret_.*.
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
  // valueSets lists literal prefixes before pattern ones; sorting by index restores registration
  // order.
  std::sort(sets.begin(), sets.end());
  sets.erase(std::unique(sets.begin(), sets.end()), sets.end());
  std::vector<const CompletionItem*> out;
  for (size_t s : sets) {
    // The pointers stay valid while the engine lives: each set's items are filled once and then
    // kept unchanged.
    for (const auto& item : impl_->globalItems(s)) out.push_back(&item);
  }
  return out;
}

std::optional<DetailsResult> Engine::details(std::string_view node, std::string_view key) const {
  std::lock_guard<std::mutex> guard(impl_->lock);
  return impl_->details(node, key);
}

}  // namespace unitpack::engine
