// The merged unit: one unit file with everything it inherits, resolved the
// way the game loads it.
//
// Order of layers, each overriding the one before:
//   1. the all-units.template files from the mod root down to the unit's folder;
//   2. the [core] copyFrom files, in the order written, each one merged with
//      its own copyFrom files first (a file's own keys override what it copies);
//   3. the unit's own sections.
// A section that says @copyFrom_skipThisSection: true drops what earlier
// layers gave it. Then @copyFromSection pulls in the keys of the named
// sections (later names over earlier ones; the section's own keys over all),
// and ${NAME} / ${section.key} are replaced by their values (@define is local
// to its section, @global holds in every section). dont_load is never
// inherited, and a key the game misses (key=value, key：value) is no part of
// the unit. copyFrom targets of the game itself (CORE:…) are not on disk:
// the unit is then marked as inheriting from the game, which may supply
// anything. Cycles and missing targets are reported and never followed.
//
// Bounds (docs/reliability.md): a file is layered once per unit however many
// paths lead to it, at its first place in the game's order; inheritance
// deeper than kMaxInheritanceDepth files, or @copyFromSection nested deeper
// than that, is reported and not followed; a value with ${…} replaced is at
// most kMaxDefinedValue bytes, and all of a unit's replaced values together
// at most kMaxDefinedTotal plus twice its layers' texts, past which the value
// stays as written and the refusal is reported.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/mod.h"
#include "model/name_index.h"

namespace unitpack::model {

// The bounds of a merge: no real mod comes near them (docs/reliability.md).
constexpr size_t kMaxInheritanceDepth = 64;       // files of a copyFrom chain, sections of an @copyFromSection one
constexpr size_t kMaxDefinedValue = 64UL * 1024;  // bytes of one value with ${…} replaced
constexpr size_t kMaxDefinedTotal = 16UL * 1024 * 1024;  // bytes of a unit's replaced values, beyond twice its texts

// Where a merged key or section came from.
struct Origin {
  const ModFile* file = nullptr;
  int line = 0;  // 0-based
};

// Names of sections as the index's keys, looked up by any view of them.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// One key of the merged unit. Its texts are views into the files' sources (or
// into the merged unit's store for a value with ${…} replaced): a merged unit
// refers to what its layers hold and copies none of it. What its key line
// says (where it is written, the value as written) is read from that line, so
// that a large unit's keys take 64 bytes each.
struct MergedKey {
  std::string_view key;
  std::string_view value;         // final value, ${…} replaced where it can be
  KeyRef line;                    // the key line at its origin
  const ModFile* file = nullptr;  // the file that writes it

  MergedKey() = default;
  MergedKey(std::string_view k, std::string_view v, const ModFile* f, KeyRef at)
      : key(k), value(v), line(at), file(f) {}
  Origin origin() const { return {file, line ? line->keySpan.line : 0}; }
  std::string_view written() const { return line ? line->value : std::string_view(); }  // the value at its origin
  // Set when it came in through @copyFromSection: that section's place in
  // the unit's sections + 1 (MergedUnit::viaSection names it).
  uint32_t via = 0;
};

struct MergedSection {
  std::string_view name;        // a view of the layer that introduced it, as the keys' texts are
  Origin origin;                // the header of the layer that introduced it
  std::vector<MergedKey> keys;  // in first-written order

  MergedSection() = default;
  MergedSection(MergedSection&&) noexcept = default;
  MergedSection& operator=(MergedSection&&) noexcept = default;
  MergedSection(const MergedSection& other);
  MergedSection& operator=(const MergedSection& other);
  ~MergedSection();

  const MergedKey* find(std::string_view key) const;
  // Sets a key: replaces the one of that name in place, else appends it.
  void set(const MergedKey& key);

 private:
  // key → place in `keys`, made once a section holds more keys than a scan
  // suits: most sections never need one, and a unit of many sections pays a
  // pointer for each.
  std::unique_ptr<PlaceIndex> index_;
  void reindex();
  friend struct MergedUnit;
};

// A problem met while resolving: where it is written and what it is.
struct ResolveProblem {
  enum class Kind {
    MissingFile,
    Cycle,  // reported at the copyFrom of each file of the cycle
    MissingSection,
    SectionCycle,    // at the @copyFromSection of each section of the cycle
    TooDeep,         // a copyFrom chain: at the unit's own copyFrom that leads into it
    SectionTooDeep,  // @copyFromSection nesting: where it stops
    DefineTooLarge,  // at the value whose ${…} would pass the bound
  };
  Kind kind;
  const ModFile* file = nullptr;  // where the reference is written
  Span span;
  std::string target;  // the file or section as written (TooDeep: where it stops; DefineTooLarge: the key)
};

struct MergedUnit {
  const ModFile* file = nullptr;
  std::vector<MergedSection> sections;  // in first-written order
  std::vector<const ModFile*> layers;   // files applied, lowest first (the unit itself last)
  bool inheritsFromGame = false;        // a copyFrom target is one of the game's own files
  std::vector<ResolveProblem> problems;

  const MergedSection* find(std::string_view section) const;
  MergedSection* find(std::string_view section);
  const MergedKey* find(std::string_view section, std::string_view key) const;
  // The section a key came in through with @copyFromSection ("" when none).
  std::string_view viaSection(const MergedKey& k) const {
    return k.via ? sections[k.via - 1].name : std::string_view();
  }
  // The section of that name, added (from `origin`) when there is none.
  MergedSection& section(std::string_view name, Origin origin);
  // Replaces a section's keys wholesale.
  void setKeys(MergedSection& s, std::vector<MergedKey> keys);
  // Makes room for `count` sections at once (a merge that knows how many its
  // layers name), so that a unit of many sections is not grown by doubling.
  void reserveSections(size_t count);
  // Keeps a text made while merging (a value with ${…} replaced); the view lives as long as the unit.
  std::string_view keep(std::string text);

 private:
  PlaceIndex index_;  // section name → place in `sections`
  std::shared_ptr<std::deque<std::string>> made_ = std::make_shared<std::deque<std::string>>();
};

// What a merge is for: the whole merged unit (show --merged, hover), or what
// the checks read of it, which is cheaper on a large file: every section by
// name and origin, but all the keys only of [core] and of those with @ keys
// (@define, @copyFromSection…) or pulled in by one, and of the other sections
// a unit needs only the keys it needs; or what the diagnosis reads, the same
// without the other sections. Each holds every section and key a unit needs
// exactly when the whole merge does.
enum class MergeScope { Everything, Checks, Required };

MergedUnit merge(const Mod& mod, const ModFile& file, MergeScope scope = MergeScope::Everything);
// The file's text alone, as a merged unit with one layer: nothing inherited,
// no @copyFromSection or ${…} resolved.
MergedUnit literal(const ModFile& file);

// The files a file's copyFrom names, resolved (nullopt for the game's own).
struct CopySource {
  const Reference* ref;
  std::optional<fs::path> path;  // none: a file of the game itself
  const ModFile* file;           // nullptr when missing (or the game's)
};
std::vector<CopySource> copySources(const Mod& mod, const ModFile& file);

}  // namespace unitpack::model
