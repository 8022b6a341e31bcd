// Navigation over a mod: what a name under the cursor is, where it is
// defined, every place that uses it, the edits that rename it, and the mod's
// units and sections as symbols. Plain results in the model's terms (files,
// lines and byte columns); the language server and the command line turn them
// into their own forms.
//
// The names: a section (a reference such as `projectile: 1`, `CUSTOM:smoke`,
// `gold=5` in a price or `@copyFromSection`, or its header), a unit (its [core] name, or a
// reference to it), a file (copyFrom, images, sounds), a ${…} name, and a unit
// memory (declared by [core] defineUnitMemory or @memory NAME, used as
// memory.NAME, written by setUnitMemory and updateUnitMemory). Sections and
// memories are resolved in the merged unit, so a reference finds what a copied
// file gives; the files a name can be used in are the file asked about, the
// files it reads, and every file that reads it.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/mod.h"

namespace unitpack::model {

// A stretch of a file (a whole file: span 0:0-0).
struct Location {
  fs::path path;
  Span span;
};

struct Symbol {
  enum class Kind { Section, Unit, File, Define, Memory } kind;
  std::string name;  // the section's or unit's name, the file's path, the ${…} or memory name
};
// "section", "unit", "file", "define", "memory", as the front ends name a symbol's kind.
const char* symbolKindName(Symbol::Kind k);

// One place a symbol stands: its declaration (a header, a unit's own name, a
// memory's declaration, an @define) or a use.
struct Occurrence {
  const ModFile* file = nullptr;
  Span span;
  bool declaration = false;
  std::optional<Reference> ref;  // the use's reference; none for a declaration
};

// A unit memory as declared: by [core] defineUnitMemory ("number charge") or @memory NAME: type.
struct Memory {
  std::string name, type;  // type as written: "number", "unit[]"
  Location at;
};
// The memories of `f`'s unit, declared in the files it reads (lowest first);
// for a file no unit is made of alone (a template), in the units that read it.
std::vector<Memory> memoriesOf(const Mod& mod, const ModFile& f);

// The reference a file makes at a byte of a line (its ends included), or nullptr.
const Reference* referenceAt(const ModFile& f, int line, int byte);
// The resources a file's logic expressions name (self.resource.NAME,
// hasResources(NAME=…)), beyond the game's own, as references: read when
// asked, by the checks' reader of logic expressions.
std::vector<Reference> logicResources(const ModFile& f);

// Where a reference leads: the sections, files, units or declarations it names.
std::vector<Location> definitionsOf(const Mod& mod, const ModFile& f, const Reference& r);
// The definitions of the reference at a place (none when no reference is there).
std::vector<Location> definitionsAt(const Mod& mod, const ModFile& f, int line, int byte);

// The symbol at a place: a reference, a header, a unit's own name, a memory's
// declaration; elsewhere the file itself. nullopt for an image or a sound.
std::optional<Symbol> symbolAt(const Mod& mod, const ModFile& f, int line, int byte);
// Every place the symbol stands in the files it can be used in, in file order
// and in the order written. A file's are the copyFrom items that name it and
// the start of every other file that inherits it (through another file, or as
// an all-units.template).
std::vector<Occurrence> occurrencesOf(const Mod& mod, const ModFile& f, const Symbol& s);

// Sections, units and memories can be renamed.
bool isRenamable(const Symbol& s);
// Why a name cannot be the new name of the symbol ("" when it can): each
// message in Chinese and English.
struct Problem {
  std::string zh, en;
  explicit operator bool() const { return !zh.empty(); }
};
Problem checkNewName(const Symbol& s, std::string_view name);

// A replacement of a stretch of a file.
struct Edit {
  Span span;
  std::string text;
};
struct Rename {
  Symbol symbol;
  std::string newName;                          // in full: a section's whole name
  std::map<fs::path, std::vector<Edit>> edits;  // each file's edits in the order written
  Problem problem;                              // set: refused, and `edits` is empty
  bool nothingHere = false;                     // no renamable name at the place (problem says so)
};
// The edits that give the symbol at a place a new name everywhere it stands;
// refused for a name the game cannot read, one a reference cannot take, and
// one that another section of the unit, unit of the mod or memory of the unit
// already has. On a reference to a section, the new name may be written as
// the reference writes it (`huge` on `projectile: big`): `newName` of the
// result is then the section's full name (projectile_huge).
Rename renameAt(const Mod& mod, const ModFile& f, int line, int byte, const std::string& newName);
// The stretch of the name the cursor stands on, when it can be renamed.
std::optional<std::pair<Symbol, Span>> renamableAt(const Mod& mod, const ModFile& f, int line, int byte);

// The text of a file with the edits made, the edits' spans counted as the
// model counts them (line 0 after the BOM); line ends, the BOM and every
// other byte stay as they are. nullopt when an edit falls outside its line
// (the text is not the one the edits were made for) or two edits overlap.
std::optional<std::string> applyEdits(std::string_view text, std::vector<Edit> edits);

// A unit or section of the mod whose name holds `query` (any letter case).
struct ModSymbol {
  enum class Kind { Unit, Section } kind;
  std::string name;
  const ModFile* file = nullptr;
  Span span;
};
// In file order, at most `most`.
std::vector<ModSymbol> modSymbols(const Mod& mod, std::string_view query, size_t most);

}  // namespace unitpack::model
