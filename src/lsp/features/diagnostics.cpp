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
  if (line >= f.source.lineCount()) return {std::max(0, f.source.lineCount() - 1), 0};
  int character = model::utf16Units(f.source.line(line), byte);
  if (line == 0 && f.source.bom) ++character;
  return {line, character};
}

Range rangeOf(const model::ModFile& f, const model::Span& s) {
  return {positionOf(f, s.line, s.begin), positionOf(f, s.line, s.end)};
}

// A document's file in its mod; a document that is no local file (untitled:)
// is checked in a mod of its own.
struct Entry {
  model::Mod* mod = nullptr;
  const model::ModFile* file = nullptr;
  std::unique_ptr<model::Mod> alone;
};

void entryOf(const Context& ctx, const OpenDocument& d, Entry& e) {
  e.mod = ctx.workspace->modOf(d.uri);
  e.file = e.mod ? ctx.workspace->fileOf(d.uri) : nullptr;
  if (e.file) return;
  e.alone = std::make_unique<model::Mod>(model::fs::path("/untitled"));
  if (!ctx.workspace->confinedTo().empty()) e.alone->confine(ctx.workspace->confinedTo());
  e.mod = e.alone.get();
  e.file = &e.alone->update("/untitled/document.ini", d.text());
}

std::vector<model::Finding> findingsOf(const Context& ctx, const OpenDocument& d, Entry& e) {
  entryOf(ctx, d, e);
  return model::checkFile(*e.mod, *e.file, ctx.workspace->checksOf(e.alone ? nullptr : e.mod));
}

}  // namespace

std::string diagnosisText(const Context& ctx, const OpenDocument& d) {
  std::string text = d.sentText ? *d.sentText : d.text();
  bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return !(static_cast<unsigned char>(c) & 0x80); });
  return ascii ? text : ctx.package.translator().text(text, engine::Direction::ToEnglish);
}

std::vector<Diagnostic> diagnose(const Context& ctx, const OpenDocument& d) {
  std::vector<Diagnostic> out;
  if (!ctx.workspace) return out;
  // mod-info.txt describes the mod and is no unit: nothing of a unit is asked of it.
  static constexpr std::string_view kModInfo = "/mod-info.txt";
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
    diag.message = std::move(ctx.settings.english ? f.en : f.zh);
    if (f.related && f.relatedFile == e.file) {
      diag.related = rangeOf(*e.file, *f.related);
      diag.relatedMessage = ctx.settings.english ? f.relatedEn : f.relatedZh;
    }
    out.push_back(std::move(diag));
  }
  return out;
}

json quickFixes(const Context& ctx, const OpenDocument& d, int first, int last) {
  json out = json::array();
  if (!ctx.workspace) return out;
  Entry e;
  for (const auto& f : findingsOf(ctx, d, e)) {
    if (f.span.line < first || f.span.line > last) continue;
    for (const auto& fix : f.fixes) {
      TextEdit edit{rangeOf(*e.file, fix.range), fix.text};
      json diagnostic = {{"range", rangeOf(*e.file, f.span)},
                         {"severity", static_cast<int>(severityOf(f.severity))},
                         {"source", "unitpack"},
                         {"code", model::codeId(f.code)},
                         {"codeDescription", {{"href", model::helpUri(f.code)}}},
                         {"message", ctx.settings.english ? f.en : f.zh}};
      out.push_back({{"title", ctx.settings.english ? fix.en : fix.zh},
                     {"kind", "quickfix"},
                     {"isPreferred", &fix == &f.fixes.front()},  // the nearest
                     {"diagnostics", json::array({diagnostic})},
                     {"edit", documentEdit(ctx.caps, d.uri, d.version, json::array({edit}))}});
    }
  }
  return out;
}

json fixAll(const Context& ctx, const OpenDocument& d) {
  json out = json::array();
  if (!ctx.workspace) return out;
  Entry e;
  const auto found = findingsOf(ctx, d, e);
  json edits = json::array();
  for (const auto& fix : model::certainFixes(*e.file, found)) {
    edits.push_back(TextEdit{rangeOf(*e.file, fix.range), fix.text});
  }
  if (edits.empty()) return out;
  const std::string title = ctx.settings.english ? "Fix every certain problem" : "修复所有确定的问题";
  out.push_back(
      {{"title", title}, {"kind", "source.fixAll"}, {"edit", documentEdit(ctx.caps, d.uri, d.version, edits)}});
  return out;
}

json showMerged(const Context& ctx, const OpenDocument& d) {
  if (!ctx.workspace) return nullptr;
  Entry e;
  entryOf(ctx, d, e);
  model::MergedUnit unit = model::merge(*e.mod, *e.file);
  return {{"text", model::mergedText(*e.mod, unit)}, {"json", model::mergedJson(*e.mod, unit)}};
}

json checkWorkspace(const Context& ctx) {
  model::Mod* mod = ctx.workspace ? ctx.workspace->folderMod() : nullptr;
  if (!mod) throw ResponseError(kInvalidParams, "the editor opened no workspace folder");
  std::vector<std::pair<const model::Mod*, const model::ModFile*>> files;
  for (const auto* f : mod->files()) files.emplace_back(mod, f);
  std::ostringstream text;
  model::CheckJson report(text, files.size(), ctx.settings.english);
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
  report.finish();
  return json::parse(text.str());
}

}  // namespace unitpack::lsp::features
