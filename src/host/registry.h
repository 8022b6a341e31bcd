// The host editor's registry: everything a package declares while it loads.
//
// Each call of the package lands here in call order and is kept for as long as
// the package stays loaded. The handles (NodeKeyWord, GlobalKeyWord,
// HighlightGroup) mirror the host's objects: created by one call, filled by
// `add`. Nothing is matched here; the editor engine reads these lists.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace unitpack::host {

// One completion entry as handed over: a single text (an object-form record or
// a one-string plain entry), a title and text, or a title, tip and text.
struct Entry {
  enum class Form { Text, TitleText, TitleTipText };
  Form form = Form::Text;
  std::string title, tip, text;

  Entry(std::string t) : text(std::move(t)) {}  // NOLINT: implicit by design
  Entry(const char* t) : text(t) {}             // NOLINT
  static Entry titled(std::string title, std::string text);
  static Entry titled(std::string title, std::string tip, std::string text);
  bool operator==(const Entry&) const = default;
};

// One entry or an array of entries; arrays are flattened on `add`.
struct Entries {
  std::vector<Entry> items;
  Entries(Entry e) { items.push_back(std::move(e)); }       // NOLINT
  Entries(std::string t) : Entries(Entry(std::move(t))) {}  // NOLINT
  Entries(const char* t) : Entries(Entry(t)) {}             // NOLINT
  Entries(std::vector<Entry> v) : items(std::move(v)) {}    // NOLINT
  Entries(std::vector<std::string> v) {                     // NOLINT
    for (auto& s : v) items.emplace_back(std::move(s));
  }
};

struct NodeRegistration {
  std::string name;
  std::string english, chinese;      // pattern form
  std::vector<std::string> headers;  // header-expression form
  bool headerForm = false;
};

struct NodeKeywordSet {
  std::string node, rule;
  bool bound = false;  // node and rule known
  std::vector<Entry> entries;
};

struct GlobalKeywordSet {
  std::optional<std::string> prefix;
  bool autoPopup = false;
  std::vector<Entry> entries;
};

struct DetailsRecord {
  std::string node, key;
  std::vector<std::string> lines;
  bool regex = false;
};

struct KeyTranslationEntry {
  std::string english, chinese;
  bool regex = false;
};

struct ValueTranslationEntry {
  std::vector<std::string> keys, pairs;
  bool keyRegex = false, valueRegex = false;
};

struct HighlightGroupData {
  bool newForm = true;
  bool bold = false, italic = false, strikethrough = false, underline = false;
  std::optional<std::pair<std::string, std::string>> dark, light;  // new form
  std::optional<std::pair<std::string, std::string>> colour;       // old form
  std::optional<std::pair<bool, bool>> flags;                      // old form
  std::vector<std::vector<std::string>> words;
  std::vector<std::string> patterns;
};

class Registry;

// Handle of a node keyword set (NodeKeyWord in the host).
class NodeKeyWord {
 public:
  NodeKeyWord& add(Entries entries);                                      // (node, rule) made
  NodeKeyWord& add(std::string rule, Entries entries);                    // (node) made
  NodeKeyWord& add(std::string node, std::string rule, Entries entries);  // () made
  const NodeKeywordSet& data() const;

 private:
  friend class Registry;
  NodeKeyWord(Registry* r, size_t i) : reg_(r), index_(i) {}
  NodeKeywordSet& set() const;
  Registry* reg_;
  size_t index_;
};

// Handle of a global keyword set (GlobalKeyWord in the host).
class GlobalKeyWord {
 public:
  GlobalKeyWord& add(Entries entries);  // one text, a record, or an array
  GlobalKeyWord& add(std::string title, std::string text);
  GlobalKeyWord& add(std::string title, std::string tip, std::string text);
  const GlobalKeywordSet& data() const;

 private:
  friend class Registry;
  GlobalKeyWord(Registry* r, size_t i) : reg_(r), index_(i) {}
  GlobalKeywordSet& set() const;
  Registry* reg_;
  size_t index_;
};

// Handle of a highlight group (CodeHighlight in the host).
class HighlightGroup {
 public:
  HighlightGroup& setDarkTheme(std::string colour, std::string second);
  HighlightGroup& setLightTheme(std::string colour, std::string second);
  HighlightGroup& add(std::vector<std::string> words);
  HighlightGroup& add(std::string expression, bool isPattern);
  const HighlightGroupData& data() const;

 private:
  friend class Registry;
  HighlightGroup(Registry* r, size_t i) : reg_(r), index_(i) {}
  HighlightGroupData& group() const;
  Registry* reg_;
  size_t index_;
};

class Registry {
 public:
  // Node(name, english, chinese) and Node(name, header expressions).
  void node(std::string name, std::string english, std::string chinese);
  void node(std::string name, std::vector<std::string> headerExpressions);

  NodeKeyWord nodeKeyWord();
  NodeKeyWord nodeKeyWord(std::string node);
  NodeKeyWord nodeKeyWord(std::string node, std::string rule);
  NodeKeyWord nodeKeyWord(std::string node, std::string rule, Entries entries);

  GlobalKeyWord globalKeyWord(bool autoPopup = false);
  GlobalKeyWord globalKeyWord(std::string prefix, bool autoPopup);

  void details(std::string node, std::string key, std::vector<std::string> lines, bool regex = false);
  void keyTranslation(std::string english, std::string chinese, bool regex = false);
  void valueTranslation(std::vector<std::string> keys, std::vector<std::string> pairs, bool keyRegex, bool valueRegex);

  HighlightGroup codeHighlight(bool bold, bool italic, bool strikethrough, bool underline);
  HighlightGroup codeHighlight(std::string colour, std::string second, bool flag1, bool flag2);

  // Everything registered, each list in call order.
  const std::vector<NodeRegistration>& nodes() const { return nodes_; }
  const std::vector<NodeKeywordSet>& nodeKeywordSets() const { return nodeSets_; }
  const std::vector<GlobalKeywordSet>& globalKeywordSets() const { return globalSets_; }
  const std::vector<DetailsRecord>& details() const { return details_; }
  const std::vector<KeyTranslationEntry>& keyTranslations() const { return keyTranslations_; }
  const std::vector<ValueTranslationEntry>& valueTranslations() const { return valueTranslations_; }
  const std::vector<HighlightGroupData>& highlightGroups() const { return highlights_; }

 private:
  friend class NodeKeyWord;
  friend class GlobalKeyWord;
  friend class HighlightGroup;
  std::vector<NodeRegistration> nodes_;
  std::vector<NodeKeywordSet> nodeSets_;
  std::vector<GlobalKeywordSet> globalSets_;
  std::vector<DetailsRecord> details_;
  std::vector<KeyTranslationEntry> keyTranslations_;
  std::vector<ValueTranslationEntry> valueTranslations_;
  std::vector<HighlightGroupData> highlights_;
};

}  // namespace unitpack::host
