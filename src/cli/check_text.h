// What `unitpack check` prints as text: one line a finding, as compilers print
// them (FILE:LINE:COL: SEVERITY: MESSAGE [CODE]), from the lowest severity
// asked for up, in colour when asked; then a closing line that counts the
// files and every finding by severity, those not shown summed up by code, and
// what a baseline held back.
#pragma once

#include <array>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/checks.h"

namespace unitpack::cli {

struct CheckTextStyle {
  bool english = false;                               // the messages' language: English, else Chinese
  model::Severity lowest = model::Severity::Warning;  // the lowest severity shown
  bool colour = false;
};

class CheckText {
 public:
  CheckText(std::ostream& out, CheckTextStyle style) : out_(out), style_(style) {}
  // One file's findings, with the path shown for it.
  void add(const std::string& path, const std::vector<model::Finding>& found);
  // What a baseline held back (not given to add) and how many of its findings were not found.
  void baselined(size_t held, size_t gone) { baseline_ = {held, gone}; }
  // The closing line, for `files` files checked.
  void finish(size_t files);

 private:
  std::ostream& out_;
  CheckTextStyle style_;
  std::array<size_t, 3> counts_{};                                 // by severity
  std::array<std::map<std::string_view, size_t>, 3> hiddenCodes_;  // the findings not shown, by code
  std::optional<std::pair<size_t, size_t>> baseline_;              // held back, not found
  bool shown(model::Severity s) const { return s <= style_.lowest; }
};

// Whether to colour text written to `out` under --color MODE (auto, always,
// never): auto colours a terminal, unless NO_COLOR is set (and not empty) or
// TERM is dumb.
bool colourFor(const std::string& mode, const std::ostream& out);

// A count as the closing line writes it: 2028 as "2,028".
std::string grouped(size_t n);

// The progress line of a check, in the messages' language.
std::string checkingProgress(size_t done, size_t files, bool english);

}  // namespace unitpack::cli
