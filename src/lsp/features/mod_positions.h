// Places in the mod model as the protocol gives them: the model counts bytes
// in the lines of its own copy of each file, the protocol UTF-16 code units
// in the editor's lines. Shared by the features that read the mod.
#pragma once

#include <filesystem>
#include <map>
#include <vector>

#include "lsp/features/features.h"
#include "model/mod.h"
#include "model/name_navigation.h"

namespace unitpack::lsp::features {

namespace fs = std::filesystem;

// A stretch of a file of the mod (or the start of any file: span 0:0-0).
using ModLocation = model::Location;
using model::referenceAt;

class ModLocationContext {
 public:
  ModLocationContext(const Context& ctx, const model::Mod& mod) : ctx_(ctx), mod_(mod) {}
  Range range(const model::ModFile& f, const model::Span& span) const;
  Location location(const ModLocation& l) const;
  std::string uriOf(const fs::path& path) const;
  // A workspace edit of these files, versioned for open documents where the
  // editor takes versioned edits.
  WorkspaceEdit workspaceEdit(const std::map<fs::path, std::vector<TextEdit>>& edits) const;

 private:
  const Context& ctx_;
  const model::Mod& mod_;
};

// The cursor of a request as a place in the model: its mod, the model's copy
// of the document, and the line and byte. `file` is nullptr when the server
// keeps no mod (no workspace, a URI that is no local file).
struct ModCursor {
  const Context* ctx = nullptr;
  model::Mod* mod = nullptr;
  const model::ModFile* file = nullptr;
  int line = 0, byte = 0;

  static ModCursor at(const Context& ctx, const OpenDocument& d, Position p);
  ModLocationContext positions() const { return {*ctx, *mod}; }
};

}  // namespace unitpack::lsp::features
