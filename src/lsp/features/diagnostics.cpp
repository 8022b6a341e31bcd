/*
 * Runs the mod checker on an open document or the workspace folder and turns the results into
 * diagnostics, quick fixes, a fix-all action and a JSON report; it also gives the merged view of a
 * document. Diagnostics and fixes share one path: entryOf finds the document's mod and file or
 * builds a temporary pair, findingsOf checks them, and rangeOf converts the spans to editor
 * positions. An Entry may own its mod, so it has to outlive the use of its file pointer. Messages
 * and titles follow the language setting.
 */
#include <algorithm>
#include <sstream>

#include "lsp/features/features.h"
#include "lsp/state/workspace.h"
#include "model/checks.h"
#include "model/fixes.h"
#include "model/merged_view.h"
#include "model/report.h"

namespace unitpack::lsp::features {

namespace {

DiagnosticSeverity severityOf(model::Severity s) {
  switch (s) {
    case model::Severity::Error: return DiagnosticSeverity::Error;
    case model::Severity::Warning: return DiagnosticSeverity::Warning;
    case model::Severity::Note: return DiagnosticSeverity::Information;
  }
  return DiagnosticSeverity::Warning;
}

// A model position (line, byte in the line's text) in UTF-16 units; the BOM
// is the first character of line 0, as the document model counts it.
Position positionOf(const model::ModFile& f, int line, int byte) {
  // A line past the end lands at the start of the last line; the max keeps the result at 0 for a
  // file without lines.
  if (line >= f.source.lineCount()) return {std::max(0, f.source.lineCount() - 1), 0};
  int character = model::utf16Units(f.source.line(line), byte);
  if (line == 0 && f.source.bom) ++character;
  return {line, character};
}

// A span lies on a single line, so both ends share it; begin and end are byte offsets.
Range rangeOf(const model::ModFile& f, const model::Span& s) {
  return {positionOf(f, s.line, s.begin), positionOf(f, s.line, s.end)};
}

// A document's file in its mod; a document that is no local file (untitled:)
// is checked in a mod of its own.
struct Entry {
  // Owned by this struct only when alone is set; mod and file then point into that temporary mod
  // and die with it.
  model::Mod* mod = nullptr;
  const model::ModFile* file = nullptr;
  std::unique_ptr<model::Mod> alone;
};

void entryOf(const Context& ctx, const OpenDocument& d, Entry& e) {
  e.mod = ctx.workspace->modOf(d.uri);
  // A mod that does not know the document's file is not enough: without a file, both pointers are
  // replaced below.
  e.file = e.mod ? ctx.workspace->fileOf(d.uri) : nullptr;
  if (e.file) return;
  e.alone = std::make_unique<model::Mod>(model::fs::path("/untitled"));
  // The temporary mod takes on the workspace's confinement before the document's text is put into
  // it.
  if (!ctx.workspace->confinedTo().empty()) e.alone->confine(ctx.workspace->confinedTo());
  e.mod = e.alone.get();
  e.file = &e.alone->update("/untitled/document.ini", d.text());
}

// A workspace edit of the document: versioned where the client takes it, so
// that it refuses edits made for an older text than it holds.
WorkspaceEdit documentEdit(const Context& ctx, const OpenDocument& d, std::vector<TextEdit> edits) {
  return {ctx.caps.documentChanges, {{d.uri, d.version, std::move(edits)}}};
}

std::vector<model::Finding> findingsOf(const Context& ctx, const OpenDocument& d, Entry& e) {
  entryOf(ctx, d, e);
  // The workspace did not supply a temporary mod, so checksOf is given null for it.
  return model::checkFile(*e.mod, *e.file, ctx.workspace->checksOf(e.alone ? nullptr : e.mod));
}

}  // namespace

std::string diagnosisText(const Context& ctx, const OpenDocument& d) {
  std::string text = d.sentText ? *d.sentText : d.text();
  // Pure ASCII holds no Chinese and is returned as it is; a single byte of 0x80 or above sends the
  // whole text through the translator.
  bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return !(static_cast<unsigned char>(c) & 0x80); });
  return ascii ? text : ctx.package.translator().text(text, engine::Direction::ToEnglish);
}

std::vector<Diagnostic> diagnose(const Context& ctx, const OpenDocument& d) {
  std::vector<Diagnostic> out;
  if (!ctx.workspace) return out;
  // mod-info.txt describes the mod and is no unit: nothing of a unit is asked of it.
  static constexpr std::string_view kModInfo = "/mod-info.txt";
  // The size test comes first because the subtraction is unsigned and would wrap for a URI shorter
  // than the suffix.
  if (d.uri.size() >= kModInfo.size() &&
      d.uri.compare(d.uri.size() - kModInfo.size(), kModInfo.size(), kModInfo) == 0) {
    return out;
  }
  Entry e;
  auto found = findingsOf(ctx, d, e);
  out.reserve(found.size());
  for (auto& f : found) {
    Diagnostic diag;
    diag.range = rangeOf(*e.file, f.span);
    diag.severity = severityOf(f.severity);
    diag.code = model::codeId(f.code);
    diag.codeHref = model::helpUri(f.code);
    // The finding's message is not needed again, so it is moved out, which is why the loop takes a
    // non-const reference.
    diag.message = std::move(ctx.settings.english ? f.en : f.zh);
    // rangeOf measures against the text of e.file, so a related span in another file could not be
    // converted here and is left out.
    if (f.related && f.relatedFile == e.file) {
      diag.related = rangeOf(*e.file, *f.related);
      diag.relatedMessage = ctx.settings.english ? f.relatedEn : f.relatedZh;
    }
    out.push_back(std::move(diag));
  }
  return out;
}

std::vector<CodeAction> quickFixes(const Context& ctx, const OpenDocument& d, int first, int last) {
  std::vector<CodeAction> out;
  if (!ctx.workspace) return out;
  Entry e;
  for (const auto& f : findingsOf(ctx, d, e)) {
    if (f.span.line < first || f.span.line > last) continue;
    for (const auto& fix : f.fixes) {
      Diagnostic diagnostic;
      diagnostic.range = rangeOf(*e.file, f.span);
      diagnostic.severity = severityOf(f.severity);
      diagnostic.code = model::codeId(f.code);
      diagnostic.codeHref = model::helpUri(f.code);
      diagnostic.message = ctx.settings.english ? f.en : f.zh;
      CodeAction action;
      action.title = ctx.settings.english ? fix.en : fix.zh;
      action.kind = "quickfix";
      // Compares addresses, so fix has to stay a reference into f.fixes; a copy would never equal
      // the front element.
      action.isPreferred = &fix == &f.fixes.front();  // the nearest
      action.diagnostics = {std::move(diagnostic)};
      action.edit = documentEdit(ctx, d, {{rangeOf(*e.file, fix.range), fix.text}});
      out.push_back(std::move(action));
    }
  }
  return out;
}

std::vector<CodeAction> fixAll(const Context& ctx, const OpenDocument& d) {
  std::vector<CodeAction> out;
  if (!ctx.workspace) return out;
  Entry e;
  const auto found = findingsOf(ctx, d, e);
  std::vector<TextEdit> edits;
  for (const auto& fix : model::certainFixes(*e.file, found)) edits.push_back({rangeOf(*e.file, fix.range), fix.text});
  // No action is offered when there is nothing to change, rather than one with an empty edit.
  if (edits.empty()) return out;
  CodeAction action;
  action.title = ctx.settings.english ? "Fix every certain problem" : "修复所有确定的问题";
  action.kind = "source.fixAll";
  action.edit = documentEdit(ctx, d, std::move(edits));
  out.push_back(std::move(action));
  return out;
}

std::optional<MergedView> showMerged(const Context& ctx, const OpenDocument& d) {
  if (!ctx.workspace) return std::nullopt;
  Entry e;
  entryOf(ctx, d, e);
  model::MergedUnit unit = model::merge(*e.mod, *e.file);
  return MergedView{model::mergedText(*e.mod, unit), model::mergedJson(*e.mod, unit)};
}

std::string checkWorkspace(const Context& ctx) {
  model::Mod* mod = ctx.workspace ? ctx.workspace->folderMod() : nullptr;
  // A missing workspace and a workspace without a folder mod both end in this error.
  if (!mod) throw ResponseError(kInvalidParams, "the editor opened no workspace folder");
  std::vector<std::pair<const model::Mod*, const model::ModFile*>> files;
  for (const auto* f : mod->files()) files.emplace_back(mod, f);
  std::ostringstream text;
  model::CheckJson report(text, files.size(), ctx.settings.english);
  // files.size() is no valid index, so the first batch with findings differs from it and works out
  // its path.
  size_t shown = files.size();
  std::string path;  // worked out once per file, which may give many batches
  model::checkFiles(files, ctx.workspace->checksOf(mod), 0, [&](size_t i, std::vector<model::Finding>&& found) {
    if (found.empty()) return;
    if (shown != i) {
      shown = i;
      path = model::displayPath(*mod, files[i].second->path());
    }
    report.add(path, found);
  });
  // The report writes to the stream, so it is finished before the text is taken out.
  report.finish();
  return std::move(text).str();
}

}  // namespace unitpack::lsp::features
