// A node's key vocabulary: the one table from which its node module, its
// details module, its block of the value-completion module and its group of
// the key translation table are made.
//
// The tables are data: src/package/vocabulary/<node>.toml, one file a node and
// one row a key, compiled into vocabulary_tables.inc by vocabulary/gen.py at
// build time (vocabulary/README.md describes the fields). This header is how
// C++ reads them.
//
// A table lists the node's rows in details order. A row is usually one key:
// offered on an empty line of the node's sections, documented by a details
// record under the same name, and given one value completion. The fields that
// default cover the rest:
//   - `record` names the details record when it differs from the offered key
//     (builtFrom_#_name is documented by the expression builtFrom_.*_name,
//     arm_{time} by arm#_[time]); `regex` marks it as a regular expression;
//   - `english` is the "英文:" line when it differs from the record name;
//   - `offered = false` keeps a row out of the node keyword set (a details
//     record of its own, such as displayText_.*);
//   - `value` says which helper the value-completion block calls for the row:
//     Bool(), TypeHint() ("值类型：" + edit type), Hint("…") for another hint
//     text, List(values) for a closed set, or Elsewhere(node) when that node's
//     row of the same key registers the completion;
//   - `translation` is the key translation's Chinese text when it is not the
//     title; `translated = false` leaves the key out of this node's group (the
//     key is translated by another node that lists it, or not at all).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace unitpack::package {

struct ListValue {
  std::string_view value;  // inserted text, shown as tip
  std::string_view title;  // Chinese title, shown as the entry's title
};

enum class ValueKind { Bool, TypeHint, Hint, List, Elsewhere };

struct ValueCompletion {
  ValueKind kind = ValueKind::TypeHint;
  std::string_view hint = {};              // Hint
  std::span<const ListValue> values = {};  // List
  std::string_view from = {};              // Elsewhere: the node whose block serves the key
};

constexpr ValueCompletion Bool() { return {ValueKind::Bool}; }
constexpr ValueCompletion TypeHint() { return {ValueKind::TypeHint}; }
constexpr ValueCompletion Hint(std::string_view text) { return {ValueKind::Hint, text}; }
constexpr ValueCompletion List(std::span<const ListValue> values) { return {ValueKind::List, {}, values}; }
constexpr ValueCompletion Elsewhere(std::string_view node) { return {ValueKind::Elsewhere, {}, {}, node}; }

// A details line beyond the four standard ones: label, then value.
struct ExtraLine {
  std::string_view label, value;
};

struct KeyRow {
  std::string_view key;    // as offered (keyword title and text before ":")
  std::string_view title;  // Chinese title: keyword tip and "中文:" line
  std::string_view edit;   // "编辑类型:" line, exactly as written
  ValueCompletion value;
  std::string_view hint;           // "提示:" line, Chinese prose
  std::string_view record = {};    // details key when it differs from `key`
  bool regex = false;              // details key is a regular expression
  std::string_view english = {};   // "英文:" line when it differs from the details key
  bool offered = true;             // in the node keyword set
  std::span<const ExtraLine> extra = {};
  std::string_view translation = {};  // key translation's Chinese text when it is not `title`
  bool translated = true;             // in this node's group of the key translation table

  std::string_view detailsKey() const { return record.empty() ? key : record; }
  std::string_view englishLine() const { return english.empty() ? detailsKey() : english; }
};

struct HeaderPattern {
  std::string_view english, chinese;
};

struct NodeVocabulary {
  std::string_view name;
  std::span<const HeaderPattern> headers;  // one Node registration each, in order
  std::span<const KeyRow> rows;
};

// The vocabularies, one per node, made from vocabulary/<node>.toml.
const NodeVocabulary& actionVocabulary();
const NodeVocabulary& aiVocabulary();
const NodeVocabulary& animationVocabulary();
const NodeVocabulary& attachmentVocabulary();
const NodeVocabulary& attackVocabulary();
const NodeVocabulary& canBuildVocabulary();
const NodeVocabulary& coreVocabulary();
const NodeVocabulary& decalVocabulary();
const NodeVocabulary& effectVocabulary();
const NodeVocabulary& globalResourceVocabulary();
const NodeVocabulary& graphicsVocabulary();
const NodeVocabulary& legorarmVocabulary();
const NodeVocabulary& movementVocabulary();
const NodeVocabulary& placementRuleVocabulary();
const NodeVocabulary& projectileVocabulary();
const NodeVocabulary& resourceVocabulary();
const NodeVocabulary& turretVocabulary();

// The 17 vocabularies in the load order of the node modules.
std::span<const NodeVocabulary* const> vocabulariesInLoadOrder();
// The same vocabularies in the block order of the value-completion module.
std::span<const NodeVocabulary* const> vocabulariesInBlockOrder();
// The vocabulary of one node by name; nullptr when there is none.
const NodeVocabulary* findVocabulary(std::string_view node);

}  // namespace unitpack::package
