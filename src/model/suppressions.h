// Findings a modder accepts, silenced by comments the game skips:
//   # unitpack: ignore-next-line[unknown-key, old-form]   the next line's findings of those codes
//   # unitpack: ignore-file[unknown-key]                  the whole file's
// A comment stands on a line of its own: the game reads a `#` after a value
// as part of the value (colours are written #RRGGBB), so a comment after a
// key would change what the game reads. A suppression that silences nothing
// (or names no check code), and a comment that starts with "unitpack:" but
// is no suppression that can be read, are reported as notes, unused-suppression.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "model/checks.h"

namespace unitpack::model {

class Suppressions {
 public:
  // The suppressions written in a file.
  explicit Suppressions(const ModFile& file);
  bool empty() const { return written_.empty(); }
  // Drops the findings of `batch` that a suppression silences.
  void filter(std::vector<Finding>& batch);
  // A note for each suppression that silenced nothing, in line order.
  std::vector<Finding> unused(const ModFile& file) const;

 private:
  struct Written {
    int line;           // the comment's line
    int target;         // the line it silences; -1: the whole file
    std::string code;   // one code it names; empty: a comment of ours that cannot be read
    Span span;          // the code's place in the comment
    bool used = false;  // it silenced a finding
  };
  std::vector<Written> written_;
};

}  // namespace unitpack::model
