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

#include <compare>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// --- Facts: what the game does with a key -------------------------------------
//
// Every row may carry the facts a checker and a card can use, taken from the
// game's reference and from real unit files: the kind of value the game reads,
// its default, unit, accepted values or range, the game version that added the
// key, whether the game still reads it, related keys. They change nothing the
// package registers; an empty field means "not known", never "none".

// The kind of value the game reads for a key: a closed set that a checker can
// test a value against. The comments give the name used in the data files.
enum class ValueType : unsigned char {
  Unknown,      // (no `type`): the facts do not say
  Bool,         // "bool": true or false
  Int,          // "int": a whole number
  Ints,         // "ints": a comma-separated list of whole numbers (footprint: 0,0,0,0)
  Float,        // "float": a number
  Time,         // "time": seconds, a number with an optional "s" (2.5s); without it some keys count frames
  String,       // "string": free text, one line
  Text,         // "text": text the game shows to players (a name, a label, a message); the game reads
                // KEY_{LANG} in its place for a player whose game runs in language LANG (displayName_zh)
  Strings,      // "strings": a comma-separated list of names
  Colour,       // "colour": #RRGGBB or #AARRGGBB
  Enum,         // "enum": one of `accepted`
  EnumList,     // "enum_list": a comma-separated list drawn from `accepted`
  UnitRef,      // "unit_ref": the name of a unit ([core] name), of the mod or of the game
  UnitRefs,     // "unit_refs": a comma-separated list of unit names
  SectionRef,   // "section_ref": the name of a section of the type in `section` (turret_main → main)
  SectionRefs,  // "section_refs": a comma-separated list of such names
  File,         // "file": a file path (relative, ROOT:, SHARED:, CORE: and the like)
  Sound,        // "sound": a sound of the game or a sound file
  Logic,        // "logic": a logic expression that is true or false
  LogicNumber,  // "logic_number": a number or a logic expression giving one
  LogicUnit,    // "logic_unit": a unit or marker of the game world, as a logic expression names it (parent,
                // customTarget1)
  Price,        // "price": a number of credits, or resource=amount pairs
  Point,        // "point": x,y
  Tags,         // "tags": a comma-separated list of tags
  KeyValues,    // "key_values": a comma-separated list of name=value pairs
  ResourceRef,  // "resource_ref": the name of a resource, the game's (credits) or a [resource_NAME] or
                // [global_resource_NAME]
  Any,          // "any": several kinds of value (see the hint)
};

// The data-file name of a type ("bool", "logic_number"), and back; nullopt for
// a name outside the set.
std::string_view valueTypeName(ValueType type);
std::optional<ValueType> parseValueType(std::string_view name);

// Whether the game reads a key.
enum class KeyStatus : unsigned char {
  Read,    // "read" (the default): the game reads it
  Old,     // "old": an older form the game still accepts; `replacedBy` names the newer one
  Unused,  // "unused": the game does not use it; writing it has no effect
};

// A version of the game: 1.13.3, 1.15p9 (patch 9 of 1.15), ordered as released:
// 1.13 < 1.13.3 < 1.14 < 1.15 < 1.15p9 < 1.16.
struct GameVersion {
  int major = 0, minor = 0, point = 0, patch = 0;
  auto operator<=>(const GameVersion&) const = default;
};
// "1.13", "1.13.3", "1.15p9", "1.14p6"; nullopt for anything else.
std::optional<GameVersion> parseGameVersion(std::string_view text);

struct KeyFacts {
  ValueType type = ValueType::Unknown;
  std::string_view section = {};                    // SectionRef(s): the section type named ("turret", "projectile")
  std::string_view defaultValue = {};               // the default, written as in a unit file and of `type`
  std::string_view defaultFrom = {};                // or the key whose value is the default (displayRadius: radius)
  std::string_view unit = {};                       // "s", "degrees", "pixels", "tiles", "frames"…
  std::span<const std::string_view> accepted = {};  // Enum, EnumList: every value the game accepts
  std::optional<double> min = {}, max = {};         // the accepted range of a number, when known
  std::string_view since = {};                      // the game version that added the key (parseGameVersion)
  KeyStatus status = KeyStatus::Read;
  std::string_view replacedBy = {};                // Old: the form to write instead
  std::span<const std::string_view> related = {};  // keys that work together with this one
  std::string_view note = {};                      // one short Chinese sentence for the card, where the facts need it

  bool empty() const;  // nothing is known
};

// The facts as the labelled Chinese lines of a card ("类型", "数值"), in a fixed
// order, one line a known fact; none when nothing is known.
struct FactLine {
  std::string label, value;
};
std::vector<FactLine> factLines(const KeyFacts& facts);

// A details line beyond the four standard ones: label, then value.
struct ExtraLine {
  std::string_view label, value;
};

struct KeyRow {
  std::string_view key;    // as offered (keyword title and text before ":")
  std::string_view title;  // Chinese title: keyword tip and "中文:" line
  std::string_view edit;   // "编辑类型:" line, exactly as written
  ValueCompletion value;
  std::string_view hint;          // "提示:" line, Chinese prose
  std::string_view record = {};   // details key when it differs from `key`
  bool regex = false;             // details key is a regular expression
  std::string_view english = {};  // "英文:" line when it differs from the details key
  bool offered = true;            // in the node keyword set
  std::span<const ExtraLine> extra = {};
  std::string_view translation = {};  // key translation's Chinese text when it is not `title`
  bool translated = true;             // in this node's group of the key translation table
  KeyFacts facts = {};
  std::string_view pattern = {};  // RE2 for the key as the game writes it, where `key` has a placeholder
                                  // its letters do not show (mutatorX_…: mutator.+_…, X any name)

  std::string_view detailsKey() const { return record.empty() ? key : record; }
  std::string_view englishLine() const { return english.empty() ? detailsKey() : english; }
};

struct HeaderPattern {
  std::string_view english, chinese;
};

// A key the game reads in a node's sections that the package does not offer:
// a language variant (displayText_zh), a numbered or named family
// (canBuild_#_name, animation_TYPE_start), an older form the game still
// accepts. Known to a checker; registered nowhere.
struct GameKey {
  std::string_view key;    // as the game's reference writes it: # a number, NAME/TYPE/{LANG} a name
  std::string_view title;  // Chinese title
  KeyFacts facts;
  std::string_view pattern = {};  // RE2 for the whole key when the placeholders of `key` do not say it
  std::string_view keysOf = {};   // a family: the KEY that ends `key` (action_#_KEY) is any key of this node
};

struct NodeVocabulary {
  std::string_view name;
  std::span<const HeaderPattern> headers;  // one Node registration each, in order
  std::span<const KeyRow> rows;
  std::span<const GameKey> alsoRead = {};  // keys the game reads here that no row offers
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

// Every vocabulary compiled in, in the order of their files' names.
std::span<const NodeVocabulary* const> compiledVocabularies();
// The vocabulary of one node by name; nullptr when there is none.
const NodeVocabulary* findVocabulary(std::string_view node);

// What a node knows of a key written in one of its sections.
struct KeyMatch {
  const KeyRow* row = nullptr;       // the package's row: by key, details key or regular expression
  const GameKey* gameKey = nullptr;  // else a key the game also reads
  // With a family (gameKey->keysOf: action_#_KEY), the key of that node that KEY is.
  const KeyRow* memberRow = nullptr;
  const GameKey* memberKey = nullptr;
  const KeyFacts* facts() const { return row ? &row->facts : gameKey ? &gameKey->facts : nullptr; }
  explicit operator bool() const { return row || gameKey; }
};

// Looks a key up as the game reads it in a section of `node` (a node name:
// "core", "legorarm"). It tries, in order: a row's key or details key exactly;
// a row whose key or details record has a placeholder or is a regular
// expression (builtFrom_3_name, arm2_[10], text_en); then the node's
// also-read keys, where # stands for digits, NAME and TYPE for a name and
// {LANG} for a language code (canBuild_2_name, animation_idle_start,
// canBuild_1_isLockedMessage_zh), and a family's KEY for a key of its node
// (action_1_iconExtraImage: iconExtraImage of [action_*]); last, a language
// variant KEY_CODE of a key whose facts say it is text the game shows
// (showMessageToAllPlayers_zh: the key showMessageToAllPlayers). Exact: no
// case folding, no trimming. An empty match when the node or key is unknown.
KeyMatch findKey(std::string_view node, std::string_view key);
// The same look-up for a key as a unit file writes it: a placeholder written
// as such (builtFrom_#_name) is a form of the package's, which the game does
// not read, so it matches nothing.
KeyMatch findWrittenKey(std::string_view node, std::string_view key);

// The vocabularies of the node table (modules.cpp) in the load order of the
// node modules, and in the block order of the value-completion module.
std::span<const NodeVocabulary* const> vocabulariesInLoadOrder();
std::span<const NodeVocabulary* const> vocabulariesInBlockOrder();

}  // namespace unitpack::package
