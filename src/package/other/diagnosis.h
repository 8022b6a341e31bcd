// 其他/诊断, the completeness check of a unit file, as data: which of the
// indispensable sections and keys a parsed file lacks. The module renders
// its dialog from these findings; the language server places its
// diagnostics from them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/ini.h"

namespace unitpack::package {

// One thing the file lacks: a section ("[core]"), or a key of a section that
// is there (key not empty).
struct Missing {
  std::string_view section;  // with brackets, as the file must write it (into diagnosisRules())
  std::string_view key;      // empty: the section itself is missing

  bool isSection() const { return key.empty(); }
  bool operator==(const Missing&) const = default;
};

// What the file lacks, in the order of diagnosisRules() (package.h): core,
// graphics, attack, movement, each section's keys in their order. A missing
// section hides its keys.
std::vector<Missing> findMissing(const host::IniArray& ini);
// The same of a text, read as the host's iniArray reads it but keeping only
// the sections and keys the rules name, so that a large unit costs no copy of
// its keys; nullopt (and `failure` set) when the text does not parse.
std::optional<std::vector<Missing>> findMissing(std::string_view text, host::IniArray::Failure* failure = nullptr);

// The line the dialog shows for one finding: "缺少 [core] 节点" or
// "[core] 节点缺少 name 参数".
std::string message(const Missing& missing);

// The dialog content: each message after a line break.
std::string report(const std::vector<Missing>& found);

}  // namespace unitpack::package
