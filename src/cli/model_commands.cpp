#include "cli/model_commands.h"

#include <ostream>

#include "model/merge.h"
#include "model/merged_view.h"
#include "model/mod.h"

namespace unitpack::cli {

namespace {

// The mod around a file named on the command line, with that file read
// through the command line's input reader.
struct LoadedFile {
  model::Mod mod;
  const model::ModFile* file = nullptr;
};

model::fs::path modRoot(const std::string& path, const std::string& root) {
  if (root.empty()) return model::Mod::findRoot(path);
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) throw UsageError{root + ": the mod root is not a folder"};
  return root;
}

LoadedFile loadFile(const std::string& path, const std::string& root) {
  std::string text = readInputFile(path);
  LoadedFile loaded{model::Mod(modRoot(path, root))};
  loaded.mod.scan();
  loaded.file = &loaded.mod.update(std::filesystem::absolute(path), text);
  return loaded;
}

}  // namespace

int showCommand(const CommonOptions& o, const ShowArgs& a, std::ostream& out, std::ostream&) {
  LoadedFile loaded = loadFile(a.file, a.root);
  model::MergedUnit unit = a.merged ? model::merge(loaded.mod, *loaded.file) : model::literal(*loaded.file);
  if (o.json) {
    out << model::mergedJson(loaded.mod, unit).dump(2) << '\n';
  } else {
    out << model::mergedText(loaded.mod, unit);
  }
  return 0;
}

}  // namespace unitpack::cli
