// The mod as the game sees it: every unit (.ini) and template (.template)
// file under the mod root, each parsed once, with its unit name and the
// references it makes. This is the index every front end works on (the
// command line's `check` and `show --merged`, the language server); the
// merged unit (merge.h) and the checks (checks.h) are computed from it.
//
// The root is the nearest folder upward that holds `mod-info.txt`, else the
// folder given. scan() reads the whole tree on a pool of threads; update()
// replaces one file (an editor's unsaved text) without touching the others.
// A Mod is not thread-safe: one thread calls update()/remove() and reads; the
// pool is internal to scan().
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/source.h"

namespace unitpack::model {

namespace fs = std::filesystem;

enum class FileKind {
  Unit,      // .ini: loaded as a unit unless it says dont_load
  Template,  // .template: only read through copyFrom (all-units.template: by every unit)
};

// What a reference points at.
enum class RefKind {
  File,        // [core] copyFrom: another .ini or .template file
  Section,     // @copyFromSection: a section of the merged unit
  Turret,      // [turret_NAME]
  Projectile,  // [projectile_NAME]
  Effect,      // CUSTOM:NAME: [effect_NAME]
  Animation,   // [animation_NAME]
  Action,      // [action_NAME] or [hiddenAction_NAME]
  Leg,         // [leg_NAME] (also arm_NAME for leg/arm refs), or [arm_NAME] for an arm's copyFrom
  Unit,        // a unit's [core] name: in the mod or one of the game's own
  Image,       // an image file
  Sound,       // a sound file or one of the game's own sounds
  Define,      // ${NAME}: an @define/@global name or a section.key
  Memory,      // a unit memory by name: memory.NAME in an expression, NAME= in setUnitMemory/updateUnitMemory
  Resource,    // NAME= in a price or resource list: [resource_NAME] or [global_resource_NAME]
};

// How a reference's target is made from the name it writes: a turret's
// section is [turret_NAME] for `turret: NAME`.
enum class TargetPrefix : uint8_t { None, Turret, Projectile, Animation, Leg, Arm, Effect };
std::string_view prefixText(TargetPrefix p);  // "", "turret_", "projectile_"…

// One reference as written: a single item of a value (lists give several). It
// holds views of its file's text and places in its parse, not copies: a file
// holds one for about every other key line. A reference is valid as long as the
// ModFile it was read from (a file's next parse rebases the ones it carries over).
struct Reference {
  RefKind kind = RefKind::File;
  TargetPrefix prefix = TargetPrefix::None;
  Span span;                             // where the item is written
  std::string_view text;                 // the item as written, prefixes included ("CUSTOM:smoke", "ROOT:a.png")
  uint32_t nameBegin = 0, nameSize = 0;  // the name in `text`: the target without its prefix
  int32_t section = -1;   // the section that holds the key: its place in the file's sections (-1: the preamble)
  uint32_t keyIndex = 0;  // the key line: its place in that section's keys

  // The name as written: the section name without its prefix ("smoke" of
  // CUSTOM:smoke), the path after ROOT:, the unit name, the memory's name.
  std::string_view name() const { return text.substr(nameBegin, nameSize); }
  // What it names: the section name ("effect_smoke"), the path, the unit name, the memory's name.
  std::string target() const { return std::string(prefixText(prefix)).append(name()); }
  // The key line that holds it, in the file it was read from.
  KeyLine keyLine(const SourceFile& file) const;
  std::string_view key(const SourceFile& file) const { return keyLine(file).key; }
  // The name of the section that holds the key ("" before any header).
  std::string_view sectionName(const SourceFile& file) const;
};

// Prefixes of file paths that the game resolves itself.
enum class PathRoot {
  Relative,  // to the file's folder
  ModRoot,   // ROOT:
  Game,      // CORE:, SHARED: and the like: files of the game itself, never on disk
};

// Which references each file of a mod keeps. A one-shot command that merges
// and checks keeps only what the inheritance reads (the files its [core]
// sections copy from: the merge, copySources and dependants read them), and
// the checks work out a section's others as they check it; navigation and the
// language server keep every one.
enum class KeptReferences { All, Inheritance };
struct ModOptions {
  KeptReferences references = KeptReferences::All;
};

struct ModFile {
  // Absolute and normal, as one string (a fs::path keeps each of its
  // components again, a dozen allocations per file of a large mod).
  std::string pathName;
  FileKind kind = FileKind::Unit;
  SourceFile source;
  std::string unitName;  // [core] name as written in this file ("" when it has none)
  // The other names [core] altNames and overrideAndReplace give the unit, as
  // written: the game finds the unit by them too (a unit it replaces is
  // built and placed as this one).
  std::vector<std::string> otherNames;
  bool dontLoad = false;                    // this file's own [core] dont_load: true
  std::string readError;                    // set when the file could not be read: source is then empty
  Span readErrorAt;                         // where: its line, and its columns in code points (no text to count in)
  std::vector<Reference> references;        // in the order written: those `kept` says
  std::vector<uint32_t> sectionReferences;  // where each section's references begin in `references`
  KeptReferences kept = KeptReferences::All;

  // The path, made when asked.
  fs::path path() const { return fs::path(pathName); }
  // True when the game loads this file as a unit: an .ini file without dont_load.
  bool loadedAsUnit() const { return kind == FileKind::Unit && !dontLoad && readError.empty(); }
};

// Path order (that of fs::path) for absolute normal paths written as strings:
// folder by folder, so a folder's files come before "a-b/" when the folder is
// "a/". True when `a` comes before `b`.
bool inPathOrder(std::string_view a, std::string_view b);
// Files in path order.
struct ByPath {
  bool operator()(const ModFile* a, const ModFile* b) const { return inPathOrder(a->pathName, b->pathName); }
};

// Why a file could not be read: one line naming the file, and the place of
// its text where reading stopped (a byte that is not UTF-8), if any.
struct ReadFailure {
  std::string message;
  int line = 0, column = 0;  // 0-based; the column in code points
};
// Reads a file's text; nullopt with `failure` set on failure.
using FileReader = std::function<std::optional<std::string>(const fs::path& path, ReadFailure& failure)>;
FileReader defaultReader();

// A file path as the game reads it: prefix, and the path after it.
struct PathRef {
  PathRoot root = PathRoot::Relative;
  std::string prefix;  // "ROOT:", "CORE:", "SHARED:"… as written ("" when relative)
  std::string path;    // the rest, relative: separators as slashes, no leading one, none twice in a row
};
// Reads a path as written in a value: `ROOT:/a\b.png` and `ROOT:a/b.png` are one path.
PathRef splitPath(std::string_view written);

class Mod {
 public:
  // The nearest folder upward from `start` (a file's folder, or the folder
  // itself) that holds mod-info.txt; else that folder.
  static fs::path findRoot(const fs::path& start);

  explicit Mod(const fs::path& root, FileReader reader = defaultReader(), ModOptions options = {});
  Mod(const fs::path& root, ModOptions options) : Mod(root, defaultReader(), options) {}
  ~Mod();
  Mod(Mod&&) noexcept;
  Mod& operator=(Mod&&) noexcept;

  // Reads and parses every .ini and .template file under the root (links to
  // folders are not followed) on `threads` threads (0: one per core). Also
  // notes whether the tree holds any image or sound file, and mod-info.txt's
  // minVersion. Replaces what an earlier scan found.
  void scan(unsigned threads = 0);

  // Adds or replaces one file from its text (a file not yet on disk is fine);
  // the sections its last text shared are carried over, not read again.
  // `known`: how the text differs from the last one given (parseSource).
  const ModFile& update(const fs::path& path, std::string text, const CommonEnds* known = nullptr);
  // Re-reads one file from disk (or forgets it when it is gone); nullptr when gone.
  const ModFile* reload(const fs::path& path);
  void remove(const fs::path& path);

  const fs::path& root() const { return root_; }
  // The file at `path` (made absolute and normal), or nullptr.
  const ModFile* file(const fs::path& path) const;
  // Every file, ordered by path.
  std::vector<const ModFile*> files() const;
  // The files whose path (absolute and normal) begins with `prefix`, ordered by path.
  std::vector<const ModFile*> filesStartingWith(std::string_view prefix) const;
  size_t size() const;
  // The files whose [core] name is `name` (several when a name is repeated).
  std::vector<const ModFile*> unitsNamed(std::string_view name) const;
  // True when a file of the mod names its unit so (letter case aside, as the
  // game finds units), by its [core] name, altNames or overrideAndReplace.
  bool hasUnitNamed(std::string_view name) const;
  // The names the mod gives its units that are close to `name` (a likely
  // misspelling of one of them), nearest first, at most `most`.
  std::vector<std::string> unitNamesNear(std::string_view name, size_t most) const;
  // True when a file of the mod defines the resource: a [resource_NAME] or
  // [global_resource_NAME] section (letter case aside).
  bool definesResource(std::string_view name) const;
  // A file of the mod whose path differs from `path` only in letter case, in
  // its name or its folders' (the first in path order), or nullptr.
  const ModFile* fileInOtherCase(const fs::path& path) const;
  // The same for an image or sound file of the last scan.
  std::optional<fs::path> assetInOtherCase(const fs::path& path) const;
  // True when the root holds mod-info.txt: the tree is a whole mod, so a unit
  // or resource name it lacks is missing (a loose folder may be a part of a
  // mod that uses names defined elsewhere).
  bool isWhole() const { return whole_; }
  // True when the name is one of the game's own units (letter case aside) or a
  // build entry of the game's own (setRally, reclaim…).
  static bool isGameUnit(std::string_view name);
  // True when the mod shows that no unit has this name: it is whole, neither
  // it nor the game's known units have the name, and the name is no name the
  // game gives a unit (not ASCII) or is close to one the mod gives (a likely
  // misspelling). The list of the game's units is not known to be whole, so
  // any other name may be one of them. The check's unknown-unit and the
  // graph's dangling units follow it.
  bool unitSurelyMissing(std::string_view name) const;
  // True when the name is one of the game's own sounds.
  static bool isGameSound(std::string_view name);

  // Where a written path leads from `from` (a file of this mod): the absolute
  // normal path, or nullopt for the game's own files (CORE:, SHARED:…) and,
  // when the mod is confined, for a path outside its folder.
  std::optional<fs::path> resolvePath(const ModFile& from, const PathRef& ref) const;
  // The all-units.template files that apply to `file`: from the mod root down
  // to the file's folder, in that order (the one nearest the file last).
  std::vector<const ModFile*> allUnitsTemplates(const ModFile& file) const;
  // The files that read `path` when they load: through copyFrom (directly or
  // through other files) or as an all-units.template. Ordered by path.
  std::vector<const ModFile*> dependants(const fs::path& path) const;

  // True when the tree holds at least one image or sound file: a copy of the
  // text files alone is not checked for missing pictures and sounds.
  bool hasAssets() const { return hasAssets_; }
  // True when an image or sound file exists at `path` (the index of the last
  // scan; else the disk).
  bool assetExists(const fs::path& path) const;
  // mod-info.txt's [mod] minVersion ("" when none), as written, and its line
  // there (1-based; 0 when none).
  const std::string& minVersion() const { return minVersion_; }
  int minVersionLine() const { return minVersionLine_; }
  const ModOptions& options() const { return options_; }

  // Confines the mod to a folder (unitpack serve: the one it edits): from then
  // on a written path that leads out of it resolves to nothing, and a file
  // whose path or links lead out is never read, by a scan or a reload.
  void confine(const fs::path& folder);
  // The folder the mod is confined to (canonical); empty: none.
  const fs::path& confinedTo() const { return confinedTo_; }
  // True when the mod may read `path`: always, unless it is confined; then
  // only a path inside the folder, links resolved.
  bool mayRead(const fs::path& path) const;

 private:
  struct Index;
  struct Readers;
  // Who reads each file, made once after each change (thread-safe).
  std::shared_ptr<const Readers> readers() const;
  // Every name the files give their units, sorted, each once; made once after each change.
  std::shared_ptr<const std::vector<std::string_view>> unitNames() const;
  fs::path root_;
  FileReader reader_;
  std::unique_ptr<Index> index_;
  bool hasAssets_ = false;
  bool whole_ = false;
  std::string minVersion_;
  int minVersionLine_ = 0;
  ModOptions options_;
  fs::path confinedTo_;

  fs::path normal(const fs::path& p) const;
  std::string normalText(const fs::path& p) const;  // normal(p).native(), without splitting a normal path
};

// Parses one file's text into a ModFile: its source, unit name, dont_load and
// references (those `kept` says). Chinese headers and keys are read as their
// English forms. Given the file's previous parse (which kept the same
// references), its unchanged sections are carried over (taken from it:
// `previous` is left without them).
ModFile readModFile(std::string path, std::string text, ModFile* previous = nullptr, const CommonEnds* known = nullptr,
                    KeptReferences kept = KeptReferences::All);

}  // namespace unitpack::model
