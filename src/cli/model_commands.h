// The commands that read a mod as the game loads it: show (a unit file,
// literally or merged with what it inherits), check (the checks over files
// and folders) and diagnose (the package's diagnosis on the merged unit).
// Each is a thin layer over the mod model (src/model).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/session.h"
#include "model/checks.h"
#include "model/mod.h"

namespace unitpack::cli {

struct ShowArgs {
  std::string file;
  std::string root;  // the mod root (default: found from the file)
  bool merged = false;
};
int showCommand(const CommonOptions& o, const ShowArgs& a, std::ostream& out, std::ostream& err);

struct CheckArgs {
  std::vector<std::string> paths;
  std::string root;
  bool sarif = false;
  std::string lang;            // zh or en; empty: the settings file's lang, else zh
  std::string severity;        // the lowest severity the text shows: error, warning (empty: the default) or note
  bool notes = false;          // the same as --severity note
  std::string color = "auto";  // auto, always or never
  bool progress = true;        // a progress line when stderr is a terminal
  bool fix = false;            // apply every certain fix, then check again
  bool diff = false;           // print the certain fixes as a unified diff; write nothing
  std::string baseline;        // the findings to hold back (accepted before), a file written by --update
  bool update = false;         // write the findings to the baseline instead of showing them
  unsigned jobs = 0;           // threads to scan and check on; 0: one per core
};
int checkCommand(const CommonOptions& o, const CheckArgs& a, std::ostream& out, std::ostream& err);

struct DiagnoseArgs {
  std::string file;
  std::string root;
  bool literal = false;
};
int diagnoseCommand(const CommonOptions& o, const DiagnoseArgs& a, std::ostream& out, std::ostream& err);

// The mod around a file named on the command line (its root `root`, else the
// nearest folder up with mod-info.txt), scanned, with that file read as
// namedFile reads it. A command that only merges or checks keeps the
// references its inheritance needs (`kept`); navigation keeps them all.
struct LoadedFile {
  model::Mod mod;
  const model::ModFile* file = nullptr;
};
LoadedFile loadFile(const std::string& path, const std::string& root,
                    model::KeptReferences kept = model::KeptReferences::All);
// The file `path` (named on the command line, up to kMaxNamedFileBytes) in the
// scanned `mod`: the scan's parse, else read as input and added; throws
// UsageError when it cannot be read.
const model::ModFile& namedFile(model::Mod& mod, const std::string& path);
// The mod root for a path named on the command line; throws UsageError for a root that is no folder.
model::fs::path modRoot(const std::string& path, const std::string& root);
// A path as the commands print it: relative to the working folder when inside it.
std::string shownPath(const model::fs::path& p);

// The messages' language, English or else Chinese: `lang` (--lang, zh or en;
// throws UsageError for another), else the settings file's lang, else Chinese.
bool englishMessages(const CommonOptions& o, const std::string& lang, std::ostream& err);

// The [checks] of the settings file (--config, else the default one).
model::CheckSettings configuredChecks(const CommonOptions& o, std::ostream& err);

}  // namespace unitpack::cli
