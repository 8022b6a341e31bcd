// Completion that knows the mod, offered after the package's own entries:
// the names of the merged unit's sections after a key that names one
// (projectile:, turret:, CUSTOM: effects, legs, animations, actions), unit
// names (the mod's, then the game's own) after a key that names units, file
// paths after copyFrom:, image: and sound keys and behind ROOT:, section
// names after @copyFromSection:, the defined names inside ${, the unit's
// memories after memory. (declared where the unit reads them). While a key
// is typed: the language variants of the node's keys (displayText_ru), in the
// package's languages and then in those the mod writes.
#include <algorithm>
#include <cstdio>
#include <set>

#include "engine/engine.h"
#include "lsp/features/features.h"
#include "lsp/features/mod_positions.h"
#include "model/key_info.h"
#include "model/merge.h"
#include "package/game_data.h"
#include "package/languages.h"

namespace unitpack::lsp::features {

using model::operator+;  // messages join texts with the model's views

namespace {

struct Proposal {
  std::string label, insert, detail;
  int kind = CompletionKind::Value;
};

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

std::string lowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The tails of the merged unit's sections named PREFIX + tail.
void sectionTails(const model::MergedUnit& merged, std::string_view prefix, std::string_view insertPrefix,
                  std::vector<Proposal>& out) {
  for (const auto& s : merged.sections) {
    if (!startsWith(s.name, prefix) || s.name.size() == prefix.size()) continue;
    std::string tail(s.name.substr(prefix.size()));
    std::string where = s.origin.file ? s.origin.file->path().filename().string() : std::string();
    out.push_back({tail, std::string(insertPrefix) + tail,
                   "[" + std::string(s.name) + "]" + (where.empty() ? "" : " · " + where), CompletionKind::Reference});
  }
}

void unitNames(const model::Mod& mod, std::vector<Proposal>& out) {
  std::set<std::string> seen;
  for (const model::ModFile* f : mod.files()) {
    if (f->unitName.empty() || !f->loadedAsUnit() || !seen.insert(f->unitName).second) continue;
    out.push_back({f->unitName, f->unitName, "单位 · " + f->path().filename().string(), CompletionKind::Class});
  }
  for (auto name : package::gameUnitNames()) {
    if (seen.insert(std::string(name)).second)
      out.push_back({std::string(name), std::string(name), "游戏自带单位", CompletionKind::Class});
  }
}

// The entries of the folder a partly written path names, those with one of
// `extensions` (directories always).
void paths(const model::Mod& mod, const model::ModFile& f, std::string_view written,
           const std::vector<std::string>& extensions, std::vector<Proposal>& out) {
  static constexpr size_t kMost = 500;
  model::PathRef ref = model::splitPath(written);
  if (ref.root == model::PathRoot::Game) return;
  fs::path base = ref.root == model::PathRoot::ModRoot ? mod.root() : f.path().parent_path();
  size_t slash = ref.path.rfind('/');
  fs::path folder = base / (slash == std::string::npos ? std::string() : ref.path.substr(0, slash));
  std::error_code ec;
  std::vector<Proposal> found;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end && found.size() < kMost; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.empty() || name.front() == '.') continue;
    if (it->is_directory(ec)) {
      found.push_back({name + "/", name + "/", "文件夹", CompletionKind::Folder});
      continue;
    }
    std::string ext = it->path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (std::find(extensions.begin(), extensions.end(), ext) == extensions.end()) continue;
    if (it->path() == f.path()) continue;  // a file does not copy itself
    found.push_back({name, name, "文件", CompletionKind::File});
  }
  std::sort(found.begin(), found.end(), [](const Proposal& a, const Proposal& b) { return a.label < b.label; });
  out.insert(out.end(), found.begin(), found.end());
}

// The names defined for ${…} in the merged unit.
void definedNames(const model::MergedUnit& merged, std::vector<Proposal>& out) {
  std::set<std::string> seen;
  for (const auto& s : merged.sections) {
    for (const auto& k : s.keys) {
      for (std::string_view form : {"@define ", "@global ", "@memory "}) {
        if (!startsWith(k.key, form)) continue;
        std::string name(model::trim(std::string_view(k.key).substr(form.size())));
        if (name.empty() || !seen.insert(name).second) continue;
        std::string label = form == "@memory " ? "memory." + name : name;
        out.push_back({label, label, std::string(form.substr(1, form.size() - 2)) + " · [" + s.name + "] = " + k.value,
                       CompletionKind::Variable});
      }
    }
  }
}

// The unit's memories as declared where it reads them, each written PREFIX + name.
void unitMemories(const model::Mod& mod, const model::ModFile& f, const std::string& prefix,
                  std::vector<Proposal>& out) {
  for (const auto& m : model::memoriesOf(mod, f)) {
    std::string label = prefix + m.name;
    if (std::none_of(out.begin(), out.end(), [&](const Proposal& p) { return p.label == label; })) {
      out.push_back(
          {label, label, "单位记忆 · " + m.type + " · " + m.at.path.filename().string(), CompletionKind::Variable});
    }
  }
}

const std::vector<std::string> kUnitFiles = {".ini", ".template"};
const std::vector<std::string> kImages = {".png", ".jpg", ".jpeg", ".bmp", ".webp"};
const std::vector<std::string> kSounds = {".ogg", ".wav", ".mp3"};

// What to propose for the item being written at a value position of `key`.
void valueProposals(const model::Mod& mod, const model::ModFile& f, const std::string& node, const std::string& key,
                    std::string_view item, std::vector<Proposal>& out) {
  if (key == "@copyFromSection") {
    model::MergedUnit merged = model::merge(mod, f);
    sectionTails(merged, "template_", "template_", out);
    for (const auto& s : merged.sections) {
      if (!startsWith(s.name, "template_"))
        out.push_back(
            {std::string(s.name), std::string(s.name), "[" + std::string(s.name) + "]", CompletionKind::Reference});
    }
    return;
  }
  if (startsWith(item, "ROOT:")) return paths(mod, f, item, kUnitFiles, out);
  auto info = model::lookupKey(node, key);
  if (!info) return;
  using VT = model::ValueType;
  switch (info->type) {
    case VT::TurretRef: return sectionTails(model::merge(mod, f), "turret_", "", out);
    case VT::ProjectileRef: return sectionTails(model::merge(mod, f), "projectile_", "", out);
    case VT::AnimationRef: return sectionTails(model::merge(mod, f), "animation_", "", out);
    case VT::LegRef: {
      model::MergedUnit merged = model::merge(mod, f);
      sectionTails(merged, "leg_", "", out);
      return sectionTails(merged, "arm_", "", out);
    }
    case VT::ActionRefs: {
      model::MergedUnit merged = model::merge(mod, f);
      sectionTails(merged, "action_", "", out);
      return sectionTails(merged, "hiddenAction_", "", out);
    }
    case VT::EffectRefs: return sectionTails(model::merge(mod, f), "effect_", "CUSTOM:", out);
    case VT::UnitRefs: return unitNames(mod, out);
    case VT::Files: return paths(mod, f, item, kUnitFiles, out);
    case VT::Image: return paths(mod, f, item, kImages, out);
    case VT::Sounds: return paths(mod, f, item, kSounds, out);
    default: return;
  }
}

// Where the NAME of memory.NAME being written begins (a memory of the unit
// itself: not after a dot, as self.memory.x is none), or nullopt.
std::optional<size_t> memoryNameAt(std::string_view before) {
  static constexpr std::string_view kPrefix = "memory.";
  auto nameChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  size_t start = before.size();
  while (start > 0 && nameChar(before[start - 1])) --start;
  if (start < kPrefix.size() || before.substr(start - kPrefix.size(), kPrefix.size()) != kPrefix) return std::nullopt;
  size_t at = start - kPrefix.size();
  if (at > 0 && (nameChar(before[at - 1]) || before[at - 1] == '.')) return std::nullopt;
  return start;
}

// The sort text of the index-th entry the mod adds: after every package entry.
std::string modSortText(int index) {
  char sort[16];
  std::snprintf(sort, sizeof sort, "1%05d", index);
  return sort;
}

// Every key the game reads in language variants, in any node.
const std::set<std::string, std::less<>>& variantKeys() {
  static const std::set<std::string, std::less<>> keys = [] {
    std::set<std::string, std::less<>> out;
    for (const auto* v : package::compiledVocabularies()) {
      for (const auto* row : package::languageVariantBases(v->name)) out.emplace(row->key);
    }
    return out;
  }();
  return keys;
}

// The language codes a mod writes in variants (KEY_xx), beyond the package's
// own: from every file of the mod, or from the document alone.
std::vector<std::string> writtenLanguages(const model::Mod* mod, const engine::Document& doc) {
  std::set<std::string> seen;
  std::vector<std::string> out;
  auto note = [&](std::string_view key) {
    if (key.size() < 4 || key[key.size() - 3] != '_') return;
    std::string_view code = key.substr(key.size() - 2);
    if (!std::islower(static_cast<unsigned char>(code[0])) || !std::islower(static_cast<unsigned char>(code[1])))
      return;
    const package::Language* known = package::findLanguage(code);
    if ((known && known->offered) || !variantKeys().count(key.substr(0, key.size() - 3))) return;
    if (seen.insert(std::string(code)).second) out.emplace_back(code);
  };
  if (mod) {
    for (const model::ModFile* f : mod->files()) {
      for (const auto& s : f->source.sections) {
        for (const auto& k : s.keys) note(k.key);
      }
    }
  } else {
    for (int i = 0; i < doc.lineCount(); ++i) {
      const std::string& text = doc.line(i).text;
      if (auto k = engine::splitKeyLine(text))
        note(std::string_view(text).substr(k->keyBegin, k->keyEnd - k->keyBegin));
    }
  }
  return out;
}

// The keys written in the section that holds `line`.
std::set<std::string> sectionKeys(const engine::Document& doc, int line) {
  std::set<std::string> out;
  int first = line, last = line;
  while (first > 0 && doc.line(first).kind != engine::Document::LineKind::Header) --first;
  while (last + 1 < doc.lineCount() && doc.line(last + 1).kind != engine::Document::LineKind::Header) ++last;
  for (int i = first; i <= last; ++i) {
    if (i == line || doc.line(i).kind != engine::Document::LineKind::Key) continue;
    if (auto k = engine::splitKeyLine(doc.line(i).text))
      out.insert(doc.line(i).text.substr(k->keyBegin, k->keyEnd - k->keyBegin));
  }
  return out;
}

}  // namespace

void languageVariants(const Context& ctx, const OpenDocument& d, int line, size_t byte,
                      std::vector<CompletionItem>& items) {
  const std::string& text = d.doc.line(line).text;
  std::string_view word = engine::wordBefore(text, byte);
  // Only a key being typed: the word is all that stands before the cursor.
  if (word.empty() || engine::trimBlanks(std::string_view(text).substr(0, byte)) != word) return;
  const auto* section = d.doc.sectionOf(line);
  std::optional<std::string> node = section ? ctx.package.engine().nodeOfHeader(section->text) : std::nullopt;
  if (!node) return;
  auto bases = package::languageVariantBases(*node);
  if (bases.empty()) return;

  std::set<std::string> taken = sectionKeys(d.doc, line);
  for (const auto& item : items) taken.insert(item.label);
  struct Code {
    std::string code, name;
  };
  std::vector<Code> packageCodes, modCodes;
  for (const auto& l : package::languages()) {
    if (l.offered) packageCodes.push_back({std::string(l.code), std::string(l.name)});
  }
  ModCursor c = ModCursor::at(ctx, d, d.position(line, byte));
  for (const auto& code : writtenLanguages(c.file ? c.mod : nullptr, d.doc)) {
    const package::Language* known = package::findLanguage(code);
    modCodes.push_back({code, known ? std::string(known->name) : code});
  }

  Range range{d.position(line, byte - word.size()), d.position(line, byte)};
  std::string lowerWord = lowerCase(word);
  int index = 0;
  for (const auto* codes : {&packageCodes, &modCodes}) {
    for (const package::KeyRow* base : bases) {
      for (const auto& code : *codes) {
        std::string key = std::string(base->key) + "_" + code.code;
        std::string title = std::string(base->title) + "（" + code.name + "）";
        bool matches = startsWith(lowerCase(key), lowerWord) || startsWith(title, word);
        if (!matches || !taken.insert(key).second) continue;
        CompletionItem ci;
        ci.label = key;
        ci.kind = CompletionKind::Property;
        ci.sortText = modSortText(index++);
        ci.detail = title;
        ci.textEdit = {range, key + ":"};
        ci.insertTextFormat = InsertTextFormat::PlainText;
        ci.data = CompletionItemData{*node, key, std::string(base->key)};
        if (ctx.caps.labelDetails) {
          ci.labelDescription = *node;
        } else {
          ci.detail = title + " · " + *node;
        }
        if (!startsWith(key, word)) ci.filterText = std::string(word) + " " + key;
        items.push_back(std::move(ci));
      }
    }
  }
}

void modCompletions(const Context& ctx, const OpenDocument& d, int line, size_t byte,
                    std::vector<CompletionItem>& items) {
  ModCursor c = ModCursor::at(ctx, d, d.position(line, byte));
  if (!c.file) return;
  const std::string& text = d.doc.line(line).text;
  std::string_view before = std::string_view(text).substr(0, byte);
  std::vector<Proposal> proposals;
  size_t start = byte;  // where the proposals' text begins

  size_t open = before.rfind("${");
  if (auto name = memoryNameAt(before)) {
    start = *name;
    unitMemories(*c.mod, *c.file, "", proposals);
  } else if (open != std::string_view::npos && before.find('}', open) == std::string_view::npos) {
    start = open + 2;
    while (start < byte && before[start] == ' ') ++start;
    definedNames(model::merge(*c.mod, *c.file), proposals);
    unitMemories(*c.mod, *c.file, "memory.", proposals);
  } else if (auto k = engine::splitKeyLine(text); k && k->colon < byte) {
    const auto* section = d.doc.sectionOf(line);
    const auto& engine = ctx.package.engine();
    std::optional<std::string> node = section ? engine.nodeOfHeader(section->text) : std::nullopt;
    std::string key = engine.englishKey(text.substr(k->keyBegin, k->keyEnd - k->keyBegin));
    // The item being written: after the last comma (or the colon), blanks skipped.
    size_t comma = before.rfind(',');
    start = comma != std::string_view::npos && comma > k->colon ? comma + 1 : k->colon + 1;
    while (start < byte && (before[start] == ' ' || before[start] == '\t')) ++start;
    std::string_view item = before.substr(start);
    if (key == "@copyFromSection" || node) valueProposals(*c.mod, *c.file, node.value_or(""), key, item, proposals);
    // A path proposes the entries of its last folder: the text after the last slash is replaced.
    if (size_t slash = item.find_last_of("/\\"); slash != std::string_view::npos) {
      start += slash + 1;
    } else if (startsWith(item, "ROOT:")) {
      start += 5;
    }
  }
  if (proposals.empty()) return;
  std::string typed(before.substr(start));
  Range range{d.position(line, start), d.position(line, byte)};
  int index = 0;
  for (const auto& p : proposals) {
    if (!typed.empty() && !startsWith(p.label, typed) && !startsWith(p.insert, typed)) continue;
    CompletionItem ci;
    ci.label = p.label;
    ci.kind = p.kind;
    ci.sortText = modSortText(index++);
    ci.detail = p.detail;
    ci.textEdit = {range, p.insert};
    ci.insertTextFormat = InsertTextFormat::PlainText;
    if (p.insert != p.label) ci.filterText = p.insert;
    items.push_back(std::move(ci));
  }
}

}  // namespace unitpack::lsp::features
