/*
 * Converts between two ways of counting places. ModCursor::at takes an editor position to a model
 * file, line and byte, and ModLocationContext takes model spans back to protocol ranges, locations
 * and workspace edits. A caller tests the cursor's file first and then calls positions(), which
 * dereferences the mod the cursor found. Without a workspace the cursor has no file, while URIs
 * are still made from the bare path.
 */
#include "lsp/features/mod_positions.h"

#include "lsp/state/workspace.h"
#include "model/source.h"

namespace unitpack::lsp::features {

Range ModLocationContext::range(const model::ModFile& f, const model::Span& span) const {
  auto at = [&](int line, int byte) -> Position {
    // A line outside the file has no text to count in, so the place falls back to its first
    // character.
    if (line < 0 || line >= f.source.lineCount()) return {line, 0};
    std::string_view text = f.source.line(line);
    // An open document with a byte-order mark counts it as line 0's first character.
    int shift = line == 0 && f.source.bom && ctx_.workspace && ctx_.workspace->versionOf(f.path()) ? 1 : 0;
    return {line, model::utf16Units(text, byte) + shift};
  };
  return {at(span.line, span.begin), at(span.line, span.end)};
}

Location ModLocationContext::location(const ModLocation& l) const {
  Range r{{l.span.line, 0}, {l.span.line, 0}};
  // A path the mod has no file for keeps the empty range at the start of its line.
  if (const model::ModFile* f = mod_.file(l.path)) r = range(*f, l.span);
  return {uriOf(l.path), r};
}

std::string ModLocationContext::uriOf(const fs::path& path) const {
  return ctx_.workspace ? ctx_.workspace->uriOf(path) : uriOfPath(path);
}

WorkspaceEdit ModLocationContext::workspaceEdit(const std::map<fs::path, std::vector<TextEdit>>& edits) const {
  WorkspaceEdit out{ctx_.caps.documentChanges, {}};
  for (const auto& [path, list] : edits) {
    std::optional<int> version;
    if (out.versioned && ctx_.workspace) version = ctx_.workspace->versionOf(path);
    out.documents.push_back({uriOf(path), version, list});
  }
  return out;
}

ModCursor ModCursor::at(const Context& ctx, const OpenDocument& d, Position p) {
  ModCursor c;
  c.ctx = &ctx;
  if (!ctx.workspace) return c;
  c.mod = ctx.workspace->modOf(d.uri);
  c.file = ctx.workspace->fileOf(d.uri);
  if (!c.mod || !c.file) {
    // Clearing file even when it was found lets callers test that one field: a cursor with a file
    // also has a mod and a converted position.
    c.file = nullptr;
    return c;
  }
  auto located = d.locate(p);
  if (!located) {
    c.file = nullptr;
    return c;
  }
  c.line = located->first;
  c.byte = static_cast<int>(located->second);
  return c;
}

}  // namespace unitpack::lsp::features
