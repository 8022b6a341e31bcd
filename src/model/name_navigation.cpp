#include "model/name_navigation.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <tuple>

#include "host/line_ends.h"
#include "host/text.h"
#include "model/key_info.h"
#include "model/logic_check.h"
#include "model/merge.h"
#include "model/references.h"
#include "model/resource_check.h"

namespace unitpack::model {

namespace {

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

bool holds(const Span& s, int line, int byte) { return s.line == line && s.begin <= byte && byte <= s.end; }

// The last `n` bytes of a span: where a name written after a prefix stands.
Span tail(Span s, size_t n) {
  s.begin = std::max(s.begin, s.end - static_cast<int>(n));
  return s;
}

constexpr std::string_view kMemoryPrefix = "memory.";
const std::vector<std::string_view> kDefineForms = {"@define ", "@global ", "@memory "};

// The sections a reference may name, most likely first.
std::vector<std::string> sectionNamesOf(const Reference& r) {
  switch (r.kind) {
    case RefKind::Action: return {"action_" + r.target(), "hiddenAction_" + r.target()};
    case RefKind::Leg:
      if (startsWith(r.target(), "leg_")) return {r.target(), "arm_" + r.target().substr(4)};
      return {r.target()};
    case RefKind::Resource: return {"resource_" + r.target(), "global_resource_" + r.target()};
    case RefKind::Section:
    case RefKind::Turret:
    case RefKind::Projectile:
    case RefKind::Effect:
    case RefKind::Animation: return {r.target()};
    default: return {};
  }
}

// The memory a reference names: memory.NAME, a name setUnitMemory writes, ${memory.NAME}.
std::optional<std::string> memoryOf(const Reference& r) {
  if (r.kind == RefKind::Memory) return r.target();
  if (r.kind == RefKind::Define && startsWith(r.target(), kMemoryPrefix))
    return r.target().substr(kMemoryPrefix.size());
  return std::nullopt;
}

const Section* sectionWithHeader(const ModFile& f, int line) {
  for (const auto& s : f.source.sections) {
    if (s.headerLine == line) return &s;
  }
  return nullptr;
}

// Where a file's unit names itself: the value of [core] name.
std::optional<Span> unitNameSpan(const ModFile& f) {
  const Section* core = f.source.find("core");
  if (!core) return std::nullopt;
  for (const auto& k : core->keys) {
    if (k.key == "name") return k.value.empty() ? std::nullopt : std::optional<Span>(k.valueSpan);
  }
  return std::nullopt;
}

// The other names a file's unit declares by [core] altNames, each where it is written.
std::vector<std::pair<std::string_view, Span>> altNamesOf(const ModFile& f) {
  std::vector<std::pair<std::string_view, Span>> out;
  if (f.otherNames.empty()) return out;
  const Section* core = f.source.find("core");
  if (!core) return out;
  for (const auto& k : core->keys) {
    if (k.key != "altNames" || k.separator != Separator::Colon || k.valueSpan.line != k.lastLine) continue;
    for (const auto& item : splitItems(k.value)) {
      if (host::asciiLower(item.text) == "none") continue;
      int begin = k.valueColumn(item.begin);
      out.emplace_back(item.text, Span{k.valueSpan.line, begin, begin + static_cast<int>(item.text.size())});
    }
  }
  return out;
}

// Where a file's unit declares a name: its [core] name and its altNames.
std::vector<Span> unitDeclarations(const ModFile& f, std::string_view name) {
  std::vector<Span> out;
  if (auto span = unitNameSpan(f); span && !name.empty() && host::asciiLower(f.unitName) == host::asciiLower(name)) {
    out.push_back(*span);
  }
  for (const auto& [alt, span] : altNamesOf(f)) {
    if (host::asciiLower(alt) == host::asciiLower(name)) out.push_back(span);
  }
  return out;
}

// A name declared by a key: @define NAME, @global NAME, @memory NAME.
struct Declared {
  std::string name;
  Span span;
  bool memory = false;
  std::string type;  // a memory's type as written ("number", "unit[]"); a define's value
};

// What a file declares: ${…} names and memories (also [core] defineUnitMemory:
// "type name, type name").
std::vector<Declared> declarationsOf(const ModFile& f) {
  std::vector<Declared> out;
  for (const auto& s : f.source.sections) {
    for (const auto& k : s.keys) {
      for (std::string_view form : kDefineForms) {
        if (!startsWith(k.key, form)) continue;
        std::string name(trim(std::string_view(k.key).substr(form.size())));
        if (!name.empty())
          out.push_back({name, tail(k.keySpan, name.size()), form == "@memory ", std::string(k.value)});
      }
      if (k.key != "defineUnitMemory" || s.name != "core" || k.valueSpan.line != k.lastLine) continue;
      for (const auto& item : splitItems(k.value)) {
        size_t blank = item.text.find_last_of(" \t");
        if (blank == std::string_view::npos) continue;
        std::string_view name = item.text.substr(blank + 1);
        int begin = k.valueColumn(item.begin + static_cast<int>(blank + 1));
        out.push_back({std::string(name),
                       {k.valueSpan.line, begin, begin + static_cast<int>(name.size())},
                       true,
                       std::string(trim(item.text.substr(0, blank)))});
      }
    }
  }
  return out;
}

// The files a memory or ${…} name of `f` can be declared and used in: the
// file, what it reads, and the files that read it.
std::vector<const ModFile*> unitScope(const Mod& mod, const ModFile& f) {
  std::set<const ModFile*> scope = {&f};
  for (const ModFile* layer : merge(mod, f).layers) scope.insert(layer);
  for (const ModFile* d : mod.dependants(f.path())) scope.insert(d);
  std::vector<const ModFile*> out(scope.begin(), scope.end());
  std::sort(out.begin(), out.end(), ByPath{});
  return out;
}

// The files a memory of `f`'s unit can stand in: every unit that sees one of
// its declarations (the files that declare it and the files that read those),
// with the files each of them reads.
std::vector<const ModFile*> memoryScope(const Mod& mod, const ModFile& f, const std::string& name) {
  std::set<const ModFile*> units = {&f};
  for (const auto& m : memoriesOf(mod, f)) {
    const ModFile* declaring = m.name == name ? mod.file(m.at.path) : nullptr;
    if (!declaring) continue;
    units.insert(declaring);
    for (const ModFile* d : mod.dependants(declaring->path())) units.insert(d);
  }
  std::set<const ModFile*> scope(units.begin(), units.end());
  for (const ModFile* u : units) {
    for (const ModFile* layer : merge(mod, *u).layers) scope.insert(layer);
  }
  std::vector<const ModFile*> out(scope.begin(), scope.end());
  std::sort(out.begin(), out.end(), ByPath{});
  return out;
}

// Where a memory of `f`'s unit is declared: in the files the unit reads; for a
// file that no unit is made of alone (a template), in the units that read it.
std::vector<Location> memoryDeclarations(const Mod& mod, const ModFile& f, const std::string& name) {
  std::vector<Location> out;
  for (const auto& m : memoriesOf(mod, f)) {
    if (m.name == name) out.push_back(m.at);
  }
  return out;
}

// The section a merged unit takes a name from: the header that introduced it.
std::optional<Location> sectionOrigin(const MergedUnit& merged, const std::vector<std::string>& names) {
  for (const auto& name : names) {
    const MergedSection* s = merged.find(name);
    if (!s || !s->origin.file) continue;
    if (const Section* header = sectionWithHeader(*s->origin.file, s->origin.line)) {
      return Location{s->origin.file->path(), header->nameSpan()};
    }
  }
  return std::nullopt;
}

// A section of any file of the mod with one of these names (a global
// resource is the team's, wherever a unit defines it).
std::optional<Location> sectionAnywhere(const Mod& mod, const std::vector<std::string>& names) {
  for (const auto& name : names) {
    for (const ModFile* f : mod.files()) {
      if (const Section* s = f->source.find(name)) return Location{f->path(), s->nameSpan()};
    }
  }
  return std::nullopt;
}

// A ${NAME} is an @define of its section or an @global of any; ${section.key}
// is that key of the merged unit.
std::optional<Location> defineOrigin(const MergedUnit& merged, const Reference& r) {
  auto at = [](const MergedKey& k) -> std::optional<Location> {
    if (!k.file || !k.line) return std::nullopt;
    return Location{k.file->path(), k.line->keySpan};
  };
  if (size_t dot = r.target().find('.'); dot != std::string::npos) {
    if (const auto* k = merged.find(r.target().substr(0, dot), r.target().substr(dot + 1))) return at(*k);
    return std::nullopt;
  }
  std::vector<const MergedSection*> order;
  if (const auto* own = merged.file ? merged.find(r.sectionName(merged.file->source)) : nullptr) order.push_back(own);
  for (const auto& s : merged.sections) order.push_back(&s);
  for (const auto* s : order) {
    for (const char* form : {"@define ", "@global "}) {
      if (const auto* k = s->find(form + r.target())) return at(*k);
    }
  }
  return std::nullopt;
}

std::optional<fs::path> existingPath(const std::optional<fs::path>& path) {
  std::error_code ec;
  if (!path || !fs::exists(*path, ec)) return std::nullopt;
  return path;
}

bool sameUnit(std::string_view a, std::string_view b) {
  return !a.empty() && host::asciiLower(a) == host::asciiLower(b);
}

// The file, the file that gives the section, and every file that reads
// either; for a global resource, the whole mod.
std::vector<const ModFile*> sectionScope(const Mod& mod, const ModFile& f, const std::string& section) {
  if (startsWith(section, "global_resource_")) return mod.files();
  std::set<const ModFile*> scope = {&f};
  std::vector<const ModFile*> bases = {&f};
  MergedUnit merged = merge(mod, f);
  if (const auto* s = merged.find(section); s && s->origin.file) bases.push_back(s->origin.file);
  for (const ModFile* layer : merged.layers) scope.insert(layer);
  for (const ModFile* base : bases) {
    for (const ModFile* d : mod.dependants(base->path())) scope.insert(d);
  }
  std::vector<const ModFile*> out(scope.begin(), scope.end());
  std::sort(out.begin(), out.end(), ByPath{});
  return out;
}

// The edit of one occurrence when the symbol gets a new name.
// How many last bytes two names share.
size_t commonTail(std::string_view a, std::string_view b) {
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[a.size() - 1 - n] == b[b.size() - 1 - n]) ++n;
  return n;
}

// The section's name as an occurrence writes it.
std::string_view writtenName(const Occurrence& o) {
  if (o.ref) return o.ref->text;
  return o.file->source.line(o.span.line)
      .substr(static_cast<size_t>(o.span.begin), static_cast<size_t>(o.span.end - o.span.begin));
}

// How many last bytes of a section's name an occurrence writes as they are.
// A reference writes the name after its kind's prefix ("1" for projectile_1,
// "CUSTOM:smoke" for effect_smoke), a translated header in Chinese
// ("抛射体_1"): the shared tail starts after the type's underscore (抛射体_big
// and projectile_big share "big").
size_t sharedTail(std::string_view written, const std::string& name) {
  size_t common = commonTail(written, name);
  if (common > 0 && common < name.size() && name[name.size() - common] == '_') --common;
  return common;
}

std::optional<Edit> renameEdit(const Symbol& sym, const Occurrence& o, const std::string& newName, Problem& problem) {
  if (sym.kind == Symbol::Kind::Memory) return Edit{tail(o.span, sym.name.size()), newName};
  if (sym.kind != Symbol::Kind::Section) return Edit{o.span, newName};
  // Only the tail the occurrence shares with the name changes.
  std::string_view written = writtenName(o);
  size_t common = sharedTail(written, sym.name);
  std::string prefix = sym.name.substr(0, sym.name.size() - common);
  if (startsWith(newName, prefix) && newName.size() > prefix.size()) {
    return Edit{tail(o.span, common), newName.substr(prefix.size())};
  }
  if (!o.ref) return Edit{o.span, newName};  // a header may be written anew in English
  std::string_view key = o.ref->key(o.file->source);
  problem = {key + " 只能指向以 " + prefix + " 开头的节，新名称 " + newName + " 不行",
             key + " can only name a section that starts with " + prefix + ", which " + newName + " does not"};
  return std::nullopt;
}

// The resources one key line's logic expression names, beyond the game's own:
// key `keyIndex` of section `section` of `f`.
void logicResourcesOf(const SourceFile& f, size_t section, size_t keyIndex, std::vector<Reference>& out) {
  const Section& s = f.sections[section];
  const KeyLine k = s.keys[keyIndex];
  if (k.tripleQuoted || k.valueSpan.line != k.lastLine) return;
  auto node = nodeOfSection(s.name);
  const KeyInfo* info = node ? lookupKey(*node, k.key) : nullptr;
  if (!info || (info->type != ValueType::Logic && info->type != ValueType::LogicNumber)) return;
  // The reader reports every resource it does not know: here, every one the game lacks.
  for (const auto& p : checkLogicExpression(k.value, [](std::string_view n) { return isGameResourceName(n); })) {
    if (p.code != Code::UnknownResource) continue;
    Reference r;
    r.kind = RefKind::Resource;
    r.span = {k.valueSpan.line, k.valueColumn(p.begin), k.valueColumn(p.end)};
    r.text = k.value.substr(static_cast<size_t>(p.begin), static_cast<size_t>(p.end - p.begin));
    r.nameSize = static_cast<uint32_t>(r.text.size());
    r.section = static_cast<int32_t>(section);
    r.keyIndex = static_cast<uint32_t>(keyIndex);
    out.push_back(r);
  }
}

// The reference at a place: one the file makes, else a resource its logic names.
std::optional<Reference> anyReferenceAt(const ModFile& f, int line, int byte) {
  if (const Reference* r = referenceAt(f, line, byte)) return *r;
  const Section* s = f.source.sectionAt(line);
  if (!s) return std::nullopt;
  for (size_t k = 0; k < s->keys.size(); ++k) {
    if (s->keys[k].keySpan.line != line) continue;
    std::vector<Reference> found;
    logicResourcesOf(f.source, static_cast<size_t>(s - f.source.sections.data()), k, found);
    for (auto& r : found) {
      if (holds(r.span, line, byte)) return r;
    }
  }
  return std::nullopt;
}

// A new name that another section of the unit, another unit of the mod or
// another memory of the unit already has: the two would become one.
Problem nameTaken(const Mod& mod, const ModFile& f, const Symbol& sym, const std::string& newName) {
  if (newName == sym.name) return {};
  switch (sym.kind) {
    case Symbol::Kind::Section:
      if (merge(mod, f).find(newName)) {
        return {"单位里已经有 [" + newName + "] 节，改名后两节会合并",
                "the unit already has a section [" + newName + "], with which this one would merge"};
      }
      return {};
    case Symbol::Kind::Unit:
      if (!sameUnit(newName, sym.name) && mod.hasUnitNamed(newName)) {
        return {"模组里已经有名为 " + newName + " 的单位", "the mod already has a unit named " + newName};
      }
      return {};
    case Symbol::Kind::Memory:
      for (const auto& m : memoriesOf(mod, f)) {
        if (m.name == newName)
          return {"单位已经有名为 " + newName + " 的单位记忆", "the unit already has a memory named " + newName};
      }
      return {};
    default: return {};
  }
}

}  // namespace

std::vector<Memory> memoriesOf(const Mod& mod, const ModFile& f) {
  std::vector<Memory> out;
  auto search = [&](const std::vector<const ModFile*>& files) {
    for (const ModFile* g : files) {
      for (auto& d : declarationsOf(*g)) {
        if (d.memory) out.push_back({std::move(d.name), std::move(d.type), {g->path(), d.span}});
      }
    }
  };
  search(merge(mod, f).layers);
  if (out.empty()) search(mod.dependants(f.path()));
  return out;
}

const Reference* referenceAt(const ModFile& f, int line, int byte) {
  for (const auto& r : f.references) {
    if (holds(r.span, line, byte)) return &r;
  }
  return nullptr;
}

std::vector<Reference> logicResources(const ModFile& f) {
  std::vector<Reference> out;
  for (size_t s = 0; s < f.source.sections.size(); ++s) {
    for (size_t k = 0; k < f.source.sections[s].keys.size(); ++k) logicResourcesOf(f.source, s, k, out);
  }
  return out;
}

std::vector<Location> definitionsOf(const Mod& mod, const ModFile& f, const Reference& r) {
  std::vector<Location> out;
  if (auto memory = memoryOf(r)) return memoryDeclarations(mod, f, *memory);
  switch (r.kind) {
    case RefKind::File:
      for (const auto& source : copySources(mod, f)) {
        if (source.ref->span != r.span) continue;
        if (auto path = existingPath(source.path)) out.push_back({*path, {0, 0, 0}});
      }
      break;
    case RefKind::Image:
    case RefKind::Sound:
      if (auto path = existingPath(mod.resolvePath(f, splitPath(r.text)))) out.push_back({*path, {0, 0, 0}});
      break;
    case RefKind::Unit:
      for (const ModFile* unit : mod.files()) {
        for (const Span& span : unitDeclarations(*unit, r.target())) out.push_back({unit->path(), span});
      }
      break;
    case RefKind::Define:
      if (auto at = defineOrigin(merge(mod, f), r)) out.push_back(*at);
      break;
    default: {
      auto at = sectionOrigin(merge(mod, f), sectionNamesOf(r));
      if (!at && r.kind == RefKind::Resource) at = sectionAnywhere(mod, sectionNamesOf(r));
      if (at) out.push_back(*at);
      break;
    }
  }
  return out;
}

std::vector<Location> definitionsAt(const Mod& mod, const ModFile& f, int line, int byte) {
  auto r = anyReferenceAt(f, line, byte);
  return r ? definitionsOf(mod, f, *r) : std::vector<Location>{};
}

std::optional<Symbol> symbolAt(const Mod& mod, const ModFile& f, int line, int byte) {
  using Kind = Symbol::Kind;
  if (auto r = anyReferenceAt(f, line, byte)) {
    if (auto memory = memoryOf(*r)) return Symbol{Kind::Memory, *memory};
    switch (r->kind) {
      case RefKind::Unit: return Symbol{Kind::Unit, r->target()};
      case RefKind::Define: return Symbol{Kind::Define, r->target()};
      case RefKind::File:
        for (const auto& s : copySources(mod, f)) {
          if (s.ref->span == r->span && s.path) return Symbol{Kind::File, s.path->string()};
        }
        return std::nullopt;
      case RefKind::Image:
      case RefKind::Sound: return std::nullopt;
      default: {
        auto names = sectionNamesOf(*r);
        MergedUnit merged = merge(mod, f);
        for (const auto& n : names) {
          if (merged.find(n)) return Symbol{Kind::Section, n};
        }
        if (r->kind == RefKind::Resource) {
          for (const auto& n : names) {
            if (sectionAnywhere(mod, {n})) return Symbol{Kind::Section, n};
          }
        }
        return Symbol{Kind::Section, names.front()};
      }
    }
  }
  if (const Section* s = sectionWithHeader(f, line)) return Symbol{Kind::Section, std::string(s->name)};
  if (auto span = unitNameSpan(f); span && holds(*span, line, byte)) return Symbol{Kind::Unit, f.unitName};
  for (const auto& [alt, span] : altNamesOf(f)) {
    if (holds(span, line, byte)) return Symbol{Kind::Unit, std::string(alt)};
  }
  for (const auto& d : declarationsOf(f)) {
    if (holds(d.span, line, byte)) return Symbol{d.memory ? Kind::Memory : Kind::Define, d.name};
  }
  return Symbol{Kind::File, f.path().string()};
}

std::vector<Occurrence> occurrencesOf(const Mod& mod, const ModFile& f, const Symbol& sym) {
  using Kind = Symbol::Kind;
  std::vector<Occurrence> out;
  switch (sym.kind) {
    case Kind::Section:
      for (const ModFile* g : sectionScope(mod, f, sym.name)) {
        for (const auto& s : g->source.sections) {
          if (s.name == sym.name) out.push_back({g, s.nameSpan(), true, std::nullopt});
        }
        auto uses = [&](const Reference& r) {
          auto names = sectionNamesOf(r);
          if (std::find(names.begin(), names.end(), sym.name) != names.end()) out.push_back({g, r.span, false, r});
        };
        for (const auto& r : g->references) uses(r);
        if (startsWith(sym.name, "resource_") || startsWith(sym.name, "global_resource_")) {
          for (const auto& r : logicResources(*g)) uses(r);
        }
      }
      break;
    case Kind::Unit:
      for (const ModFile* g : mod.files()) {
        for (const Span& span : unitDeclarations(*g, sym.name)) out.push_back({g, span, true, std::nullopt});
        for (const auto& r : g->references) {
          if (r.kind == RefKind::Unit && sameUnit(r.target(), sym.name)) out.push_back({g, r.span, false, r});
        }
      }
      break;
    case Kind::File: {
      std::set<const ModFile*> copying;
      for (const ModFile* g : mod.files()) {
        for (const auto& s : copySources(mod, *g)) {
          if (!s.path || s.path->string() != sym.name) continue;
          out.push_back({g, s.ref->span, false, *s.ref});
          copying.insert(g);
        }
      }
      // The files that inherit it without naming it (through another file, or
      // as an all-units.template), each at its start.
      for (const ModFile* g : mod.dependants(sym.name)) {
        if (!copying.count(g)) out.push_back({g, {0, 0, 0}, false, std::nullopt});
      }
      break;
    }
    case Kind::Define:
    case Kind::Memory: {
      bool memory = sym.kind == Kind::Memory;
      for (const ModFile* g : memory ? memoryScope(mod, f, sym.name) : unitScope(mod, f)) {
        for (const auto& d : declarationsOf(*g)) {
          if (d.name == sym.name && d.memory == memory) out.push_back({g, d.span, true, std::nullopt});
        }
        for (const auto& r : g->references) {
          auto named = memoryOf(r);
          bool match = memory ? named == sym.name : r.kind == RefKind::Define && !named && r.target() == sym.name;
          if (match) out.push_back({g, r.span, false, r});
        }
      }
      break;
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const Occurrence& a, const Occurrence& b) {
    if (a.file->pathName != b.file->pathName) return ByPath{}(a.file, b.file);
    return std::tie(a.span.line, a.span.begin) < std::tie(b.span.line, b.span.begin);
  });
  return out;
}

bool isRenamable(const Symbol& s) {
  return s.kind == Symbol::Kind::Section || s.kind == Symbol::Kind::Unit || s.kind == Symbol::Kind::Memory;
}

Problem checkNewName(const Symbol& s, std::string_view name) {
  if (name.empty()) return {"新名称不能为空", "the new name is empty"};
  if (s.kind == Symbol::Kind::Memory) {
    bool ok = !std::isdigit(static_cast<unsigned char>(name.front())) &&
              std::all_of(name.begin(), name.end(),
                          [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
    if (!ok) {
      return {"单位记忆的名称只能由字母、数字和下划线组成，且不能以数字开头：" + std::string(name),
              "a unit memory's name is letters, digits and underscores, not starting with a digit: " +
                  std::string(name)};
    }
    return {};
  }
  if (name.find_first_of(" \t\r\n,:[]()*#$={}") != std::string_view::npos) {
    return {"新名称不能含有空白、逗号、冒号、括号或 * # $ = { }：" + std::string(name),
            "the new name may not hold blanks, commas, colons, brackets or * # $ = { }: " + std::string(name)};
  }
  return {};
}

std::optional<std::pair<Symbol, Span>> renamableAt(const Mod& mod, const ModFile& f, int line, int byte) {
  auto sym = symbolAt(mod, f, line, byte);
  if (!sym || !isRenamable(*sym)) return std::nullopt;
  for (const auto& o : occurrencesOf(mod, f, *sym)) {
    if (o.file != &f || !holds(o.span, line, byte)) continue;
    Span name = sym->kind == Symbol::Kind::Memory ? tail(o.span, sym->name.size()) : o.span;
    return std::pair{*sym, name};
  }
  return std::nullopt;
}

namespace {

// The section's full name for a new name given at a place: on a reference,
// the name in the reference's own form (`huge` on `projectile: big`,
// `CUSTOM:fog` or `fog` on `CUSTOM:smoke`) stands for the section it would
// name (projectile_huge, effect_fog); a full name (projectile_huge) is taken
// as it is, and so is any new name elsewhere.
std::string sectionNameFor(const Mod& mod, const ModFile& f, const Symbol& sym, int line, int byte,
                           const std::string& newName) {
  for (const auto& o : occurrencesOf(mod, f, sym)) {
    if (o.file != &f || !o.ref || !holds(o.span, line, byte)) continue;
    std::string_view written = writtenName(o);
    size_t common = sharedTail(written, sym.name);
    if (common == 0 || common == sym.name.size()) return newName;  // the reference writes the whole name
    std::string prefix = sym.name.substr(0, sym.name.size() - common);
    std::string_view head = written.substr(0, written.size() - common);  // "CUSTOM:", or nothing
    if (startsWith(newName, prefix) && newName.size() > prefix.size()) return newName;
    std::string_view bare = newName;
    if (!head.empty() && bare.starts_with(head)) bare.remove_prefix(head.size());
    return bare.empty() ? newName : prefix + std::string(bare);
  }
  return newName;
}

}  // namespace

Rename renameAt(const Mod& mod, const ModFile& f, int line, int byte, const std::string& given) {
  Rename out{{Symbol::Kind::File, {}}, given, {}, {}, false};
  auto sym = symbolAt(mod, f, line, byte);
  if (!sym || !isRenamable(*sym)) {
    out.nothingHere = true;
    out.problem = {"这里没有可以改名的节、单位名或单位记忆",
                   "there is no section, unit name or unit memory to rename here"};
    return out;
  }
  out.symbol = *sym;
  if (sym->kind == Symbol::Kind::Section && !given.empty())
    out.newName = sectionNameFor(mod, f, *sym, line, byte, given);
  const std::string& newName = out.newName;
  if ((out.problem = checkNewName(*sym, newName))) return out;
  if ((out.problem = nameTaken(mod, f, *sym, newName))) return out;
  std::set<std::tuple<fs::path, int, int>> seen;  // a span listed twice is edited once
  for (const auto& o : occurrencesOf(mod, f, *sym)) {
    if (!seen.insert({o.file->path(), o.span.line, o.span.begin}).second) continue;
    auto edit = renameEdit(*sym, o, newName, out.problem);
    if (!edit) {
      out.edits.clear();
      return out;
    }
    std::string_view old =
        o.file->source.line(edit->span.line)
            .substr(static_cast<size_t>(edit->span.begin), static_cast<size_t>(edit->span.end - edit->span.begin));
    if (old != edit->text) out.edits[o.file->path()].push_back(std::move(*edit));  // what stays is no edit
  }
  return out;
}

std::optional<std::string> applyEdits(std::string_view text, std::vector<Edit> edits) {
  size_t bom = text.size() - host::withoutBom(text).size();
  std::vector<std::pair<size_t, size_t>> lines;  // each line's start and end in `text`
  for (size_t start = bom;;) {
    host::LineEnd e = host::findLineEnd(text, start);
    lines.emplace_back(start, e.at);
    if (e.length == 0) break;
    start = e.next();
  }
  auto offset = [&](int line, int byte) -> std::optional<size_t> {
    if (line < 0 || static_cast<size_t>(line) >= lines.size() || byte < 0) return std::nullopt;
    auto [start, end] = lines[static_cast<size_t>(line)];
    if (start + static_cast<size_t>(byte) > end) return std::nullopt;
    return start + static_cast<size_t>(byte);
  };
  std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
    return std::tie(a.span.line, a.span.begin) > std::tie(b.span.line, b.span.begin);
  });
  std::string out(text);
  size_t limit = out.size();  // where the edit after this one begins
  for (const auto& e : edits) {
    auto begin = offset(e.span.line, e.span.begin), end = offset(e.span.line, e.span.end);
    if (!begin || !end || *begin > *end || *end > limit) return std::nullopt;
    out.replace(*begin, *end - *begin, e.text);
    limit = *begin;
  }
  return out;
}

std::vector<ModSymbol> modSymbols(const Mod& mod, std::string_view query, size_t most) {
  std::string wanted = host::asciiLower(query);
  std::vector<ModSymbol> out;
  auto add = [&](ModSymbol::Kind kind, const std::string& name, const ModFile* f, const Span& span) {
    if (out.size() < most && host::asciiLower(name).find(wanted) != std::string::npos)
      out.push_back({kind, name, f, span});
  };
  for (const ModFile* f : mod.files()) {
    if (auto span = unitNameSpan(*f)) add(ModSymbol::Kind::Unit, f->unitName, f, *span);
    for (const auto& [alt, span] : altNamesOf(*f)) add(ModSymbol::Kind::Unit, std::string(alt), f, span);
    for (const auto& s : f->source.sections) add(ModSymbol::Kind::Section, std::string(s.name), f, s.nameSpan());
    if (out.size() >= most) break;
  }
  return out;
}

const char* symbolKindName(Symbol::Kind k) {
  switch (k) {
    case Symbol::Kind::Section: return "section";
    case Symbol::Kind::Unit: return "unit";
    case Symbol::Kind::File: return "file";
    case Symbol::Kind::Define: return "define";
    case Symbol::Kind::Memory: return "memory";
  }
  return "";
}

}  // namespace unitpack::model
