// The certain fixes of a file's findings, and the text they give.
//
// What `check --fix` writes and the editor's "fix all" applies: of each
// finding its certain fix, never one that overlaps another (both are left
// out), nor one after which the game would read the file differently than
// the fix means (a key renamed to a key its section already has, or two keys
// renamed to the same one).
#pragma once

#include <string>
#include <vector>

#include "model/checks.h"

namespace unitpack::model {

// The fixes to apply to `file` together, in file order.
std::vector<Fix> certainFixes(const ModFile& file, const std::vector<Finding>& findings);

// The file's text with `fixes` (from certainFixes) applied; every other byte,
// the BOM and the line ends included, stays as it was.
std::string applyFixes(const ModFile& file, const std::vector<Fix>& fixes);

}  // namespace unitpack::model
