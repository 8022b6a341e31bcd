/*
 * Implements the server's tools as functions from a JSON object of arguments to a JSON result, and
 * builds the table that pairs them with their schemas. The server finds a tool by name through
 * findTool and calls it; bad arguments and expected failures leave as ToolError. Tools that work
 * on the mod call ctx.mod() first, then keep pointers into that scan until they return, so a
 * second ctx.mod() within a call would leave them dangling. Inside, places are 0-based lines and
 * bytes; placeJson and targetOf convert to and from the client's 1-based lines and characters.
 * Rename alone writes the mod's files.
 */
#include "mcp/tools.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/document.h"
#include "host/files.h"
#include "model/merge.h"
#include "model/merged_view.h"
#include "model/name_navigation.h"
#include "model/report.h"
#include "model/table.h"
#include "package/vocabulary.h"

namespace unitpack::mcp {

namespace {

using nlohmann::json;

// --- Arguments ---------------------------------------------------------------

std::string text(const json& args, const char* name, const std::string& otherwise = {}) {
  // A missing argument and a null one both give the fallback. Another type is refused, not
  // converted, so that the client learns of its mistake.
  auto it = args.find(name);
  if (it == args.end() || it->is_null()) return otherwise;
  if (!it->is_string()) throw ToolError{std::string(name) + " takes a string"};
  return it->get<std::string>();
}

// An empty string is refused just like a missing argument, so callers can rely on a non-empty
// result.
std::string required(const json& args, const char* name) {
  std::string s = text(args, name);
  if (s.empty()) throw ToolError{std::string("give ") + name};
  return s;
}

long long number(const json& args, const char* name, long long otherwise) {
  auto it = args.find(name);
  if (it == args.end() || it->is_null()) return otherwise;
  // The JSON library keeps 3 and 3.0 apart: 3.0 is a floating-point number and is refused.
  if (!it->is_number_integer()) throw ToolError{std::string(name) + " takes a whole number"};
  return it->get<long long>();
}

// A missing flag reads as false, which is what makes rename a dry run unless apply is given.
bool flag(const json& args, const char* name) {
  auto it = args.find(name);
  if (it == args.end() || it->is_null()) return false;
  if (!it->is_boolean()) throw ToolError{std::string(name) + " takes true or false"};
  return it->get<bool>();
}

// --- Places --------------------------------------------------------------------

// A stretch of a file as the tools give it: 1-based, columns in characters, with its line's text.
json placeJson(Context& ctx, const model::Mod& mod, const fs::path& path, model::Span span) {
  // Starts as a complete answer with column 1 and no text, so that a file the mod does not hold,
  // or a line outside it, still gives the fields kPlaceSchema requires.
  json j = {{"file", ctx.shown(path)},   {"line", span.line + 1}, {"column", 1},
            {"end_line", span.line + 1}, {"end_column", 1},       {"text", ""}};
  const model::ModFile* f = mod.file(path);
  if (!f || span.line < 0 || span.line >= f->source.lineCount()) return j;
  std::string_view line = f->source.line(span.line);
  // The span counts bytes from 0: in "核心: 1" the colon begins at byte 6 in UTF-8, which is two
  // code points in, so column is 3. end_column is the column just after the last character of the
  // span.
  j["column"] = model::codePoints(line, span.begin) + 1;
  j["end_column"] = model::codePoints(line, span.end) + 1;
  // A whole file (a copyFrom target) is no line of it.
  if (span != model::Span{0, 0, 0}) j["text"] = std::string(model::trim(line));
  return j;
}

// The shape placeJson gives; the two have to change together. makeTools copies it and adds fields
// for references and edits. It is parsed when the program starts, so malformed JSON in the literal
// would fail there, before a request is read.
const json kPlaceSchema = json::parse(R"js({
  "type": "object",
  "properties": {
    "file": {"type": "string", "description": "relative to the mod folder"},
    "line": {"type": "integer", "minimum": 1},
    "column": {"type": "integer", "minimum": 1, "description": "in characters"},
    "end_line": {"type": "integer"},
    "end_column": {"type": "integer"},
    "text": {"type": "string", "description": "the line, blanks trimmed"}
  },
  "required": ["file", "line", "column", "end_line", "end_column", "text"]
})js");

// Where a navigation tool was pointed: FILE at LINE:COLUMN, or a unit's or section's name.
struct Target {
  // Points into the mod that ctx holds, so a Target lasts until the next ctx.mod().
  const model::ModFile* file = nullptr;
  Position at;
  std::string where;  // for messages
};

// Added by withTarget to the input schemas of definition, references and rename. Nothing here is
// marked required, since either a place or a name will do; targetOf checks that one of the two was
// given.
const json kTargetProperties = json::parse(R"js({
  "file": {"type": "string", "description": "a unit or template file, relative to the mod folder"},
  "line": {"type": "integer", "minimum": 1, "description": "1-based"},
  "column": {"type": "integer", "minimum": 1, "description": "1-based, in characters; the cursor stands before it"},
  "name": {"type": "string", "description": "instead of a place: a unit's [core] name or a section's name (turret_main)"}
})js");

// A name wins over a place when both are given. `mod` has to be the one ctx holds: the place
// branch looks its file up through ctx.file, and callers use the result together with `mod`.
Target targetOf(Context& ctx, model::Mod& mod, const json& args) {
  std::string name = text(args, "name");
  if (!name.empty()) {
    // SIZE_MAX asks for the symbols without a cap, and the test below keeps exact names alone. The
    // first match decides the target, so with two sections of the same name the later one is
    // reached by its place.
    for (const auto& s : model::modSymbols(mod, name, SIZE_MAX)) {
      if (s.name != name) continue;
      return Target{s.file, {s.span.line, s.span.begin}, name};
    }
    throw ToolError{name + ": no unit or section of the mod has this name"};
  }
  std::string file = text(args, "file");
  if (file.empty()) throw ToolError{"give file, line and column, or name"};
  // A line or column left out becomes 0, which positionIn refuses with its message that they are
  // numbers from 1.
  long long line = number(args, "line", 0), column = number(args, "column", 0);
  const model::ModFile& f = ctx.file(file);
  std::string where = file + ":" + std::to_string(line) + ":" + std::to_string(column);
  return {&f, positionIn(f, static_cast<int>(line), static_cast<int>(column), where), where};
}

// --- check ---------------------------------------------------------------------

json checkTool(Context& ctx, const json& args) {
  // The arguments are judged before ctx.mod(), so a bad request is refused without scanning the
  // folder.
  std::vector<std::string> paths;
  if (auto it = args.find("paths"); it != args.end() && !it->is_null()) {
    if (!it->is_array()) throw ToolError{"paths takes a list of paths"};
    for (const auto& p : *it) {
      if (!p.is_string()) throw ToolError{"paths takes a list of paths"};
      paths.push_back(p.get<std::string>());
    }
  }
  // An empty list means the same as none given: the whole mod folder.
  if (paths.empty()) paths.push_back(".");
  std::string lowest = text(args, "severity", "note");
  auto floor = model::severityNamed(lowest);
  if (!floor) throw ToolError{"severity takes error, warning or note, not " + lowest};
  long long limit = number(args, "limit", 50);
  if (limit < 0) throw ToolError{"limit takes a whole number from 0"};
  std::string lang = text(args, "lang", "en");
  if (lang != "en" && lang != "zh") throw ToolError{"lang takes en or zh, not " + lang};

  model::Mod& mod = ctx.mod();
  // A set ordered by path: a file reached through two listed folders that overlap is checked and
  // counted once.
  std::set<const model::ModFile*, model::ByPath> chosen;
  for (const auto& p : paths) {
    fs::path abs = p == "." ? ctx.root() : ctx.confined(p);
    std::error_code ec;
    if (!fs::exists(abs, ec)) throw ToolError{p + ": no such file or folder in the mod folder"};
    bool folder = fs::is_directory(abs, ec);
    size_t before = chosen.size();
    for (const auto* f : mod.files()) {
      // For a folder, a file belongs when the way to it does not start by climbing: from units,
      // units/tank.ini is tank.ini and is taken, while maps/a.ini is ../maps/a.ini and is not. For
      // a file, the paths have to be equal.
      fs::path rel = f->path().lexically_relative(abs);
      if (folder ? (!rel.empty() && *rel.begin() != "..") : f->path() == abs) chosen.insert(f);
    }
    if (!folder && chosen.size() == before) throw ToolError{p + ": not a unit (.ini) or template (.template) file"};
  }
  // A copy, because readFolders adds the mod's own settings to it. Written into the server's
  // options, they would carry over to later calls, after the file they came from had been edited.
  model::CheckSettings settings = ctx.options().checks;
  std::vector<std::string> problems;
  settings.readFolders(mod, problems);
  std::vector<std::pair<const model::Mod*, const model::ModFile*>> files;
  for (const auto* f : chosen) files.emplace_back(&mod, f);
  std::vector<model::Finding> found = model::checkFiles(files, settings);

  std::map<std::string, std::pair<std::string, size_t>> byCode;  // code → severity, count
  json lines = json::array();
  size_t total = 0;
  for (const auto& f : found) {
    // Graver severities have the smaller numbers: with severity "warning", errors and warnings
    // pass and notes are skipped, from the totals as well as from the lines.
    if (static_cast<int>(f.severity) > static_cast<int>(*floor)) continue;
    // Counting comes before the test on limit, so total and the summary cover findings whose lines
    // are left out. With 120 findings and a limit of 50, total is 120, shown is 50 and truncated
    // is true; a limit of 0 gives the summary alone.
    ++total;
    auto& entry = byCode[std::string(model::codeId(f.code))];
    entry.first = model::severityName(f.severity);
    ++entry.second;
    if (static_cast<long long>(lines.size()) < limit) {
      model::Place p = model::placeOf(f);
      lines.push_back(ctx.shown(f.file->path()) + ":" + std::to_string(p.line) + ":" + std::to_string(p.column) + ": " +
                      model::severityName(f.severity) + ": " + (lang == "en" ? f.en : f.zh) + " [" +
                      std::string(model::codeId(f.code)) + "]");
    }
  }
  std::vector<std::pair<std::string, std::pair<std::string, size_t>>> codes(byCode.begin(), byCode.end());
  // The map hands the codes over in alphabetical order, and the stable sort keeps that order among
  // codes with equal counts, so the same findings give the same summary.
  std::stable_sort(codes.begin(), codes.end(),
                   [](const auto& a, const auto& b) { return a.second.second > b.second.second; });
  json summary = json::array();
  for (const auto& [code, e] : codes) summary.push_back({{"code", code}, {"severity", e.first}, {"count", e.second}});
  return {{"files", files.size()},        {"total", total},
          {"shown", lines.size()},        {"truncated", lines.size() < total},
          {"summary", summary},           {"findings", lines},
          {"settings_problems", problems}};
}

// --- lookup_keys -------------------------------------------------------------------

json factsJson(const package::KeyFacts& f) {
  // A fact that is not known is left out instead of being given as empty, so a client can tell the
  // two apart. status and lines_zh are set in either case.
  json j = json::object();
  if (f.type != package::ValueType::Unknown) j["type"] = std::string(package::valueTypeName(f.type));
  if (!f.defaultValue.empty()) j["default"] = std::string(f.defaultValue);
  if (!f.defaultFrom.empty()) j["default_from"] = std::string(f.defaultFrom);
  if (!f.unit.empty()) j["unit"] = std::string(f.unit);
  if (!f.accepted.empty()) {
    j["accepted"] = json::array();
    for (auto a : f.accepted) j["accepted"].push_back(std::string(a));
  }
  // The test is whether a bound exists, not its value, so a minimum of 0 is still reported.
  if (f.min) j["min"] = *f.min;
  if (f.max) j["max"] = *f.max;
  if (!f.since.empty()) j["since"] = std::string(f.since);
  j["status"] = f.status == package::KeyStatus::Read ? "read" : f.status == package::KeyStatus::Old ? "old" : "unused";
  if (!f.replacedBy.empty()) j["replaced_by"] = std::string(f.replacedBy);
  if (!f.related.empty()) {
    j["related"] = json::array();
    for (auto r : f.related) j["related"].push_back(std::string(r));
  }
  // The same facts as finished lines of label and value, joined by a full-width colon, for showing
  // to a reader; the fields above are for programs.
  json lines = json::array();
  for (const auto& l : package::factLines(f)) lines.push_back(l.label + "：" + l.value);
  j["lines_zh"] = lines;
  return j;
}

// Looks up a single key. An unknown section type or key is an answer with found false and a reason
// in why, not a ToolError, so one miss in a batch does not lose the other results.
json lookupOne(Context& ctx, const std::string& section, const std::string& key) {
  const engine::Engine& engine = ctx.engine();
  json j = {{"section", section}, {"key", key}, {"found", false}};
  auto node = engine.nodeOfSectionType(section);
  if (!node) {
    // node is set to null and not left out, because the output schema requires it. A null node
    // says that the section was not recognised; a named node with found false says that the key
    // was not.
    j["node"] = nullptr;
    j["why"] = "no section type " + section + " (core, turret_main, projectile_NAME, 核心, 炮塔_NAME…)";
    return j;
  }
  j["node"] = *node;
  // The section accepts the key in either language; from here on the look-ups of the key, its
  // values and its details go by the English form.
  std::string english = engine.englishKey(key);
  j["english_key"] = english;
  package::KeyMatch match = package::findWrittenKey(*node, english);
  if (!match) {
    j["why"] = "the game reads no key " + key + " in a " + *node + " section";
    return j;
  }
  j["found"] = true;
  // A match has either a row, which brings a hint and an edit type, or a key of the game without a
  // row, for which the title is given and those two fields are absent.
  if (match.row) {
    j["title_zh"] = std::string(match.row->title);
    j["hint_zh"] = std::string(match.row->hint);
    j["edit_type"] = std::string(match.row->edit);
  } else {
    j["title_zh"] = std::string(match.gameKey->title);
  }
  j["facts"] = factsJson(*match.facts());
  json values = json::array();
  for (const auto* item : engine.valuesOf(english)) {
    // A value tied to another section type is left out; one tied to none is offered in whichever
    // section the key stands.
    if (item->valueOf && *item->valueOf != *node) continue;
    if (!item->text || item->text->empty()) continue;  // a type hint, not a value
    values.push_back({{"value", *item->text}, {"title_zh", item->title.value_or("")}});
  }
  j["values"] = values;
  if (auto d = engine.details(*node, english)) j["details_zh"] = *d->lines;
  return j;
}

// The result is one flat list in the order of the queries and, within a query, of its keys: {core,
// [a, b]} and {turret_main, [c]} give three results. A query of the wrong shape fails the whole
// call, unlike a key that is not found. An empty keys list adds nothing.
json lookupKeysTool(Context& ctx, const json& args) {
  auto it = args.find("queries");
  if (it == args.end() || !it->is_array() || it->empty()) {
    throw ToolError{"give queries: a list of {section, keys}"};
  }
  json results = json::array();
  for (const auto& q : *it) {
    if (!q.is_object()) throw ToolError{"each query is {section, keys}"};
    std::string section = required(q, "section");
    auto keys = q.find("keys");
    if (keys == q.end() || !keys->is_array()) throw ToolError{"each query gives keys: a list of keys"};
    for (const auto& k : *keys) {
      if (!k.is_string()) throw ToolError{"keys takes a list of strings"};
      results.push_back(lookupOne(ctx, section, k.get<std::string>()));
    }
  }
  return {{"results", results}};
}

// --- merged_unit, definition, references, rename -------------------------------------

json mergedUnitTool(Context& ctx, const json& args) {
  // mod() has to come before file(): file() looks in the mod that is loaded, and a later mod()
  // would destroy the one `f` belongs to.
  model::Mod& mod = ctx.mod();
  const model::ModFile& f = ctx.file(required(args, "file"));
  json j = model::mergedJson(mod, model::merge(mod, f));
  // The client works with paths relative to the mod folder, and the tool's output schema has no
  // root field.
  j.erase("root");
  return j;
}

// By place, follows the name under the cursor to what it refers to; by name, lists the
// declarations themselves. targetOf runs in both cases, so an unknown name ends as a ToolError and
// not as an empty list.
json definitionTool(Context& ctx, const json& args) {
  model::Mod& mod = ctx.mod();
  Target t = targetOf(ctx, mod, args);
  json list = json::array();
  if (!text(args, "name").empty()) {
    // By name: where the unit or section is declared.
    for (const auto& s : model::modSymbols(mod, t.where, SIZE_MAX)) {
      // Unlike targetOf, which stops at the first match, this gives each declaration with the
      // name, so duplicates in several files show up. In this branch t.where is the name that was
      // asked for.
      if (s.name == t.where) list.push_back(placeJson(ctx, mod, s.file->path(), s.span));
    }
  } else {
    for (const auto& l : model::definitionsAt(mod, *t.file, t.at.line, t.at.byte)) {
      list.push_back(placeJson(ctx, mod, l.path, l.span));
    }
  }
  return {{"definitions", list}};
}

// Finds the symbol at the target, then its occurrences in the mod. A place with no symbol is not a
// failure: symbol is null and the list is empty, which the output schema allows.
json referencesTool(Context& ctx, const json& args) {
  model::Mod& mod = ctx.mod();
  Target t = targetOf(ctx, mod, args);
  auto sym = model::symbolAt(mod, *t.file, t.at.line, t.at.byte);
  json list = json::array();
  if (sym) {
    for (const auto& o : model::occurrencesOf(mod, *t.file, *sym)) {
      json p = placeJson(ctx, mod, o.file->path(), o.span);
      p["declaration"] = o.declaration;
      list.push_back(std::move(p));
    }
  }
  return {{"symbol", sym ? json{{"kind", model::symbolKindName(sym->kind)}, {"name", sym->name}} : json(nullptr)},
          {"references", list}};
}

// Decides whether spans taken from the scanned text still fit the text on disk. An edit is a line
// and a range of bytes in it, so one line added or altered by another program could send it to the
// wrong spot; the first difference settles it.
bool sameLines(const model::SourceFile& a, const model::SourceFile& b) {
  if (a.lineCount() != b.lineCount()) return false;
  for (int i = 0; i < a.lineCount(); ++i) {
    if (a.line(i) != b.line(i)) return false;
  }
  return true;
}

// Writes every file of a rename all or nothing (host::writeUserFiles), each
// new text made from the file as it is on disk now and written only while the
// file is still that; throws ToolError saying what was written (nothing, or
// what a failed rollback left). The files written, in order.
std::vector<fs::path> writeRenamed(Context& ctx, const model::Mod& mod, const model::Rename& r) {
  // New texts for the whole rename are prepared in memory before a file is written, so a throw
  // inside the loop leaves the disk as it was.
  std::vector<host::FileWrite> writes;
  for (const auto& [path, list] : r.edits) {
    host::ReadResult read = host::readUserFile(path, {host::kMaxUserFileBytes, true, "unit file"});
    const model::ModFile* f = mod.file(path);
    // Four cases end in the same refusal: the file cannot be read, the mod does not hold it, its
    // lines differ from the scan, or the edits cannot be applied. The order matters, as the
    // comparison needs both the bytes read and a non-null f.
    auto made = read.ok() && f && sameLines(model::parseSource(read.bytes), f->source)
                    ? model::applyEdits(read.bytes, list)
                    : std::nullopt;
    if (!made) throw ToolError{ctx.shown(path) + ": changed while renaming; nothing was written"};
    host::WriteOptions o;
    // sameLines covers the time from the scan to this read; the stamp covers the time from this
    // read to the write. Without it, a change made while the other files are being prepared would
    // be overwritten.
    o.unchangedSince = read.stamp;
    writes.push_back({path, std::move(*made), o});
  }
  host::FilesResult result = host::writeUserFiles(writes);
  if (result.ok()) return result.written;
  // The message names the file as written to; the client knows it by its path in the mod.
  std::string message = result.message;
  for (const auto& w : writes) {
    // Turns "/m/units/a.ini: reason" into "units/a.ini: reason" when the mod folder is /m. The
    // colon belongs to the test so that a.ini does not match a message about a.ini.bak.
    if (message.starts_with(w.path.string() + ":"))
      message = ctx.shown(w.path) + message.substr(w.path.string().size());
  }
  // A rollback that failed leaves some files with their new text; the client has to be told which,
  // because the mod is then partly renamed.
  if (!result.notRestored.empty()) {
    message += "; written, and left so:";
    for (const auto& n : result.notRestored) message += " " + n + ";";
  }
  throw ToolError{message};
}

// Works out the edits the same way for a dry run and a real one, so what a dry run shows is what
// apply would write if the files stay the same. The result has the same fields in both cases; in a
// dry run applied is false and written is empty.
json renameTool(Context& ctx, const json& args) {
  model::Mod& mod = ctx.mod();
  Target t = targetOf(ctx, mod, args);
  std::string newName = required(args, "new_name");
  bool apply = flag(args, "apply");
  model::Rename r = model::renameAt(mod, *t.file, t.at.line, t.at.byte, newName);
  // A refused name is reported in both languages before an edit is listed or a file touched.
  if (r.problem) throw ToolError{t.where + ": " + r.problem.en + " / " + r.problem.zh};
  json edits = json::array();
  for (const auto& [path, list] : r.edits) {
    const model::ModFile* f = mod.file(path);
    for (const auto& e : list) {
      json p = placeJson(ctx, mod, path, e.span);
      // The old text is cut from the scanned line by bytes: a span from 9 to 12 takes three bytes
      // starting at byte 9. The columns that placeJson put beside it count characters and may
      // differ.
      std::string_view line = f->source.line(e.span.line);
      p["old"] =
          std::string(line.substr(static_cast<size_t>(e.span.begin), static_cast<size_t>(e.span.end - e.span.begin)));
      p["new"] = e.text;
      edits.push_back(std::move(p));
    }
  }
  json written = json::array();
  if (apply) {
    // Writing changes the files but not the mod in memory, which keeps the old names until the
    // next ctx.mod() scans again.
    for (const auto& path : writeRenamed(ctx, mod, r)) written.push_back(ctx.shown(path));
  }
  return {{"symbol", {{"kind", model::symbolKindName(r.symbol.kind)}, {"name", r.symbol.name}}},
          {"new_name", r.newName},
          {"applied", apply},
          {"files", r.edits.size()},
          {"written", written},
          {"edits", edits}};
}

// --- complete, translate, explain_code, table ------------------------------------------

json completeTool(Context& ctx, const json& args) {
  std::string file = required(args, "file");
  std::string given = text(args, "text");
  std::string body;
  // Tests that text is present, not that it is non-empty: an editor's empty buffer is a valid text
  // and must not fall back to the file on disk.
  if (args.contains("text") && args["text"].is_string()) {
    body = given;
    // The path is checked though nothing is read from it. The file need not exist yet, so a new,
    // unsaved one can be completed.
    ctx.confined(file);
  } else {
    // Scans again first, since ctx.file would otherwise serve the text of an earlier call.
    ctx.mod();
    body = std::string(ctx.file(file).source.text());
  }
  long long line = number(args, "line", 0), column = number(args, "column", 0);
  long long limit = number(args, "limit", 100);
  const engine::Engine& engine = ctx.engine();
  engine::Document doc(body);
  // Has to come before the casts below: column 0 would become -1 and then, as a size_t, a huge
  // number.
  if (line < 1 || column < 1) throw ToolError{file + ": line and column are numbers from 1"};
  engine::CompletionResult result;
  try {
    result = engine.complete(doc, static_cast<int>(line - 1), static_cast<size_t>(column - 1), true);
  } catch (const std::out_of_range& e) {
    // A place past the end of the text is the client's mistake, so it is reported with its
    // position; left alone, the exception would be logged and answered as an internal error.
    throw ToolError{file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + e.what()};
  }
  json entries = json::array();
  for (const auto* item : result.items) {
    // Cuts the list, while total below still gives the full count, so a client can see that there
    // is more. A limit of 0 gives no entries.
    if (static_cast<long long>(entries.size()) >= limit) break;
    entries.push_back({{"title", item->title.value_or("")},
                       {"tip", item->tip.value_or("")},
                       {"text", item->text.value_or("")},
                       {"version", item->version.value_or("")}});
  }
  return {{"section", result.section ? json(result.section->text) : json(nullptr)},
          {"node", result.node ? json(*result.node) : json(nullptr)},
          {"total", result.items.size()},
          {"entries", entries}};
}

// Translates text given in the call or read from a file, and returns it without writing it back.
// The direction and the source are settled before ctx.translator(), so a bad argument is reported
// without opening the package.
json translateTool(Context& ctx, const json& args) {
  std::string to = text(args, "to", "zh");
  // The throw stands as the last arm of the choice, so an unknown direction stops here and d has
  // no fallback value.
  engine::Direction d = to == "zh"     ? engine::Direction::ToChinese
                        : to == "en"   ? engine::Direction::ToEnglish
                        : to == "auto" ? engine::Direction::Auto
                                       : throw ToolError{"to takes zh, en or auto, not " + to};
  std::string body;
  bool fromFile = false;
  // Text wins over file when both are given, and an empty string counts as given. When text is
  // missing or null, a file is needed.
  if (auto it = args.find("text"); it != args.end() && it->is_string()) {
    body = it->get<std::string>();
  } else {
    std::string file = text(args, "file");
    if (file.empty()) throw ToolError{"give text or file"};
    fs::path p = ctx.confined(file);
    // Reads straight from the disk and not through the mod, so no scan is needed and the file does
    // not have to be one the mod lists. confined has already kept the path inside the folder.
    host::ReadResult read = host::readUserFile(p, {host::kMaxUserFileBytes, true, "unit file"});
    if (!read.ok()) throw ToolError{read.message};
    body = std::move(read.bytes);
    fromFile = true;
  }
  return {{"to", to}, {"from_file", fromFile}, {"text", ctx.translator().text(body, d)}};
}

// Works from the table of codes alone and needs neither the mod nor the package. An unknown code
// is answered with the list of valid ones, so the client can correct itself in one step.
json explainCodeTool(Context&, const json& args) {
  std::string code = required(args, "code");
  auto found = model::codeNamed(code);
  if (!found) throw ToolError{"no check code " + code + "; the codes are " + model::codeList()};
  const model::CodeInfo& info = model::info(*found);
  // Gives more fields than the output schema names, such as the example and the fix; a JSON Schema
  // object allows further properties unless it forbids them.
  return {{"code", std::string(info.id)},      {"severity", model::severityName(info.severity)},
          {"certain_fix", info.certainFix},    {"en", std::string(info.en)},
          {"zh", std::string(info.zh)},        {"why_en", std::string(info.whyEn)},
          {"why_zh", std::string(info.whyZh)}, {"example", std::string(info.example)},
          {"fixed", std::string(info.fixed)},  {"fix_en", std::string(info.fixEn)},
          {"fix_zh", std::string(info.fixZh)}, {"help_uri", std::string(model::helpUri(*found))}};
}

// Takes no arguments and covers the whole mod, scanned afresh so that edits made between calls
// show in the numbers. root is dropped as in merged_unit.
json tableTool(Context& ctx, const json&) {
  model::Mod& mod = ctx.mod();
  json j = model::tableJson(mod, model::unitTable(mod));
  j.erase("root");
  return j;
}

// --- The list --------------------------------------------------------------------

json schema(const char* text) { return json::parse(text); }

// Works on its own copy of the schema and keeps the properties already there: rename's new_name
// and apply end up beside file, line, column and name. Its required list is left as it was.
json withTarget(json s) {
  for (auto& [k, v] : kTargetProperties.items()) s["properties"][k] = v;
  return s;
}

// Builds the entries in the order tools/list shows them: name, title, description, input schema,
// output schema, whether the tool is read-only, and the function. The server passes arguments on
// without checking them against the schema, so a tool checks its own; a field added to a function
// has to be added to its schema here as well.
std::vector<Tool> makeTools() {
  json place = kPlaceSchema;
  json placeList = {{"type", "array"}, {"items", place}};
  // These are copies, so the extra fields do not leak into the plain place that definition uses.
  // They match what referencesTool (declaration) and renameTool (old, new) add to placeJson's
  // result.
  json reference = place;
  reference["properties"]["declaration"] = {{"type", "boolean"}};
  json edit = place;
  edit["properties"]["old"] = {{"type", "string"}};
  edit["properties"]["new"] = {{"type", "string"}};
  // Null is allowed because references answers with it when no symbol stands at the place.
  json symbol = schema(R"js({"type": ["object", "null"], "properties": {"kind": {"type": "string"},
                           "name": {"type": "string"}}})js");
  // An empty schema for value accepts any JSON type, null included, so the same cell serves
  // numbers and names.
  json cell = schema(R"js({"type": "object", "properties": {"value": {}, "why": {"type": "string"},
                         "from": {"type": "string"}}, "required": ["value"]})js");
  std::vector<Tool> out;
  // The defaults in these descriptions (the whole mod, note, 50, en) repeat the ones set in
  // checkTool and have to follow them.
  out.push_back(
      {"check", "Check the mod",
       "The checks of `unitpack check` over files and folders of the mod (default: all of it), each file judged as "
       "the game loads it. Gives a per-code summary first, then one compact line a finding "
       "(FILE:LINE:COL: SEVERITY: MESSAGE [CODE]), at most `limit` lines.",
       schema(R"js({"type": "object", "properties": {
         "paths": {"type": "array", "items": {"type": "string"}, "description": "files or folders relative to the mod folder (default: the whole mod)"},
         "severity": {"type": "string", "enum": ["error", "warning", "note"], "description": "the lowest severity shown (default note)"},
         "limit": {"type": "integer", "minimum": 0, "description": "at most this many finding lines (default 50); the summary counts them all"},
         "lang": {"type": "string", "enum": ["en", "zh"], "description": "the messages' language (default en)"}}})js"),
       schema(R"js({"type": "object", "properties": {
         "files": {"type": "integer"}, "total": {"type": "integer"}, "shown": {"type": "integer"},
         "truncated": {"type": "boolean"},
         "summary": {"type": "array", "items": {"type": "object", "properties": {"code": {"type": "string"},
           "severity": {"type": "string"}, "count": {"type": "integer"}}, "required": ["code", "severity", "count"]}},
         "findings": {"type": "array", "items": {"type": "string"}},
         "settings_problems": {"type": "array", "items": {"type": "string"}}},
         "required": ["files", "total", "shown", "truncated", "summary", "findings"]})js"),
       true, checkTool});
  // node is both required and nullable, as lookupOne sets it to null for an unknown section type.
  // facts and values are not required, because a key that was not found has neither.
  out.push_back(
      {"lookup_keys", "Look up keys",
       "Batched: for each section type (core, turret_main, projectile_NAME, or the Chinese 核心, 炮塔_NAME) and its "
       "keys (English or Chinese), the key's Chinese title and hint, the game's facts (type, default, unit, "
       "accepted values, version, related keys) and the values the editor offers.",
       schema(R"js({"type": "object", "properties": {
         "queries": {"type": "array", "minItems": 1, "items": {"type": "object", "properties": {
           "section": {"type": "string"}, "keys": {"type": "array", "items": {"type": "string"}}},
           "required": ["section", "keys"]}}}, "required": ["queries"]})js"),
       schema(R"js({"type": "object", "properties": {"results": {"type": "array", "items": {"type": "object",
         "properties": {"section": {"type": "string"}, "key": {"type": "string"}, "found": {"type": "boolean"},
           "node": {"type": ["string", "null"]}, "english_key": {"type": "string"}, "why": {"type": "string"},
           "title_zh": {"type": "string"}, "hint_zh": {"type": "string"}, "edit_type": {"type": "string"},
           "facts": {"type": "object"}, "details_zh": {"type": "array", "items": {"type": "string"}},
           "values": {"type": "array", "items": {"type": "object", "properties": {"value": {"type": "string"},
             "title_zh": {"type": "string"}}, "required": ["value"]}}},
         "required": ["section", "key", "found", "node"]}}}, "required": ["results"]})js"),
       true, lookupKeysTool});
  out.push_back({"merged_unit", "Merged unit",
                 "A unit file as the game loads it: all-units.template, the copyFrom files, @copyFromSection and "
                 "${…} resolved; every key with its final value and the file and line it comes from.",
                 schema(R"js({"type": "object", "properties": {"file": {"type": "string",
                   "description": "a unit or template file, relative to the mod folder"}}, "required": ["file"]})js"),
                 schema(R"js({"type": "object", "properties": {"file": {"type": "string"},
                   "layers": {"type": "array", "items": {"type": "string"}}, "inherits_from_game": {"type": "boolean"},
                   "sections": {"type": "array", "items": {"type": "object", "properties": {"name": {"type": "string"},
                     "file": {"type": "string"}, "line": {"type": "integer"}, "keys": {"type": "array", "items": {
                       "type": "object", "properties": {"key": {"type": "string"}, "value": {"type": "string"},
                       "file": {"type": "string"}, "line": {"type": "integer"}}, "required": ["key", "value", "file", "line"]}}},
                     "required": ["name", "keys"]}},
                   "problems": {"type": "array"}}, "required": ["file", "layers", "sections"]})js"),
                 true, mergedUnitTool});
  // The input schema lists no required field: place or name is a choice that targetOf enforces,
  // with a message the client can act on.
  out.push_back({"definition", "Go to definition",
                 "Where the name at FILE:LINE:COLUMN leads (a copyFrom file, a section such as projectile: 1 → "
                 "[projectile_1], a unit, a ${…} name, a unit memory), or where a unit or section NAME is declared.",
                 withTarget(schema(R"js({"type": "object", "properties": {}})js")),
                 json{{"type", "object"}, {"properties", {{"definitions", placeList}}}, {"required", {"definitions"}}},
                 true, definitionTool});
  out.push_back({"references", "Find references",
                 "Every place of the mod that declares or uses the name at FILE:LINE:COLUMN, or the unit or section "
                 "NAME.",
                 withTarget(schema(R"js({"type": "object", "properties": {}})js")),
                 json{{"type", "object"},
                      {"properties", {{"symbol", symbol}, {"references", {{"type", "array"}, {"items", reference}}}}},
                      {"required", {"symbol", "references"}}},
                 true, referencesTool});
  // The one entry that is not read-only. The flag reaches clients as readOnlyHint and holds even
  // for a dry run, since it describes the tool and not a single call.
  out.push_back(
      {"rename", "Rename",
       "The edits that give the section, unit or unit memory at FILE:LINE:COLUMN (or NAME) a new name in "
       "every file of the mod; a dry run unless apply is true. Applied, the files are written all or nothing: "
       "when one changed since it was read or cannot be written (read-only…), none is, and the error says "
       "why; `written` lists the files written. On a reference, new_name may take the reference's own form "
       "(huge on `projectile: big` for [projectile_huge]); the result's new_name is the name in full. A name "
       "the game or a reference cannot take, or one already taken, is refused.",
       withTarget(schema(R"js({"type": "object", "properties": {"new_name": {"type": "string"},
                   "apply": {"type": "boolean", "description": "write the files (default false: only show the edits)"}},
                   "required": ["new_name"]})js")),
       json{{"type", "object"},
            {"properties",
             {{"symbol", symbol},
              {"new_name", {{"type", "string"}}},
              {"applied", {{"type", "boolean"}}},
              {"written", {{"type", "array"}, {"items", {{"type", "string"}}}}},
              {"files", {{"type", "integer"}}},
              {"edits", {{"type", "array"}, {"items", edit}}}}},
            {"required", {"symbol", "new_name", "applied", "edits"}}},
       false, renameTool});
  // file is required even when text is given, because completeTool confines the path in both cases
  // and names it in its messages.
  out.push_back({"complete", "Complete",
                 "The completions at FILE:LINE:COLUMN (an explicit request: keys with their Chinese titles, values, "
                 "section headers), of the file on disk or of `text` given as its unsaved content.",
                 schema(R"js({"type": "object", "properties": {"file": {"type": "string"},
                   "line": {"type": "integer", "minimum": 1}, "column": {"type": "integer", "minimum": 1},
                   "text": {"type": "string", "description": "the file's unsaved text (default: as on disk)"},
                   "limit": {"type": "integer", "minimum": 0, "description": "at most this many entries (default 100)"}},
                   "required": ["file", "line", "column"]})js"),
                 schema(R"js({"type": "object", "properties": {"section": {"type": ["string", "null"]},
                   "node": {"type": ["string", "null"]}, "total": {"type": "integer"},
                   "entries": {"type": "array", "items": {"type": "object", "properties": {"title": {"type": "string"},
                     "tip": {"type": "string"}, "text": {"type": "string"}, "version": {"type": "string"}},
                     "required": ["title", "tip", "text"]}}}, "required": ["section", "node", "entries"]})js"),
                 true, completeTool});
  // Neither text nor file is marked required, since one of them is enough; translateTool refuses a
  // call that has neither.
  out.push_back(
      {"translate", "Translate",
       "Headers, keys and boolean values of a unit file's text into Chinese (zh), English (en) or the other "
       "way for each line (auto); everything else stays byte for byte. Give `text` or a `file` of the mod "
       "(which is only read).",
       schema(R"js({"type": "object", "properties": {"text": {"type": "string"}, "file": {"type": "string"},
                   "to": {"type": "string", "enum": ["zh", "en", "auto"], "description": "default zh"}}})js"),
       schema(R"js({"type": "object", "properties": {"to": {"type": "string"}, "from_file": {"type": "boolean"},
                   "text": {"type": "string"}}, "required": ["to", "text"]})js"),
       true, translateTool});
  out.push_back(
      {"explain_code", "Explain a check code",
       "What a check code (missing-key, unknown-unit…) finds and its default severity, in English and Chinese.",
       schema(R"js({"type": "object", "properties": {"code": {"type": "string"}}, "required": ["code"]})js"),
       schema(R"js({"type": "object", "properties": {"code": {"type": "string"}, "severity": {"type": "string"},
                   "en": {"type": "string"}, "zh": {"type": "string"}}, "required": ["code", "severity", "en", "zh"]})js"),
       true, explainCodeTool});
  // One row of the stat sheet. Stats are cells, which leave room for a reason beside a value;
  // file, price, fire, builds and built_by are plain text, objects or lists.
  json unit = {{"type", "object"},
               {"properties",
                {{"file", {{"type", "string"}}},
                 {"name", cell},
                 {"display_name", cell},
                 {"tech_level", cell},
                 {"build_seconds", cell},
                 {"max_hp", cell},
                 {"armour", cell},
                 {"speed", cell},
                 {"range", cell},
                 {"dps", cell},
                 {"price", {{"type", "object"}}},
                 {"fire", {{"type", "array"}}},
                 {"builds", {{"type", "array"}, {"items", {{"type", "string"}}}}},
                 {"built_by", {{"type", "array"}, {"items", {{"type", "string"}}}}}}},
               {"required", {"file", "name", "price", "dps", "builds", "built_by"}}};
  out.push_back({"table", "Stat sheet",
                 "One row per unit the game loads, from its merged unit: name, displayed name, file, tech level, "
                 "price per resource, build time in seconds, maxHp, armour, speed, range, damage per second (with each "
                 "turret's part), what it builds and what builds it. Each cell is {value, why, from}: why says why a "
                 "value cannot be worked out, from where it is written.",
                 schema(R"js({"type": "object", "properties": {}})js"),
                 json{{"type", "object"},
                      {"properties",
                       {{"resources", {{"type", "array"}, {"items", {{"type", "string"}}}}},
                        {"columns", {{"type", "array"}}},
                        {"units", {{"type", "array"}, {"items", unit}}}}},
                      {"required", {"resources", "units"}}},
                 true, tableTool});
  return out;
}

}  // namespace

// Built at the first call and kept for the life of the process, so the schemas are put together
// once and the pointers findTool gives out stay good.
const std::vector<Tool>& tools() {
  static const std::vector<Tool> all = makeTools();
  return all;
}

// Names have to match exactly. Null means there is no such tool, which the server turns into a
// JSON-RPC error instead of a tool failure.
const Tool* findTool(const std::string& name) {
  for (const auto& t : tools()) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

}  // namespace unitpack::mcp
