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
// inherited. copyFrom targets of the game itself (CORE:…) are not on disk:
// the unit is then marked as inheriting from the game, which may supply
// anything. Cycles and missing targets are reported and never followed.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/mod.h"

namespace unitpack::model {

// Where a merged key or section came from.
struct Origin {
  const ModFile* file = nullptr;
  int line = 0;  // 0-based
};

struct MergedKey {
  std::string key;
  std::string value;    // final value, ${…} replaced where it can be
  std::string written;  // the value as written at its origin
  Origin origin;
  const KeyLine* line = nullptr;  // the key line at its origin
  std::string viaSection;         // set when it came in through @copyFromSection
};

struct MergedSection {
  std::string name;
  Origin origin;                // the header of the layer that introduced it
  std::vector<MergedKey> keys;  // in first-written order

  const MergedKey* find(std::string_view key) const;
  // Sets a key: replaces the one of that name in place, else appends it.
  void set(MergedKey key);

 private:
  std::unordered_map<std::string, size_t> index_;  // key → place in `keys`
  void reindex();
  friend struct MergedUnit;
};

// A problem met while resolving: where it is written and what it is.
struct ResolveProblem {
  enum class Kind { MissingFile, Cycle, MissingSection, SectionCycle };
  Kind kind;
  const ModFile* file = nullptr;  // where the reference is written
  Span span;
  std::string target;  // the file or section as written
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
  // The section of that name, added (from `origin`) when there is none.
  MergedSection& section(const std::string& name, Origin origin);
  // Replaces a section's keys wholesale.
  void setKeys(MergedSection& s, std::vector<MergedKey> keys);

 private:
  std::unordered_map<std::string, size_t> index_;  // section name → place in `sections`
};

MergedUnit merge(const Mod& mod, const ModFile& file);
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
