// What the checks know about a key: the narrow view of the package's
// vocabulary (and of the game's own forms that the package does not offer)
// that the mod model needs.
//
// lookupKey() answers for one key of one node: its value type from a closed
// set, the accepted values of a closed list, the game version that added it,
// whether the game still reads it, and whether it is an old form. The node
// of a section comes from the package's header patterns (English names; the
// model reads Chinese headers as their English forms first).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace unitpack::model {

enum class ValueType {
  Text,         // anything: not checked
  Bool,         // true or false
  Int,          // a whole number
  Float,        // a number
  Time,         // seconds, optionally written with an s ("20s", "1.5")
  Color,        // #RRGGBB or #AARRGGBB
  Choice,       // one of the accepted values (case does not matter)
  Choices,      // a comma-separated list of accepted values
  Logic,        // a logic expression (LogicBoolean)
  LogicNumber,  // a number or a logic expression giving one (setHeight: self.height() + 10)
  Price,        // credits, or resource=amount items (price: credits=100, gold=5)
  LogicUnit,    // a unit of the game world as an expression names it (setCustomTarget1: parent)
  ResourceRef,  // the name of one resource (convertResource_to: credits)
  Files,        // copyFrom of [core]: comma-separated unit or template files
  Image,        // an image file (or NONE, AUTO, SHARED:…)
  Sounds,       // comma-separated sounds, each a file or one of the game's sounds, optionally :volume
  TurretRef,    // the NAME of a [turret_NAME]
  ProjectileRef,
  EffectRefs,  // comma-separated effects; CUSTOM:NAME names an [effect_NAME]
  AnimationRef,
  ActionRefs,  // comma-separated NAMEs of [action_NAME] or [hiddenAction_NAME]
  LegRef,
  UnitRefs,  // comma-separated unit names, each optionally *count
};

struct KeyInfo {
  std::string node;  // the node the key belongs to
  std::string key;   // the vocabulary's form ("builtFrom_#_name" for builtFrom_2_name)
  ValueType type = ValueType::Text;
  std::vector<std::string> accepted;  // Choice/Choices
  std::string since;                  // game version that added it ("" when not known)
  bool stillRead = true;              // false: the game no longer reads it
  bool oldForm = false;               // an older form the game still accepts
  std::string replacement;            // for an old form or one no longer read: what to write instead
  bool shownText = false;             // a text the game shows to players, read in language variants (KEY_zh)
};

// True for IGNORE, the value that cancels what a key inherits (from copyFrom
// or a template) in any key: no value of the key's type, and it names nothing.
bool cancelsInherited(std::string_view value);

// The node of a section name ("turret_main" → "turret"); nullopt for
// [template_*], [comment_*] and names no node takes.
std::optional<std::string> nodeOfSection(std::string_view section);
// True for the game's sections that belong to no node: template_* and comment_*.
bool isFreeSection(std::string_view section);
// True for [comment_*]: notes, of which the game reads no line.
bool isCommentSection(std::string_view section);

// What is known about a key in a node; nullptr when the game does not read it
// there. The result lives as long as the program.
const KeyInfo* lookupKey(std::string_view node, std::string_view key);

// The known keys of a node closest to `key` (at most `most`, nearest first),
// for "did you mean" suggestions; empty when none is close.
std::vector<std::string> nearestKeys(std::string_view node, std::string_view key, size_t most = 1);
// The keys of a node whose Chinese title is close to `title`, nearest first
// (at most `most`): counted in characters, at most one edit in four, or a
// title that holds the word or is held by it (生命值 → 最大生命值, maxHp).
std::vector<std::string> keysTitledNear(std::string_view node, std::string_view title, size_t most = 3);
// The same closeness over any names (logic functions, their arguments).
std::vector<std::string> nearestNames(const std::vector<std::string_view>& names, std::string_view word,
                                      size_t most = 1);
// The edit distance of two words with a swap of two neighbouring letters as
// one edit; letters that differ only in case count as equal.
size_t editDistance(std::string_view a, std::string_view b);

// The sections every unit needs and their required keys, in the order the
// package's diagnosis tests them.
struct Requirement {
  std::string section;
  std::vector<std::string> keys;
};
const std::vector<Requirement>& requiredSections();
// A sensible value to insert for a missing required key.
std::string exampleValue(std::string_view section, std::string_view key);

}  // namespace unitpack::model
