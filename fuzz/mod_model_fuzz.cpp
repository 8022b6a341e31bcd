// The mod model on a mod of several files made from the input (fuzz_mod.h):
// copyFrom between the files (chains, diamonds, cycles, paths out of the
// mod), @copyFromSection, @define values built on one another, references of
// every kind. Every file is merged, checked and navigated from each of its
// references, and:
// - a merge layers each file once, the unit itself last, and no value with
//   ${…} replaced passes its bound;
// - the checks' cheaper merge has the sections of the whole one;
// - every finding, problem, definition and occurrence lies on a line of a
//   file of the mod;
// - a rename's edits apply to the texts they were made for;
// - the files' findings after an edit and its undoing are those before it.
#include <map>
#include <set>

#include "fuzz_mod.h"
#include "fuzz_support.h"
#include "model/checks.h"
#include "model/merge.h"
#include "model/merged_view.h"
#include "model/mod.h"
#include "model/name_navigation.h"

namespace {

using namespace unitpack;
namespace fs = std::filesystem;

const fs::path kRoot = "/unitpack-fuzz-mod";

// Files are given to the model as an editor's texts; nothing is read from disk.
model::FileReader nothingOnDisk() {
  return [](const fs::path& path, model::ReadFailure& failure) -> std::optional<std::string> {
    failure.message = path.string() + ": not in the fuzzed mod";
    return std::nullopt;
  };
}

void inside(const model::Mod& mod, const model::ModFile* file, const model::Span& span, const char* what) {
  if (!file || mod.file(file->path()) != file) fuzz::fail(std::string(what) + " in a file that is not the mod's");
  int lines = file->source.lineCount();
  // A fix may append a line (line == lineCount); everything else stands on a line.
  if (span.line < 0 || span.line > lines) fuzz::fail(std::string(what) + " on line " + std::to_string(span.line));
  if (span.line == lines) return;
  int width = static_cast<int>(file->source.line(span.line).size());
  if (span.begin < 0 || span.begin > span.end || span.end > width) {
    fuzz::fail(std::string(what) + " at columns " + std::to_string(span.begin) + "-" + std::to_string(span.end) +
               " of a line of " + std::to_string(width) + " bytes");
  }
}

void insideAt(const model::Mod& mod, const fs::path& path, const model::Span& span, const char* what) {
  inside(mod, mod.file(path), span, what);
}

// What a file's findings say, for comparing two checks of the same text.
std::vector<std::string> findingsOf(const model::Mod& mod, const model::ModFile& f) {
  std::vector<std::string> out;
  for (const auto& finding : model::checkFile(mod, f)) {
    inside(mod, finding.file, finding.span, "a finding");
    for (const auto& fix : finding.fixes) inside(mod, finding.file, fix.range, "a fix");
    if (finding.related) inside(mod, finding.relatedFile, *finding.related, "a related place");
    out.push_back(std::to_string(finding.span.line) + ":" + std::to_string(finding.span.begin) + " " + finding.en);
  }
  return out;
}

void checkMerge(const model::Mod& mod, const model::ModFile& f) {
  model::MergedUnit whole = model::merge(mod, f);
  std::set<const model::ModFile*> layered;
  for (const auto* layer : whole.layers) {
    if (!layered.insert(layer).second) fuzz::fail("a file is layered twice: " + layer->pathName);
  }
  if (whole.layers.empty() || whole.layers.back() != &f) fuzz::fail("the unit itself is not its last layer");
  for (const auto& problem : whole.problems) inside(mod, problem.file, problem.span, "a merge problem");
  for (const auto& section : whole.sections) {
    for (const auto& key : section.keys) {
      if (key.value.size() > model::kMaxDefinedValue && key.value != key.written()) {
        fuzz::fail("a value with ${…} replaced passes its bound");
      }
    }
  }
  model::MergedUnit checked = model::merge(mod, f, model::MergeScope::Checks);
  if (checked.sections.size() != whole.sections.size()) fuzz::fail("the checks' merge has other sections");
  for (size_t i = 0; i < whole.sections.size(); ++i) {
    if (checked.sections[i].name != whole.sections[i].name) fuzz::fail("the checks' merge has other sections");
  }
  std::string shown = model::mergedText(mod, whole);
  if (shown.size() > model::kMaxDefinedTotal + 3 * f.source.text().size() + (1u << 20)) {
    fuzz::fail("the merged view passes its bound");
  }
}

void checkNavigation(const model::Mod& mod, const model::ModFile& f) {
  for (const auto& ref : f.references) {
    int line = ref.span.line, byte = ref.span.begin;
    for (const auto& at : model::definitionsAt(mod, f, line, byte)) {
      if (mod.file(at.path)) insideAt(mod, at.path, at.span, "a definition");
    }
    if (auto symbol = model::symbolAt(mod, f, line, byte)) {
      for (const auto& o : model::occurrencesOf(mod, f, *symbol)) inside(mod, o.file, o.span, "an occurrence");
    }
    model::Rename rename = model::renameAt(mod, f, line, byte, "renamed1");
    for (const auto& [path, edits] : rename.edits) {
      const model::ModFile* target = mod.file(path);
      if (!target) fuzz::fail("a rename edits a file that is not the mod's");
      if (!model::applyEdits(target->source.text(), edits)) fuzz::fail("a rename's edits do not apply to the text");
    }
  }
  for (const auto& s : model::modSymbols(mod, "", 200)) inside(mod, s.file, s.span, "a symbol");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto files = fuzz::modOf(fuzz::asText(data, size));
  if (files.empty()) return 0;
  model::Mod mod(kRoot, nothingOnDisk());
  for (const auto& f : files) mod.update(kRoot / f.name, f.text);
  std::map<std::string, std::vector<std::string>> before;
  for (const auto* f : mod.files()) {
    checkMerge(mod, *f);
    checkNavigation(mod, *f);
    before[f->pathName] = findingsOf(mod, *f);
  }
  // An edit in the middle of the first file, then its undoing: the model
  // carries sections over both times and must come back to the same findings.
  const std::string& first = files.front().text;
  size_t middle = host::validUtf8Prefix(std::string_view(first).substr(0, first.size() / 2));
  std::string edited = first.substr(0, middle) + "\n[turret_9]\nx: 1\n" + first.substr(middle);
  mod.update(kRoot / files.front().name, edited);
  for (const auto* f : mod.files()) findingsOf(mod, *f);
  mod.update(kRoot / files.front().name, first);
  for (const auto* f : mod.files()) {
    if (findingsOf(mod, *f) != before[f->pathName]) fuzz::fail("an edit undone leaves other findings: " + f->pathName);
  }
  return 0;
}
