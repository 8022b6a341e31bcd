// Test support for the mod model: a mod written into a scratch folder, one
// file at a time, then scanned.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "model/mod.h"
#include "support/scratch_dir.h"

namespace unitpack::testing {

// A unit with everything the game requires, for the cases of a test to add to.
inline const std::string kCompleteUnit =
    "[core]\nname: tank\nprice: 100\nmaxHp: 100\nmass: 100\nradius: 10\n"
    "[graphics]\nimage: NONE\n[attack]\ncanAttack: false\n[movement]\nmovementType: LAND\n";

class ModFixture {
 public:
  ModFixture() : dir_("unitpack-model") { write("mod-info.txt", "[mod]\ntitle: test\n"); }

  // Writes a file of the mod (folders made as needed) and gives its path.
  std::filesystem::path write(const std::string& relative, const std::string& text) {
    auto p = dir_.path() / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  const std::filesystem::path& root() const { return dir_.path(); }

  model::Mod scan() {
    model::Mod mod(dir_.path());
    mod.scan(2);
    return mod;
  }

 private:
  ScratchDir dir_;
};

}  // namespace unitpack::testing
