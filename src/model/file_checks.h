// The checks over a whole file: repeated headers, inheritance, references and
// completeness, judged on the merged unit, with each section's own findings
// from the section checks (section_checks.h). checks.h's checkFile wraps them
// with the file's suppressions.
#pragma once

#include "model/checks.h"

namespace unitpack::model {

// Checks `file` of `mod` and gives its findings to `sink` a batch at a time,
// in position order, `settings` applied (see checkFile).
void runFileChecks(const Mod& mod, const ModFile& file, const CheckSettings& settings, SectionMemos memos,
                   const FindingSink& sink);

}  // namespace unitpack::model
