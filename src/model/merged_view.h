// The merged unit as text and as JSON, for `unitpack show --merged` and the
// language server's unitpack.showMerged. Paths are relative to the mod root;
// lines are 1-based.
//
// Text: one section after the other, each key as "key: value" followed by
// "# file:line" (and "via [section]" for keys pulled in by @copyFromSection).
// JSON: {"file", "root", "layers": [path], "inherits_from_game",
//        "sections": [{"name", "file", "line",
//                      "keys": [{"key", "value", "written", "file", "line", "via_section"}]}],
//        "problems": [{"kind", "file", "line", "column", "target"}]}
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "model/merge.h"

namespace unitpack::model {

std::string mergedText(const Mod& mod, const MergedUnit& unit);
nlohmann::json mergedJson(const Mod& mod, const MergedUnit& unit);
// A path for people: relative to the mod root when inside it.
std::string displayPath(const Mod& mod, const fs::path& path);

}  // namespace unitpack::model
