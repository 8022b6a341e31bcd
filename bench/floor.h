// The floor of the translate benchmarks: the least a program must do to turn a
// unit file's headers, keys and values into Chinese, written as one tight loop.
//
// It splits the lines, skips blanks, comments and triple-quoted values, looks each
// header and key up in one hash map, tries the expression entries through one
// RE2::Set and carries their captures over (with the underscore rule), and
// translates the values listed under a key: every rule the engine applies, with
// nothing else around it (no package, no document model, no checks). The product
// is measured beside it in the same run.
#pragma once

#include <re2/re2.h>
#include <re2/set.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace floorloop {

struct KeyEntry {
  std::string english, chinese;
  bool regex = false;
};
struct ValueEntry {
  std::vector<std::string> keys;  // English keys, or expressions when keyRegex
  bool keyRegex = false, valueWords = false;
  std::vector<std::pair<std::string, std::string>> pairs;  // english, chinese
};

class Table {
 public:
  Table(const std::vector<KeyEntry>& keys, const std::vector<ValueEntry>& values);
  // The Chinese form of a whole text, handed to `write` in pieces of about 64 KB.
  void translate(std::string_view text, const std::function<void(std::string_view)>& write) const;

 private:
  struct Exact {
    std::string chinese;
    std::vector<const ValueEntry*> values;
  };
  struct Rewrite {
    std::unique_ptr<RE2> english;
    std::vector<std::string> chinesePieces;
    std::vector<bool> dropUnderscore;  // the Chinese side has "_" before this ".*", the English not
  };
  std::vector<const ValueEntry*> valuesOf(std::string_view englishKey) const;
  // Appends the Chinese key; `values` receives the value entries of the key
  // (pointing into the table, or into `found` for an expression entry).
  bool appendKey(std::string_view key, std::string& out, const std::vector<const ValueEntry*>** values,
                 std::vector<const ValueEntry*>& found) const;
  void appendLine(std::string_view line, std::string& out) const;

  std::vector<ValueEntry> values_;
  std::unordered_map<std::string_view, Exact> exact_;
  std::vector<std::string> exactKeys_;
  std::vector<Rewrite> rewrites_;
  std::unique_ptr<RE2::Set> set_;
};

}  // namespace floorloop
