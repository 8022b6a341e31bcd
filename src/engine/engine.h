// The editor engine: what the host editor does with a package's registrations.
//
// An Engine is built once from the registry after a load; it precompiles every
// pattern, line rule and trigger prefix (RE2, RE2::Set, hash maps, a suffix
// trie), so that a query compiles nothing and does no work proportional to the
// number of registered sets. The rules it follows are written in docs/engine.md.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/document.h"
#include "host/registry.h"

namespace unitpack::engine {

// One completion entry, parsed from its record text or plain form.
struct CompletionItem {
  // What the entry inserts: a section header line, a whole template (text of
  // several lines), or anything else.
  enum class Shape { Plain, Header, Template };
  std::optional<std::string> title, tip, text, version, tag, icon;
  std::optional<int> priority;
  bool fromNodeSet = false;           // source "node", else "global"
  std::optional<std::string> prefix;  // the global set's trigger prefix
  // For a value completion (a set behind "KEY:"), the node whose block
  // registered it; nullopt for every other entry.
  std::optional<std::string> valueOf;
  Shape shape = Shape::Plain;
};

struct CompletionResult {
  const Document::Header* section = nullptr;  // header of the cursor's section
  std::optional<std::string> node;            // its node
  // Most fitting first (see docs/engine.md), registration order within a rank.
  std::vector<const CompletionItem*> items;
};

struct DetailsResult {
  std::string node, key;
  bool regex = false;
  std::string recordKey;  // the key the record is registered under
  const std::vector<std::string>* lines = nullptr;
};

class Engine {
 public:
  explicit Engine(const host::Registry& registry);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The node of a section header line ("[core]", "  [炮塔_main]"); nullopt when
  // none. A header that the key translations write in Chinese ("[腿_1]") is
  // known by its English form.
  std::optional<std::string> nodeOfHeader(std::string_view headerLine) const;
  // The node of a section type as written in files or by a user: a node name
  // ("legorarm"), a section name ("turret_main", "核心") or the word before
  // the name's underscore ("leg", "arm", "hiddenAction").
  std::optional<std::string> nodeOfSectionType(std::string_view type) const;
  // A key as the node's records name it: a key written in Chinese becomes its
  // English key; any other key stays.
  std::string englishKey(std::string_view key) const;
  // The value completions registered for "KEY:" (every block's), in
  // registration order; KEY may be written in Chinese.
  std::vector<const CompletionItem*> valuesOf(std::string_view key) const;

  // Completion at a cursor: line 0-based, column in code points (the cursor
  // stands before that column). `invoked` is an explicit request; otherwise
  // only auto-popup sets whose prefix has just been typed answer. Entries
  // that insert nothing (insertsNothing) are left out when any entry inserts
  // something.
  // Throws std::out_of_range when the position is outside the document.
  CompletionResult complete(const Document& doc, int line, size_t column, bool invoked) const;

  // The details record of a key within a node: the exact record, else the
  // first regular-expression record whose expression matches the whole key.
  std::optional<DetailsResult> details(std::string_view node, std::string_view key) const;

  bool hasNode(std::string_view node) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// True for an entry whose text is empty or blanks: a type hint such as
// 参数 · 值类型：projectile ref, or the package's blank entry. Shown alone, it
// says what a value takes; beside values it only stands in their way.
bool insertsNothing(const CompletionItem& item);

// The word being typed before a byte offset: the run of key characters
// (letters, digits, _ # @ { } - and any non-ASCII character) ending there.
std::string_view wordBefore(std::string_view line, size_t offset);

}  // namespace unitpack::engine
