// check --fix and --diff: the certain fixes of the files checked, with what
// they uncover, shown as a unified diff or written all or none.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "cli/session.h"
#include "model/checks.h"
#include "model/mod.h"

namespace unitpack::cli {

// A file the certain fixes change: its text as checked and as fixed.
struct FixedFile {
  model::fs::path path;
  std::string shown;  // as the output names it
  std::string before, after;
  size_t fixes = 0;
};

// The mod that holds a file and the settings it was checked with; nullptr when none.
using ModOfFile = std::function<std::pair<model::Mod*, const model::CheckSettings*>(const model::fs::path& file)>;

// A fix may uncover another: "tecLevel=2" is read as a key once its "=" is a
// colon, and then its spelling is judged. Checks each fixed file again as
// fixed, in its mod (which it updates), and fixes it again, for a few rounds,
// so that what --fix writes has no certain fix left and a second --fix
// changes nothing.
void fixWhatFixesUncover(std::vector<FixedFile>& fixed, const ModOfFile& modOf);

// The changed lines of a fixed file as a unified diff, three lines of context
// around each change. A certain fix never adds or removes a line.
void writeDiff(const FixedFile& f, std::ostream& out);

// Writes every fixed file or none, by the host's rules for several files
// (host::writeUserFiles): each must still hold the text it was checked with,
// and one that changed since, or cannot or may not be written, leaves every
// file as it was. Throws UsageError naming the file and saying what was
// written (nothing, or the files a failed rollback left).
void writeFixedFiles(const std::vector<FixedFile>& files);

}  // namespace unitpack::cli
