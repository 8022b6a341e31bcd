// Navigation over the mod model as the protocol gives it: go to definition,
// references, rename, document links and workspace symbols. What a name is
// and where it stands comes from the model (model/name_navigation.h); this file
// turns its byte places into the protocol's ranges and its edits into a
// workspace edit.
#include "lsp/features/features.h"
#include "lsp/features/mod_positions.h"
#include "lsp/state/workspace.h"
#include "model/name_navigation.h"

namespace unitpack::lsp::features {

namespace {

std::vector<Location> locations(const ModLocationContext& at, const std::vector<ModLocation>& found) {
  std::vector<Location> out;
  out.reserve(found.size());
  for (const auto& l : found) out.push_back(at.location(l));
  return out;
}

// Gives a reference into the problem, not a copy, so p must outlive the use of the text.
const std::string& wordOf(const Context& ctx, const model::Problem& p) { return ctx.settings.english ? p.en : p.zh; }

}  // namespace

// A missing model file and an empty result both give nullopt. The file check has to come before
// positions(), which dereferences the cursor's mod.
std::optional<std::vector<Location>> definition(const Context& ctx, const OpenDocument& d, const Position& p) {
  ModCursor c = ModCursor::at(ctx, d, p);
  if (!c.file) return std::nullopt;
  auto found = model::definitionsAt(*c.mod, *c.file, c.line, c.byte);
  if (found.empty()) return std::nullopt;
  return locations(c.positions(), found);
}

std::optional<std::vector<Location>> references(const Context& ctx, const OpenDocument& d,
                                                const ReferenceParams& params) {
  ModCursor c = ModCursor::at(ctx, d, params.position);
  if (!c.file) return std::nullopt;
  std::vector<Location> out;
  auto sym = model::symbolAt(*c.mod, *c.file, c.line, c.byte);
  // No symbol under the cursor gives an empty list; nullopt is kept for a cursor without a model
  // file.
  if (!sym) return out;
  auto at = c.positions();
  for (const auto& o : model::occurrencesOf(*c.mod, *c.file, *sym)) {
    if (o.declaration && !params.includeDeclaration) continue;
    out.push_back(at.location({o.file->path(), o.span}));
  }
  return out;
}

std::optional<PrepareRenameResult> prepareRename(const Context& ctx, const OpenDocument& d, const Position& p) {
  ModCursor c = ModCursor::at(ctx, d, p);
  if (!c.file) return std::nullopt;
  auto found = model::renamableAt(*c.mod, *c.file, c.line, c.byte);
  if (!found) return std::nullopt;
  // found pairs the symbol with the span under the cursor: the span becomes the range, and the
  // symbol's name the text the editor starts from.
  return PrepareRenameResult{c.positions().range(*c.file, found->second), found->first.name};
}

std::optional<WorkspaceEdit> rename(const Context& ctx, const OpenDocument& d, const RenameParams& params) {
  ModCursor c = ModCursor::at(ctx, d, params.position);
  if (!c.file) return std::nullopt;
  model::Rename r = model::renameAt(*c.mod, *c.file, c.line, c.byte, params.newName);
  // The problem is looked at before any edit is built, so a refused rename returns no partial
  // edit. With nothingHere set the code is kRequestFailed, for other problems kInvalidParams.
  if (r.problem) throw ResponseError(r.nothingHere ? kRequestFailed : kInvalidParams, wordOf(ctx, r.problem));
  auto at = c.positions();
  std::map<fs::path, std::vector<TextEdit>> edits;
  for (const auto& [path, list] : r.edits) {
    const model::ModFile* f = c.mod->file(path);
    // Ranges are counted in the file's own text, so edits for a path the mod doesn't give a file
    // for can't be converted and are left out.
    if (!f) continue;
    for (const auto& e : list) edits[path].push_back({at.range(*f, e.span), e.text});
  }
  return at.workspaceEdit(edits);
}

std::vector<DocumentLink> documentLinks(const Context& ctx, const OpenDocument& d) {
  // The position is a placeholder: the cursor is made for its mod and file, and its line and byte
  // go unused here.
  ModCursor c = ModCursor::at(ctx, d, {0, 0});
  std::vector<DocumentLink> out;
  if (!c.file) return out;
  auto at = c.positions();
  for (const auto& r : c.file->references) {
    using model::RefKind;
    if (r.kind != RefKind::File && r.kind != RefKind::Image && r.kind != RefKind::Sound) continue;
    // A reference without a definition gets no link. With several, the first one's path is the
    // target and its span is dropped.
    auto found = model::definitionsOf(*c.mod, *c.file, r);
    if (found.empty()) continue;
    out.push_back({at.range(*c.file, r.span), at.uriOf(found.front().path)});
  }
  return out;
}

std::vector<SymbolInformation> workspaceSymbols(const Context& ctx, const std::string& query) {
  static constexpr size_t kMost = 2000;
  std::vector<SymbolInformation> out;
  if (!ctx.workspace) return out;
  for (model::Mod* mod : ctx.workspace->mods()) {
    if (out.size() >= kMost) break;
    ModLocationContext at{ctx, *mod};
    // The limit is shared by all mods: after 1500 symbols from the first, the next is asked for
    // 500. The check above keeps out.size() below kMost, so the unsigned subtraction can't wrap.
    for (const auto& s : model::modSymbols(*mod, query, kMost - out.size())) {
      bool unit = s.kind == model::ModSymbol::Kind::Unit;
      // A unit is shown with its path under the mod root; another symbol with its unit's name, or
      // the file name when that is empty.
      std::string container = unit                       ? fs::relative(s.file->path(), mod->root()).string()
                              : s.file->unitName.empty() ? s.file->path().filename().string()
                                                         : s.file->unitName;
      out.push_back({s.name, unit ? SymbolKind::Class : SymbolKind::Namespace, at.location({s.file->path(), s.span}),
                     std::move(container)});
    }
    ctx.checkCancelled();
  }
  return out;
}

}  // namespace unitpack::lsp::features
