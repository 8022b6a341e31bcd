// Where the program's own data files stand (the package archive, the scripts
// beside it, the page of `unitpack serve`): beside the executable, as in the
// build tree, or in ../share/unitpack, as `make install` lays them out.
#pragma once

#include <filesystem>
#include <string_view>

namespace unitpack::host {

// The data file or folder NAME of the running executable: beside it when it is
// there, else under ../share/unitpack when it is there, else the path beside it
// (so that a message about a missing file names where it was first looked for).
std::filesystem::path dataFile(std::string_view name);

// The same, for an executable at EXE (testable without running one).
std::filesystem::path dataFileOf(const std::filesystem::path& exe, std::string_view name);

}  // namespace unitpack::host
