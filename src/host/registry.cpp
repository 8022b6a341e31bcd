/*
 * Stores what a package declares by appending to one vector per kind of declaration. The calls
 * that make a keyword set or highlight group return a handle holding the registry's address and
 * the index of the new element, and the handle's `add` and setters change that element in place.
 * Indexes are used because a growing vector moves its elements, and they stay right as long as
 * elements are neither removed nor reordered. A handle needs its Registry to stay alive at the
 * same address.
 */
#include "host/registry.h"

#include <stdexcept>

namespace unitpack::host {

Entry Entry::titled(std::string title, std::string text) {
  Entry e(std::move(text));
  // The form is part of equality, so an entry without a tip differs from one handed over with an
  // empty tip.
  e.form = Form::TitleText;
  e.title = std::move(title);
  return e;
}

Entry Entry::titled(std::string title, std::string tip, std::string text) {
  Entry e(std::move(text));
  e.form = Form::TitleTipText;
  e.title = std::move(title);
  e.tip = std::move(tip);
  return e;
}

namespace {
void append(std::vector<Entry>& to, Entries from) {
  for (auto& e : from.items) to.push_back(std::move(e));
}
}  // namespace

// --- NodeKeyWord ---

NodeKeywordSet& NodeKeyWord::set() const { return reg_->nodeSets_[index_]; }
// The reference points into the registry's vector and may dangle once another node set is opened;
// call this again rather than keep it.
const NodeKeywordSet& NodeKeyWord::data() const { return set(); }

NodeKeyWord& NodeKeyWord::add(Entries entries) {
  // Sets made with no argument or with a node alone are unbound until an `add` supplies the rule.
  if (!set().bound) throw std::invalid_argument("NodeKeyWord.add: the set has no node and line rule yet");
  append(set().entries, std::move(entries));
  return *this;
}

// Binds an unbound set, or appends when the rule is the same. With a different rule the entries go
// to a new set while this handle stays on its first one: after add("r1", x) and add("r2", y), a
// plain add(z) lands in the r1 set. Existing sets are not searched, so add("r2", w) opens a third.
NodeKeyWord& NodeKeyWord::add(std::string rule, Entries entries) {
  auto& s = set();
  if (s.node.empty()) throw std::invalid_argument("NodeKeyWord.add(rule, entries): the set has no node");
  if (s.bound && s.rule != rule) {
    // A second rule on the same handle opens a set of its own.
    std::string node = s.node;
    // The first set keeps its node, hence the copy above. This call grows `nodeSets_` and can
    // leave `s` dangling, so `s` must not be used after it.
    reg_->nodeKeyWord(std::move(node), std::move(rule), std::move(entries));
    return *this;
  }
  s.rule = std::move(rule);
  s.bound = true;
  append(s.entries, std::move(entries));
  return *this;
}

// On an unbound set the given node replaces one named earlier: nodeKeyWord("a").add("b", "r", x)
// yields a set for b. On a bound set a different node or rule opens a new set, and the handle does
// not move to it.
NodeKeyWord& NodeKeyWord::add(std::string node, std::string rule, Entries entries) {
  auto& s = set();
  if (s.bound && (s.node != node || s.rule != rule)) {
    reg_->nodeKeyWord(std::move(node), std::move(rule), std::move(entries));
    return *this;
  }
  s.node = std::move(node);
  s.rule = std::move(rule);
  s.bound = true;
  append(s.entries, std::move(entries));
  return *this;
}

// --- GlobalKeyWord ---

GlobalKeywordSet& GlobalKeyWord::set() const { return reg_->globalSets_[index_]; }
const GlobalKeywordSet& GlobalKeyWord::data() const { return set(); }

// Unlike a node set, a global set needs no binding, so entries can be added from the start.
GlobalKeyWord& GlobalKeyWord::add(Entries entries) {
  append(set().entries, std::move(entries));
  return *this;
}

GlobalKeyWord& GlobalKeyWord::add(std::string title, std::string text) {
  set().entries.push_back(Entry::titled(std::move(title), std::move(text)));
  return *this;
}

GlobalKeyWord& GlobalKeyWord::add(std::string title, std::string tip, std::string text) {
  set().entries.push_back(Entry::titled(std::move(title), std::move(tip), std::move(text)));
  return *this;
}

// --- HighlightGroup ---

HighlightGroupData& HighlightGroup::group() const { return reg_->highlights_[index_]; }
const HighlightGroupData& HighlightGroup::data() const { return group(); }

HighlightGroup& HighlightGroup::setDarkTheme(std::string colour, std::string second) {
  // A second call replaces the pair set before.
  group().dark = {std::move(colour), std::move(second)};
  return *this;
}

HighlightGroup& HighlightGroup::setLightTheme(std::string colour, std::string second) {
  group().light = {std::move(colour), std::move(second)};
  return *this;
}

HighlightGroup& HighlightGroup::add(std::vector<std::string> words) {
  // Each call adds a list of its own, so the grouping of the words by call is kept.
  group().words.push_back(std::move(words));
  return *this;
}

HighlightGroup& HighlightGroup::add(std::string expression, bool isPattern) {
  if (isPattern) {
    group().patterns.push_back(std::move(expression));
  } else {
    // A single word becomes a list of one, the same shape as the other overload stores.
    group().words.push_back({std::move(expression)});
  }
  return *this;
}

// --- Registry ---

void Registry::node(std::string name, std::string english, std::string chinese) {
  nodes_.push_back({std::move(name), std::move(english), std::move(chinese), {}, false});
}

void Registry::node(std::string name, std::vector<std::string> headerExpressions) {
  // The last value sets `headerForm`, which tells the two forms apart even when the list of
  // expressions is empty.
  nodes_.push_back({std::move(name), {}, {}, std::move(headerExpressions), true});
}

NodeKeyWord Registry::nodeKeyWord() {
  nodeSets_.push_back({});
  return NodeKeyWord(this, nodeSets_.size() - 1);
}

NodeKeyWord Registry::nodeKeyWord(std::string node) {
  // The node is known but the rule is not, so the set stays unbound and a plain `add(entries)` on
  // it throws.
  nodeSets_.push_back({std::move(node), {}, false, {}});
  return NodeKeyWord(this, nodeSets_.size() - 1);
}

NodeKeyWord Registry::nodeKeyWord(std::string node, std::string rule) {
  nodeSets_.push_back({std::move(node), std::move(rule), true, {}});
  return NodeKeyWord(this, nodeSets_.size() - 1);
}

NodeKeyWord Registry::nodeKeyWord(std::string node, std::string rule, Entries entries) {
  auto handle = nodeKeyWord(std::move(node), std::move(rule));
  // The two-argument overload has already bound the set, so this `add` does not throw for a
  // missing rule.
  handle.add(std::move(entries));
  return handle;
}

GlobalKeyWord Registry::globalKeyWord(bool autoPopup) {
  // No prefix is stored as nullopt, which stays distinct from an empty prefix given to the other
  // overload.
  globalSets_.push_back({std::nullopt, autoPopup, {}});
  return GlobalKeyWord(this, globalSets_.size() - 1);
}

GlobalKeyWord Registry::globalKeyWord(std::string prefix, bool autoPopup) {
  globalSets_.push_back({std::move(prefix), autoPopup, {}});
  return GlobalKeyWord(this, globalSets_.size() - 1);
}

void Registry::details(std::string node, std::string key, std::vector<std::string> lines, bool regex) {
  // Kept exactly as given: a repeated node and key gives a second record, and a regex is not
  // checked here.
  details_.push_back({std::move(node), std::move(key), std::move(lines), regex});
}

void Registry::keyTranslation(std::string english, std::string chinese, bool regex) {
  keyTranslations_.push_back({std::move(english), std::move(chinese), regex});
}

void Registry::valueTranslation(std::vector<std::string> keys, std::vector<std::string> pairs, bool keyRegex,
                                bool valueRegex) {
  valueTranslations_.push_back({std::move(keys), std::move(pairs), keyRegex, valueRegex});
}

// The group starts without theme colours; `dark` and `light` stay empty until the handle's setters
// fill them.
HighlightGroup Registry::codeHighlight(bool bold, bool italic, bool strikethrough, bool underline) {
  HighlightGroupData g;
  g.newForm = true;
  g.bold = bold;
  g.italic = italic;
  g.strikethrough = strikethrough;
  g.underline = underline;
  highlights_.push_back(std::move(g));
  return HighlightGroup(this, highlights_.size() - 1);
}

// Fills the old-form fields `colour` and `flags` and leaves bold, italic and the other styles
// false; `newForm` tells a reader of the list which fields apply.
HighlightGroup Registry::codeHighlight(std::string colour, std::string second, bool flag1, bool flag2) {
  HighlightGroupData g;
  g.newForm = false;
  g.colour = {std::move(colour), std::move(second)};
  g.flags = {flag1, flag2};
  highlights_.push_back(std::move(g));
  return HighlightGroup(this, highlights_.size() - 1);
}

}  // namespace unitpack::host
