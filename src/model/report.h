// Findings as the front ends print them: 1-based lines and code-point
// columns, and the JSON of `unitpack check --json` (also the language
// server's unitpack.checkWorkspace):
//   {"files": N, "diagnostics": [{"file", "line", "column", "end_line",
//                                 "end_column", "severity", "code", "message"}]}
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "model/checks.h"

namespace unitpack::model {

struct Located {
  Finding finding;
  std::string path;                      // as shown
  int line, column, endLine, endColumn;  // 1-based, code points
};

// `show` gives the path as the front end shows it.
Located locate(Finding f, const std::function<std::string(const fs::path&)>& show);

nlohmann::ordered_json checkJson(const std::vector<Located>& found, size_t files, bool english);

// Every finding of the files, checked on `threads` threads (0: one per core),
// in the order of `files`; `progress` (if set) is told how many are done.
std::vector<Finding> checkFiles(const std::vector<std::pair<const Mod*, const ModFile*>>& files,
                                const CheckSettings& settings, unsigned threads = 0,
                                const std::function<void(size_t done)>& progress = {});

}  // namespace unitpack::model
