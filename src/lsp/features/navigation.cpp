// Navigation over the mod model: go to definition, references, rename,
// document links and workspace symbols.
//
// What stands under the cursor is read from the model's copy of the file: a
// reference the file makes (a copyFrom file, a section, a unit, a path, a
// ${…} name), a section header or the unit's own name. Sections are resolved
// in the merged unit, so a reference finds the section that a copied file
// gives; the files a symbol can be used in are the file that gives it and
// every file that reads that one.
#include <algorithm>
#include <map>
#include <set>

#include "lsp/features/features.h"
#include "lsp/features/mod_positions.h"
#include "lsp/server/workspace.h"
#include "model/merge.h"

namespace unitpack::lsp::features {

namespace {

using model::ModFile;
using model::Reference;
using model::RefKind;

// The cast to unsigned char is needed because tolower is undefined for negative values, which the
// bytes of non-ASCII text can be where char is signed.
std::string lowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// substr cuts p.size() down to what s has, so a text shorter than the prefix compares unequal
// instead of reading past its end.
bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The sections a reference may name, most likely first.
std::vector<std::string> sectionNamesOf(const Reference& r) {
  switch (r.kind) {
    // Target "1" gives action_1 first and hiddenAction_1 second; callers that resolve the name
    // take the first that the merged unit has.
    case RefKind::Action: return {"action_" + r.target, "hiddenAction_" + r.target};
    case RefKind::Leg:
      // The four characters of "leg_" are swapped for "arm_": "leg_2" gives leg_2, then arm_2. A
      // target without that prefix is taken as it stands.
      if (startsWith(r.target, "leg_")) return {r.target, "arm_" + r.target.substr(4)};
      return {r.target};
    case RefKind::Section:
    case RefKind::Turret:
    case RefKind::Projectile:
    case RefKind::Effect:
    case RefKind::Animation: return {r.target};
    // The other kinds name no section. The empty list makes them match nothing in sectionOrigin
    // and occurrencesOf.
    default: return {};
  }
}

const model::Section* sectionWithHeader(const ModFile& f, int line) {
  for (const auto& s : f.source.sections) {
    if (s.headerLine == line) return &s;
  }
  return nullptr;
}

const model::KeyLine* keyOf(const model::Section& s, std::string_view key) {
  for (const auto& k : s.keys) {
    if (k.key == key) return &k;
  }
  return nullptr;
}

// Where a file's unit names itself: the value of [core] name.
std::optional<model::Span> unitNameSpan(const ModFile& f) {
  const model::Section* core = f.source.find("core");
  if (!core) return std::nullopt;
  const model::KeyLine* name = keyOf(*core, "name");
  // An empty value leaves no text to point at or to rename, so it counts as no name.
  if (!name || name->value.empty()) return std::nullopt;
  return name->valueSpan;
}

// The section a merged unit takes a name from: the header that introduced it.
std::optional<ModLocation> sectionOrigin(const model::MergedUnit& merged, const std::vector<std::string>& names) {
  // The order of names decides: a later name is tried when an earlier one is absent from the
  // merged unit, has no origin file, or has no header on the recorded line.
  for (const auto& name : names) {
    const model::MergedSection* s = merged.find(name);
    if (!s || !s->origin.file) continue;
    if (const model::Section* header = sectionWithHeader(*s->origin.file, s->origin.line)) {
      return ModLocation{s->origin.file->path, header->nameSpan};
    }
  }
  return std::nullopt;
}

// A ${NAME} is an @define of its section or an @global (or @memory) of any;
// ${section.key} is that key of the merged unit.
std::optional<ModLocation> defineOrigin(const model::MergedUnit& merged, const Reference& r) {
  // A merged key can lack a file or a source line; such a key gives no place, and the search ends
  // there without trying another key.
  auto at = [](const model::MergedKey& k) -> std::optional<ModLocation> {
    if (!k.origin.file || !k.line) return std::nullopt;
    return ModLocation{k.origin.file->path, k.line->keySpan};
  };
  // The first dot splits the name, so "a.b.c" is key "b.c" of section "a".
  if (size_t dot = r.target.find('.'); dot != std::string::npos) {
    std::string section = r.target.substr(0, dot), key = r.target.substr(dot + 1);
    // "memory" before the dot is not looked up as a section at first: ${memory.x} finds the key
    // "@memory x" in whichever merged section has it first. Failing that, it is read as key x of a
    // section called memory.
    if (section == "memory") {
      for (const auto& s : merged.sections) {
        if (const auto* k = s.find("@memory " + key)) return at(*k);
      }
    }
    if (const auto* k = merged.find(section, key)) return at(*k);
    return std::nullopt;
  }
  // The reference's own section goes first so that its names win over the same names elsewhere. It
  // comes up again in the full list, which does no harm: a match would already have returned. The
  // pointers reach into merged, which must outlive this list.
  std::vector<const model::MergedSection*> order;
  if (const auto* own = merged.find(r.section)) order.push_back(own);
  for (const auto& s : merged.sections) order.push_back(&s);
  for (const auto* s : order) {
    // The forms are the inner loop, so a nearer section beats a better form: an @memory in the
    // reference's own section is taken before an @define in another.
    for (const char* form : {"@define ", "@global ", "@memory "}) {
      if (const auto* k = s->find(form + r.target)) return at(*k);
    }
  }
  return std::nullopt;
}

std::optional<fs::path> resolvedPath(const model::Mod& mod, const ModFile& f, const Reference& r) {
  // The path is resolved from the text as written, relative to the file that makes the reference.
  // Passing an error_code makes exists report a failure as false instead of throwing, so an
  // unreadable path counts as missing.
  auto path = mod.resolvePath(f, model::splitPath(r.text));
  std::error_code ec;
  if (!path || !fs::exists(*path, ec)) return std::nullopt;
  return path;
}

// Files are given as span 0:0-0, their very start, while units, sections and defines point at the
// name itself. An empty result means that nothing was found, and callers turn it into null or skip
// it.
std::vector<ModLocation> definitionsOf(const model::Mod& mod, const ModFile& f, const Reference& r) {
  std::vector<ModLocation> out;
  switch (r.kind) {
    case RefKind::File:
      for (const auto& source : model::copySources(mod, f)) {
        // copySources works on the whole file, so the span picks out the source that belongs to
        // this reference. A source that did not resolve has no path and gives nothing.
        if (source.ref->span == r.span && source.path) {
          std::error_code ec;
          if (fs::exists(*source.path, ec)) out.push_back({*source.path, {0, 0, 0}});
        }
      }
      break;
    case RefKind::Image:
    case RefKind::Sound:
      if (auto path = resolvedPath(mod, f, r)) out.push_back({*path, {0, 0, 0}});
      break;
    case RefKind::Unit:
      // Unit names are compared without case, and the loop goes on after a match: two files whose
      // units share a name are both given.
      for (const ModFile* unit : mod.files()) {
        if (unit->unitName.empty() || lowerCase(unit->unitName) != lowerCase(r.target)) continue;
        if (auto span = unitNameSpan(*unit)) out.push_back({unit->path, *span});
      }
      break;
    case RefKind::Define:
      if (auto at = defineOrigin(model::merge(mod, f), r)) out.push_back(*at);
      break;
    default:
      // The remaining kinds name sections. They are looked up in the merged unit, so the place
      // found may lie in a copied file and not in f.
      if (auto at = sectionOrigin(model::merge(mod, f), sectionNamesOf(r))) out.push_back(*at);
      break;
  }
  return out;
}

// --- symbols and where they are used

struct Symbol {
  enum class Kind { Section, Unit, File, Define } kind;
  std::string name;  // the section's or unit's name, the ${…} name
  fs::path file;     // Section, Define: the file asked about; File: the file used
};

// The pointers are borrowed, so an occurrence must not outlive the model it was read from. ref is
// kept because renameEdit needs the text the reference was written with.
struct Occurrence {
  const ModFile* file;
  model::Span span;
  bool declaration = false;
  const Reference* ref = nullptr;  // nullptr for a header or a unit's own name
};

// Tries the narrowest meaning first: a reference under the cursor, then a section header, then the
// unit's own name. What is left stands for the file itself, so asking for references on a blank
// line lists the files that copy this one.
std::optional<Symbol> symbolAt(const model::Mod& mod, const ModFile& f, int line, int byte) {
  if (const Reference* r = referenceAt(f, line, byte)) {
    switch (r->kind) {
      case RefKind::Unit: return Symbol{Symbol::Kind::Unit, r->target, f.path};
      case RefKind::Define: return Symbol{Symbol::Kind::Define, r->target, f.path};
      case RefKind::File:
        for (const auto& s : model::copySources(mod, f)) {
          if (s.ref->span == r->span && s.path) return Symbol{Symbol::Kind::File, s.path->string(), *s.path};
        }
        return std::nullopt;
      case RefKind::Image:
      case RefKind::Sound: return std::nullopt;
      default: {
        auto names = sectionNamesOf(*r);
        model::MergedUnit merged = model::merge(mod, f);
        // The first candidate that exists in the merged unit becomes the symbol: for target "1"
        // with just hiddenAction_1 present, that is hiddenAction_1.
        for (const auto& n : names) {
          if (merged.find(n)) return Symbol{Symbol::Kind::Section, n, f.path};
        }
        // An unresolved name still becomes a symbol, so its other uses can be listed. front()
        // needs a non-empty list: a new RefKind that gets to this default also needs a case in
        // sectionNamesOf.
        return Symbol{Symbol::Kind::Section, names.front(), f.path};
      }
    }
  }
  // The column is not looked at: the whole header line stands for its section. prepareRename
  // narrows this to the name.
  if (const model::Section* s = sectionWithHeader(f, line)) return Symbol{Symbol::Kind::Section, s->name, f.path};
  // Both ends count, so a cursor right behind the last character is still on the name.
  if (auto span = unitNameSpan(f); span && span->line == line && span->begin <= byte && byte <= span->end) {
    return Symbol{Symbol::Kind::Unit, f.unitName, f.path};
  }
  return Symbol{Symbol::Kind::File, f.path.string(), f.path};
}

// The file asked about, the file that gives the section, and every file that reads either.
std::vector<const ModFile*> scopeOf(const model::Mod& mod, const ModFile& f, const std::string& section) {
  // A set, because a file can be both a layer and a dependant, and listing it twice would double
  // its occurrences. It is ordered by pointer, so the order of files in the result means nothing.
  std::set<const ModFile*> scope = {&f};
  std::vector<const ModFile*> bases = {&f};
  model::MergedUnit merged = model::merge(mod, f);
  // The section may come from a file that f copies. Taking that file as a second base brings in
  // its other dependants, which use the same section without reading f.
  if (const auto* s = merged.find(section); s && s->origin.file) bases.push_back(s->origin.file);
  for (const ModFile* layer : merged.layers) scope.insert(layer);
  for (const ModFile* base : bases) {
    for (const ModFile* d : mod.dependants(base->path)) scope.insert(d);
  }
  return {scope.begin(), scope.end()};
}

std::vector<Occurrence> occurrencesOf(const model::Mod& mod, const ModFile& f, const Symbol& sym) {
  std::vector<Occurrence> out;
  switch (sym.kind) {
    case Symbol::Kind::Section:
      for (const ModFile* g : scopeOf(mod, f, sym.name)) {
        for (const auto& s : g->source.sections) {
          // Section names are compared with case, unlike unit names below. Each header of that
          // name in the scope counts as a declaration, including one that overrides a copied
          // section.
          if (s.name == sym.name) out.push_back({g, s.nameSpan, true});
        }
        for (const auto& r : g->references) {
          // A reference counts if the symbol is among its candidate names, whichever one it would
          // resolve to: an Action target "1" is listed for action_1 and for hiddenAction_1.
          auto names = sectionNamesOf(r);
          if (std::find(names.begin(), names.end(), sym.name) != names.end()) out.push_back({g, r.span, false, &r});
        }
      }
      break;
    case Symbol::Kind::Unit:
      for (const ModFile* g : mod.files()) {
        if (!g->unitName.empty() && lowerCase(g->unitName) == lowerCase(sym.name)) {
          if (auto span = unitNameSpan(*g)) out.push_back({g, *span, true});
        }
        for (const auto& r : g->references) {
          if (r.kind == RefKind::Unit && lowerCase(r.target) == lowerCase(sym.name))
            out.push_back({g, r.span, false, &r});
        }
      }
      break;
    case Symbol::Kind::File:
      for (const ModFile* g : mod.files()) {
        for (const auto& s : model::copySources(mod, *g)) {
          // The paths are compared as text, without asking the disk, so both sides must be spelled
          // the same way. A file has no declaration; its uses are all references.
          if (s.path && *s.path == sym.file) out.push_back({g, s.ref->span, false, s.ref});
        }
      }
      break;
    case Symbol::Kind::Define: {
      // The scope is f, the files merged into it and the files that depend on it. Unlike scopeOf,
      // it does not go on to the dependants of the file that gives the name.
      std::set<const ModFile*> scope = {&f};
      for (const ModFile* layer : model::merge(mod, f).layers) scope.insert(layer);
      for (const ModFile* d : mod.dependants(f.path)) scope.insert(d);
      for (const ModFile* g : scope) {
        for (const auto& s : g->source.sections) {
          for (const auto& k : s.keys) {
            // The model keeps the form as part of the key, so the name is matched as "@define
            // NAME" and so on, and the span covers the whole key.
            for (const char* form : {"@define ", "@global ", "@memory "}) {
              if (k.key == form + sym.name) out.push_back({g, k.keySpan, true});
            }
          }
        }
        for (const auto& r : g->references) {
          if (r.kind == RefKind::Define && r.target == sym.name) out.push_back({g, r.span, false, &r});
        }
      }
      break;
    }
  }
  return out;
}

// A new name as the game reads one: no blanks, separators or brackets.
void checkNewName(const std::string& name) {
  if (name.empty()) throw ResponseError(kInvalidParams, "新名称不能为空");
  // The search goes byte by byte and the listed characters are ASCII, so a name in UTF-8 beyond
  // ASCII passes.
  if (name.find_first_of(" \t\r\n,:[]()*#$={}") != std::string::npos) {
    throw ResponseError(kInvalidParams, "新名称不能含有空白、逗号、冒号、括号或 * # $ = { }：" + name);
  }
}

// The edit of one occurrence when a section or unit gets a new name.
TextEdit renameEdit(const ModLocationContext& at, const Symbol& sym, const Occurrence& o, const std::string& newName) {
  model::Span span = o.span;
  std::string text = newName;
  if (sym.kind == Symbol::Kind::Section && o.ref) {
    // A reference writes the name after its kind's prefix ("1" for
    // projectile_1, "CUSTOM:smoke" for effect_smoke): only that tail changes.
    const std::string& written = o.ref->text;
    size_t tail = 0;
    // Looks for the longest common ending, from the longest possible down. For projectile_1
    // written as "1" the tail is 1 and the prefix "projectile_". For effect_smoke written as
    // "CUSTOM:smoke" the endings part at ":" against "_", so the tail is 5 and the prefix
    // "effect_".
    for (size_t n = std::min(written.size(), sym.name.size()); n > 0; --n) {
      if (written.compare(written.size() - n, n, sym.name, sym.name.size() - n, n) == 0) {
        tail = n;
        break;
      }
    }
    std::string prefix = sym.name.substr(0, sym.name.size() - tail);
    // The unwritten prefix comes from the kind of reference, so the new name must keep it and add
    // something after it: projectile_1 may become projectile_fire, written "fire", but not
    // turret_1. Where the reference writes the whole name, the prefix is empty and any new name
    // fits. The throw gives up the whole rename.
    if (!startsWith(newName, prefix) || newName.size() == prefix.size()) {
      throw ResponseError(kInvalidParams,
                          o.ref->key + " 只能指向以 " + prefix + " 开头的节点，新名称 " + newName + " 不行");
    }
    // The tail is counted back from the end of the span, in bytes like the span itself, so the
    // span must end where the written text ends.
    span.begin = span.end - static_cast<int>(tail);
    text = newName.substr(prefix.size());
  }
  return {at.range(*o.file, span), text};
}

json locationsJson(const ModLocationContext& at, const std::vector<ModLocation>& found) {
  // Starts as an array because a default json is null, and an empty result would then be sent as
  // null instead of [].
  json out = json::array();
  for (const auto& l : found) out.push_back(at.location(l));
  return out;
}

}  // namespace

json definition(const Context& ctx, const OpenDocument& d, const Position& p) {
  ModCursor c = ModCursor::at(ctx, d, p);
  if (!c.file) return nullptr;
  // Asks for a reference alone, not symbolAt, so a header or the unit's own name gives null.
  const Reference* r = referenceAt(*c.file, c.line, c.byte);
  if (!r) return nullptr;
  auto found = definitionsOf(*c.mod, *c.file, *r);
  if (found.empty()) return nullptr;
  return locationsJson(c.positions(), found);
}

json references(const Context& ctx, const OpenDocument& d, const json& params) {
  ModCursor c = ModCursor::at(ctx, d, params.at("position").get<Position>());
  if (!c.file) return nullptr;
  auto sym = symbolAt(*c.mod, *c.file, c.line, c.byte);
  if (!sym) return json::array();
  // Declarations are included unless the request says otherwise; a missing context or flag counts
  // as true.
  bool declarations = params.value("context", json::object()).value("includeDeclaration", true);
  auto at = c.positions();
  json out = json::array();
  for (const auto& o : occurrencesOf(*c.mod, *c.file, *sym)) {
    if (o.declaration && !declarations) continue;
    out.push_back(at.location({o.file->path, o.span}));
  }
  return out;
}

json prepareRename(const Context& ctx, const OpenDocument& d, const Position& p) {
  ModCursor c = ModCursor::at(ctx, d, p);
  if (!c.file) return nullptr;
  auto sym = symbolAt(*c.mod, *c.file, c.line, c.byte);
  if (!sym || (sym->kind != Symbol::Kind::Section && sym->kind != Symbol::Kind::Unit)) return nullptr;
  for (const auto& o : occurrencesOf(*c.mod, *c.file, *sym)) {
    // symbolAt takes a whole header line, but the cursor must lie within an occurrence here, ends
    // included. On a header line beside the name the answer is null.
    if (o.file == c.file && o.span.line == c.line && o.span.begin <= c.byte && c.byte <= o.span.end) {
      // The placeholder is the full name even where the range covers a shortened one such as "1",
      // because rename expects the full new name and renameEdit cuts the prefix off again.
      return {{"range", c.positions().range(*o.file, o.span)}, {"placeholder", sym->name}};
    }
  }
  return nullptr;
}

json rename(const Context& ctx, const OpenDocument& d, const json& params) {
  ModCursor c = ModCursor::at(ctx, d, params.at("position").get<Position>());
  // Read before the file check, so a request without newName fails even when the model has no file
  // for it.
  std::string newName = params.at("newName").get<std::string>();
  if (!c.file) return nullptr;
  auto sym = symbolAt(*c.mod, *c.file, c.line, c.byte);
  // The same test as in prepareRename, but here it is an error, since the user has already given a
  // name.
  if (!sym || (sym->kind != Symbol::Kind::Section && sym->kind != Symbol::Kind::Unit)) {
    throw ResponseError(kRequestFailed, "这里没有可以改名的节点或单位名");
  }
  checkNewName(newName);
  auto at = c.positions();
  std::map<fs::path, std::vector<TextEdit>> edits;
  std::set<std::tuple<fs::path, int, int>> seen;  // a span listed twice is edited once
  for (const auto& o : occurrencesOf(*c.mod, *c.file, *sym)) {
    // The key is the start of the occurrence before renameEdit narrows it. Two edits of one place
    // would overlap, which the protocol doesn't allow.
    if (!seen.insert({o.file->path, o.span.line, o.span.begin}).second) continue;
    edits[o.file->path].push_back(renameEdit(at, *sym, o, newName));
  }
  return at.workspaceEdit(edits);
}

json documentLinks(const Context& ctx, const OpenDocument& d) {
  ModCursor c = ModCursor::at(ctx, d, {0, 0});
  json out = json::array();
  if (!c.file) return out;
  auto at = c.positions();
  for (const auto& r : c.file->references) {
    if (r.kind != RefKind::File && r.kind != RefKind::Image && r.kind != RefKind::Sound) continue;
    // For these kinds definitionsOf gives just paths that exist on disk, so a missing file gets no
    // link.
    auto found = definitionsOf(*c.mod, *c.file, r);
    if (found.empty()) continue;
    out.push_back({{"range", at.range(*c.file, r.span)}, {"target", at.uriOf(found.front().path)}});
  }
  return out;
}

json workspaceSymbols(const Context& ctx, const json& params) {
  static constexpr size_t kMost = 2000;
  // Lowered once here and compared with lowered names, which makes the search ignore case. An
  // empty query matches each name, as find gives 0 for it.
  std::string query = lowerCase(params.value("query", ""));
  json out = json::array();
  if (!ctx.workspace) return out;
  for (model::Mod* mod : ctx.workspace->mods()) {
    ModLocationContext at{ctx, *mod};
    for (const ModFile* f : mod->files()) {
      std::string container = f->unitName.empty() ? f->path.filename().string() : f->unitName;
      auto add = [&](const std::string& name, int kind, const model::Span& span, const std::string& in) {
        // The limit counts the symbols of all mods together. Once it is reached the loops still
        // run to their end, but nothing more is added.
        if (out.size() >= kMost || lowerCase(name).find(query) == std::string::npos) return;
        json s = {{"name", name}, {"kind", kind}, {"location", at.location({f->path, span})}};
        if (!in.empty()) s["containerName"] = in;
        out.push_back(std::move(s));
      };
      // A file without a [core] name gives no unit symbol, but its sections are still listed, with
      // the file name as their container.
      if (auto span = unitNameSpan(*f))
        add(f->unitName, SymbolKind::Class, *span, fs::relative(f->path, mod->root()).string());
      for (const auto& s : f->source.sections) add(s.name, SymbolKind::Namespace, s.nameSpan, container);
    }
    // Checked once per mod, so a cancelled request still finishes the mod it is working on.
    ctx.checkCancelled();
  }
  return out;
}

}  // namespace unitpack::lsp::features
