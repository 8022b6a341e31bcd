/*
 * Answers questions about a position in a mod (its definition, its references), lists units and
 * sections by name, and renames a symbol. The position commands share one path: placeOf loads the
 * mod and turns the 1-based line and character column into a 0-based line and byte offset, the
 * model answers in byte spans, and show turns those back for text or JSON. Results go to out,
 * remarks to err. Finding nothing gives exit code 1, while a bad position or a refused rename
 * throws UsageError. Files are written only by a rename with apply set, once every new text has
 * been made.
 */
#include "cli/navigation_commands.h"

#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/model_commands.h"
#include "engine/document.h"
#include "model/name_navigation.h"

namespace unitpack::cli {

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// The place a command was asked about, in the model's terms.
struct Place {
  // Held by value: the commands take references into this mod, so the Place must outlive their
  // results.
  LoadedFile loaded;
  // Both 0-based; byte counts from the start of the line.
  int line = 0, byte = 0;
};

Place placeOf(const NavigationArgs& a) {
  FilePosition p = parsePosition(a.position);
  Place place{loadFile(p.file, a.root)};
  const model::SourceFile& source = place.loaded.file->source;
  // Still the 1-based line, so a line equal to the count is the last valid one.
  if (p.line > source.lineCount()) {
    throw UsageError{a.position + ": past the end of the file (" + std::to_string(source.lineCount()) + " lines)"};
  }
  std::string_view text = source.line(p.line - 1);
  auto byte = engine::byteOffsetOfColumn(text, static_cast<size_t>(p.column - 1));
  if (!byte) {
    throw UsageError{a.position + ": past the end of line " + std::to_string(p.line) + " (" +
                     std::to_string(model::codePoints(text, static_cast<int>(text.size()))) + " characters)"};
  }
  place.line = p.line - 1;
  place.byte = static_cast<int>(*byte);
  return place;
}

// A place as the commands print it: 1-based, columns in characters.
struct Shown {
  std::string path;
  int line = 1, column = 1, endLine = 1, endColumn = 1;
  std::string lineText;  // the line's text, blanks trimmed ("" for a file that is no unit file)
};

Shown show(const model::Mod& mod, const model::Location& l) {
  Shown s{shownPath(l.path), l.span.line + 1, 1, l.span.line + 1, 1, {}};
  const model::ModFile* f = mod.file(l.path);
  // Without a source line to measure, the place keeps column 1 and no text, so a target that is no
  // unit file can still be printed.
  if (!f || l.span.line < 0 || l.span.line >= f->source.lineCount()) return s;
  std::string_view text = f->source.line(l.span.line);
  s.column = model::codePoints(text, l.span.begin) + 1;
  s.endColumn = model::codePoints(text, l.span.end) + 1;
  // A whole file (a copyFrom target) is no line of it.
  if (l.span != model::Span{0, 0, 0}) s.lineText = std::string(model::trim(text));
  return s;
}

ordered_json placeJson(const Shown& s) {
  return {
      {"file", s.path}, {"line", s.line}, {"column", s.column}, {"end_line", s.endLine}, {"end_column", s.endColumn}};
}

void printLine(std::ostream& out, const Shown& s, const std::string& what) {
  out << s.path << ':' << s.line << ':' << s.column << ": " << what;
  if (!s.lineText.empty()) out << ": " << s.lineText;
  out << '\n';
}

ordered_json symbolJson(const model::Symbol& s) { return {{"kind", model::symbolKindName(s.kind)}, {"name", s.name}}; }

// Returns the exit code for the caller to pass on; with JSON the empty list is already on out by
// then.
int nothingFound(std::ostream& err, const std::string& position, const std::string& what) {
  err << "unitpack: " << position << ": " << what << '\n';
  return 1;
}

}  // namespace

int definitionCommand(const CommonOptions& o, const NavigationArgs& a, std::ostream& out, std::ostream& err) {
  Place p = placeOf(a);
  const model::Mod& mod = p.loaded.mod;
  auto found = model::definitionsAt(mod, *p.loaded.file, p.line, p.byte);
  if (o.json) {
    ordered_json list = ordered_json::array();
    for (const auto& l : found) list.push_back(placeJson(show(mod, l)));
    printJson(out, {{"definitions", list}});
  } else {
    for (const auto& l : found) printLine(out, show(mod, l), "definition");
  }
  return found.empty() ? nothingFound(err, a.position, "no definition here") : 0;
}

int referencesCommand(const CommonOptions& o, const NavigationArgs& a, std::ostream& out, std::ostream& err) {
  Place p = placeOf(a);
  const model::Mod& mod = p.loaded.mod;
  auto sym = model::symbolAt(mod, *p.loaded.file, p.line, p.byte);
  // Stays empty when there is no symbol, so the output and exit code below need no separate case.
  std::vector<model::Occurrence> found;
  if (sym) found = model::occurrencesOf(mod, *p.loaded.file, *sym);
  if (o.json) {
    ordered_json list = ordered_json::array();
    for (const auto& r : found) {
      ordered_json j = placeJson(show(mod, {r.file->path(), r.span}));
      j["declaration"] = r.declaration;
      list.push_back(std::move(j));
    }
    // A null symbol means nothing was recognised at the position, as distinct from a symbol with
    // an empty list.
    printJson(out, {{"symbol", sym ? symbolJson(*sym) : ordered_json(nullptr)}, {"references", list}});
  } else {
    for (const auto& r : found) {
      printLine(out, show(mod, {r.file->path(), r.span}), r.declaration ? "declaration" : "reference");
    }
  }
  return found.empty() ? nothingFound(err, a.position, "no references here") : 0;
}

int symbolsCommand(const CommonOptions& o, const SymbolsArgs& a, std::ostream& out, std::ostream& err) {
  std::error_code ec;
  if (!fs::exists(a.path, ec)) throw UsageError{a.path + ": no such file or folder"};
  // The filter below compares paths as text, so "." and ".." parts have to be resolved first.
  fs::path asked = fs::absolute(a.path).lexically_normal();
  model::Mod mod(modRoot(fs::is_directory(asked, ec) ? asked.string() : asked.parent_path().string(), a.root));
  mod.scan();
  ordered_json list = ordered_json::array();
  size_t count = 0;
  // No limit is set here because the path filter comes afterwards; a limit could be used up by
  // symbols outside the path.
  for (const auto& s : model::modSymbols(mod, a.query, SIZE_MAX)) {
    // Only what lies under the path asked about (the file itself, for a file).
    fs::path rel = s.file->path().lexically_relative(asked);
    // Asked about /m/units, /m/core/a.txt gives ../core/a.txt and is skipped; the asked file
    // itself gives "." and stays.
    if (rel.empty() || *rel.begin() == "..") continue;
    // Counted apart from list, which stays empty in text mode.
    ++count;
    Shown shown = show(mod, {s.file->path(), s.span});
    std::string kind = s.kind == model::ModSymbol::Kind::Unit ? "unit" : "section";
    if (o.json) {
      ordered_json j = {{"kind", kind}, {"name", s.name}};
      j.update(placeJson(shown));
      list.push_back(std::move(j));
    } else {
      out << shown.path << ':' << shown.line << ':' << shown.column << ": " << kind << ": " << s.name << '\n';
    }
  }
  if (o.json) printJson(out, {{"symbols", list}});
  if (count == 0) {
    err << "unitpack: " << a.path << ": no unit or section"
        << (a.query.empty() ? std::string() : " whose name holds " + a.query) << '\n';
    return 1;
  }
  return 0;
}

namespace {

// A file of the rename, read again just before writing, with its new text.
struct Rewrite {
  fs::path path;
  InputFile input;
  std::string text;
};

// The edits are line and byte spans measured on the scanned text, so they fit the text just read
// only if every line is the same.
bool sameLines(const model::SourceFile& a, const model::SourceFile& b) {
  if (a.lineCount() != b.lineCount()) return false;
  for (int i = 0; i < a.lineCount(); ++i) {
    if (a.line(i) != b.line(i)) return false;
  }
  return true;
}

// Every file's new text, made before anything is written; a file that is no
// longer what the model read stops the rename with nothing written.
std::vector<Rewrite> rewrites(const model::Mod& mod, const model::Rename& r) {
  std::vector<Rewrite> out;
  for (const auto& [path, edits] : r.edits) {
    InputFile input = readInput(path.string());
    const model::ModFile* f = mod.file(path);
    auto text =
        f && sameLines(model::parseSource(input.text), f->source) ? model::applyEdits(input.text, edits) : std::nullopt;
    if (!text) throw UsageError{shownPath(path) + ": changed while renaming; nothing was written"};
    out.push_back({path, std::move(input), std::move(*text)});
  }
  return out;
}

}  // namespace

int renameCommand(const CommonOptions& o, const RenameArgs& a, std::ostream& out, std::ostream& err) {
  Place p = placeOf(a.at);
  const model::Mod& mod = p.loaded.mod;
  model::Rename r = model::renameAt(mod, *p.loaded.file, p.line, p.byte, a.newName);
  // Tested before problem: nothing to rename is an ordinary exit code 1, a refused name is a usage
  // error.
  if (r.nothingHere) return nothingFound(err, a.at.position, r.problem.en);
  if (r.problem) throw UsageError{a.at.position + ": " + r.problem.en};
  size_t count = 0;
  ordered_json list = ordered_json::array();
  for (const auto& [path, edits] : r.edits) {
    const model::ModFile* f = mod.file(path);
    for (const auto& e : edits) {
      ++count;
      Shown shown = show(mod, {path, e.span});
      std::string_view line = f->source.line(e.span.line);
      std::string old(line.substr(static_cast<size_t>(e.span.begin), static_cast<size_t>(e.span.end - e.span.begin)));
      if (o.json) {
        ordered_json j = placeJson(shown);
        j["old"] = old;
        j["new"] = e.text;
        list.push_back(std::move(j));
      } else {
        out << shown.path << ':' << shown.line << ':' << shown.column << ": " << old << " -> " << e.text << '\n';
      }
    }
  }
  if (a.apply) {  // all the files or none
    std::vector<Rewrite> made = rewrites(mod, r);
    std::vector<OutputFile> files;
    // Taken by reference because each OutputFile points at the input inside made, which must live
    // until the write returns.
    for (auto& w : made) files.push_back({w.path.string(), &w.input, std::move(w.text)});
    writeOutputFiles(std::move(files), a.force);
  }
  // Comes after the write, so "applied" is reported as true only if writing did not throw; the
  // text lines are printed before it.
  if (o.json) {
    printJson(out, {{"symbol", symbolJson(r.symbol)}, {"new_name", r.newName}, {"applied", a.apply}, {"edits", list}});
  }
  // The summary goes to err in both modes, which keeps out pure JSON when that was asked for.
  err << "unitpack: " << model::symbolKindName(r.symbol.kind) << ' ' << r.symbol.name << " -> " << r.newName << ": ";
  if (count == 0) {
    err << "the name is already so; nothing to change\n";
  } else {
    err << count << (count == 1 ? " edit in " : " edits in ") << r.edits.size()
        << (r.edits.size() == 1 ? " file" : " files") << (a.apply ? ", written" : "; --apply writes them") << '\n';
  }
  return 0;
}

}  // namespace unitpack::cli
