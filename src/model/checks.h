// The checks: what the game would misread, refuse or miss in a file of a mod.
//
// Each finding has a stable code (a constant of model/codes.h's registry), a
// severity, a message in Chinese and in English, and the exact stretch of
// the file it concerns. Some carry a fix that is certain (a misspelt key's
// one near match, the half-width colon, a missing required key).
//
// Findings are only ever reported in the file checked: what an inherited file
// gets wrong is reported when that file itself is checked. Completeness is
// judged on the merged unit, and never for a file the game does not load as
// a unit (dont_load: true, a .template) or one that inherits from a file of
// the game itself (CORE:…) or a missing one, which may supply anything
// (completenessOf, which diagnose follows too).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/codes.h"
#include "model/merge.h"
#include "model/mod.h"

namespace unitpack::model {

// A replacement of one stretch of a line (an insertion when begin == end;
// line == lineCount() appends a line). A finding's fixes stand nearest
// first; one that is not certain (one of several near keys) is only offered.
struct Fix {
  std::string zh, en;  // what the fix does
  Span range;
  std::string text;
  bool certain = true;
};

struct Finding {
  const ModFile* file = nullptr;
  Span span;
  Code code = Code::UnknownKey;
  Severity severity = Severity::Warning;
  std::string zh, en;
  std::vector<Fix> fixes;
  // Another place the finding points at (the first of two repeated keys).
  const ModFile* relatedFile = nullptr;
  std::optional<Span> related;
  std::string_view relatedZh, relatedEn;  // texts of the program's own
};

// Whether a file's completeness is judged: only on a unit the game loads
// (not a .template, nor a dont_load: true base, which are complete only in
// the units that read them) that inherits nothing unseen (a file of the game
// itself or a missing one may give it anything). `check` and `diagnose`
// follow this one rule.
enum class Completeness { Judged, Template, Base, FromGame, FromMissingFile, Unreadable };
// `merged`: the file's merged unit (read only for a file the game loads as a unit).
Completeness completenessOf(const ModFile& file, const MergedUnit& merged);
// Why completeness is not judged, as a sentence in Chinese and in English ("" for Judged).
std::pair<std::string, std::string> notJudgedReason(Completeness c);

// Codes turned off or given another severity: for every file, and for the
// files under a folder with a unitpack.toml of its own.
struct CheckSettings {
  std::map<std::string, std::optional<Severity>, std::less<>> overrides;  // nullopt: off

  // Reads the [checks] table of a settings file (already parsed to dotted
  // keys): checks.CODE = "off" | "error" | "warning" | "note". Unknown codes
  // and values are described in `problems` (one line each) and skipped.
  void read(const std::map<std::string, std::string>& flat, std::vector<std::string>& problems);
  // Reads the [checks] table of a settings file; a file that is not there is
  // no problem, one that cannot be read or parsed is (one line naming it).
  // False when the file is not there, or cannot be read or parsed.
  bool readFile(const fs::path& file, std::vector<std::string>& problems);
  // The severity of a finding under these settings; nullopt when it is off.
  std::optional<Severity> apply(const Finding& f) const;

  // Reads the unitpack.toml of the mod's root and of every folder between it
  // and a file of the mod. The nearest one alone applies to a file, on top of
  // these settings: a subfolder's replaces the root's for the files under it,
  // and adds nothing to it (as ruff reads its files). A file that cannot be
  // read or parsed is a problem (one line naming it) and counts as none: the
  // next one up applies.
  void readFolders(const Mod& mod, std::vector<std::string>& problems);
  // The settings for a file of the mod that readFolders read: those of the
  // nearest folder at or above it that has a unitpack.toml, else these.
  const CheckSettings& forFile(const fs::path& file) const;

 private:
  std::map<fs::path, std::shared_ptr<const CheckSettings>> folders_;  // by folder: these with its unitpack.toml on top
};

// What the checks work out from each section alone is kept with the
// section's parse (Keep), so that the file's next parse (an editor's) reuses
// it for the sections it carries over; a one-shot check lets it go with the
// section (Drop), so that a large file's findings are not held twice.
enum class SectionMemos { Keep, Drop };

// Takes one batch of a file's findings; it may move them away.
using FindingSink = std::function<void(std::vector<Finding>&& batch)>;
// Adds a batch to the findings gathered so far (the first one is taken whole).
void appendFindings(std::vector<Finding>& to, std::vector<Finding>&& batch);

// Checks one file of the mod and gives its findings out a batch at a time,
// ordered by position, settings applied: the lines before the first header,
// then each section's lines (a batch left empty is not given). A batch is
// complete when given: the whole file's checks put what they find into the
// batch of the lines it concerns. So a large file's findings are never all
// held at once.
void checkFile(const Mod& mod, const ModFile& file, const CheckSettings& settings, SectionMemos memos,
               const FindingSink& sink);
// The findings of one file of the mod, ordered by position, settings applied.
std::vector<Finding> checkFile(const Mod& mod, const ModFile& file, const CheckSettings& settings = {},
                               SectionMemos memos = SectionMemos::Keep);

}  // namespace unitpack::model
