// Findings as the front ends print them: 1-based lines and code-point
// columns, and the JSON of `unitpack check --json` (also the language
// server's unitpack.checkWorkspace):
//   {"files": N, "diagnostics": [{"file", "line", "column", "end_line",
//                                 "end_column", "severity", "code", "message"}]}
// A report is written a batch of findings at a time, as the files are
// checked: what was found is dropped once it is written.
#pragma once

#include <functional>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "model/checks.h"

namespace unitpack::model {

// Where a finding stands: 1-based lines, columns in code points.
struct Place {
  int line, column, endLine, endColumn;
};
Place placeOf(const Finding& f);

// Writes a JSON document exactly as nlohmann's dump(2) writes it, with one of
// its arrays given an element at a time: `document` holds that array, empty,
// as the value of its last key named `key`.
class JsonArrayWriter {
 public:
  JsonArrayWriter(std::ostream& out, const nlohmann::ordered_json& document, std::string_view key);
  void add(const nlohmann::ordered_json& element);
  // Writes the rest of the document (and a line end).
  void finish();

 private:
  std::ostream& out_;
  std::string after_;   // the document after the array
  std::string indent_;  // of the array's elements
  bool empty_ = true;
};

// The JSON report of the checks, written as the files come.
class CheckJson {
 public:
  CheckJson(std::ostream& out, size_t files, bool english);
  // One file's findings, with the path shown for it.
  void add(const std::string& path, const std::vector<Finding>& found);
  void finish() { writer_.finish(); }

 private:
  JsonArrayWriter writer_;
  bool english_;
};

// Checks the files on `threads` threads (0: one per core) and gives each
// file's findings to `take` a batch at a time (as checkFile gives them; a
// file that finds nothing gives one empty batch), in the order of `files`:
// the file whose turn it is gives its batches as they come, a file checked
// ahead of its turn keeps them until every file before it is done, and a
// worker starts a file only when it is fewer than 64 files a worker ahead of
// the one being given, so that what is kept stays small however slowly `take`
// writes. `take` runs on one thread at a time, and what it (or a check)
// throws is thrown here once the workers stop. `progress` (if set) is told
// how many files are done; `memos` as checkFile takes it.
void checkFiles(const std::vector<std::pair<const Mod*, const ModFile*>>& files, const CheckSettings& settings,
                unsigned threads, const std::function<void(size_t index, std::vector<Finding>&& found)>& take,
                const std::function<void(size_t done)>& progress = {}, SectionMemos memos = SectionMemos::Keep);
// Every finding of the files, in the order of `files`.
std::vector<Finding> checkFiles(const std::vector<std::pair<const Mod*, const ModFile*>>& files,
                                const CheckSettings& settings, unsigned threads = 0);

}  // namespace unitpack::model
