// Completion that knows the mod, offered after the package's own entries:
// the names of the merged unit's sections after a key that names one
// (projectile:, turret:, CUSTOM: effects, legs, animations, actions), unit
// names (the mod's, then the game's own) after a key that names units, file
// paths after copyFrom:, image: and sound keys and behind ROOT:, section
// names after @copyFromSection:, and the defined names inside ${.
#include <algorithm>
#include <cstdio>
#include <set>

#include "engine/engine.h"
#include "lsp/features/features.h"
#include "lsp/features/mod_positions.h"
#include "model/game_names.h"
#include "model/key_info.h"
#include "model/merge.h"

namespace unitpack::lsp::features {

namespace {

struct Proposal {
  std::string label, insert, detail;
  int kind = CompletionKind::Value;
};

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The tails of the merged unit's sections named PREFIX + tail.
void sectionTails(const model::MergedUnit& merged, std::string_view prefix, std::string_view insertPrefix,
                  std::vector<Proposal>& out) {
  for (const auto& s : merged.sections) {
    if (!startsWith(s.name, prefix) || s.name.size() == prefix.size()) continue;
    std::string tail = s.name.substr(prefix.size());
    std::string where = s.origin.file ? s.origin.file->path.filename().string() : std::string();
    out.push_back({tail, std::string(insertPrefix) + tail, "[" + s.name + "]" + (where.empty() ? "" : " · " + where),
                   CompletionKind::Reference});
  }
}

void unitNames(const model::Mod& mod, std::vector<Proposal>& out) {
  std::set<std::string> seen;
  for (const model::ModFile* f : mod.files()) {
    if (f->unitName.empty() || !f->loadedAsUnit() || !seen.insert(f->unitName).second) continue;
    out.push_back({f->unitName, f->unitName, "单位 · " + f->path.filename().string(), CompletionKind::Class});
  }
  for (auto name : model::gameUnitNames()) {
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
  fs::path base = ref.root == model::PathRoot::ModRoot ? mod.root() : f.path.parent_path();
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
    if (it->path() == f.path) continue;  // a file does not copy itself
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
        out.push_back({s.name, s.name, "[" + s.name + "]", CompletionKind::Reference});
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

}  // namespace

void modCompletions(const Context& ctx, const OpenDocument& d, int line, size_t byte, json& items) {
  ModCursor c = ModCursor::at(ctx, d, d.position(line, byte));
  if (!c.file) return;
  const std::string& text = d.doc.line(line).text;
  std::string_view before = std::string_view(text).substr(0, byte);
  std::vector<Proposal> proposals;
  size_t start = byte;  // where the proposals' text begins

  size_t open = before.rfind("${");
  if (open != std::string_view::npos && before.find('}', open) == std::string_view::npos) {
    start = open + 2;
    while (start < byte && before[start] == ' ') ++start;
    definedNames(model::merge(*c.mod, *c.file), proposals);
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
    if (size_t slash = item.rfind('/'); slash != std::string_view::npos) {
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
    char sort[16];
    std::snprintf(sort, sizeof sort, "1%05d", index++);  // after every package entry
    json ci = {{"label", p.label},
               {"kind", p.kind},
               {"sortText", sort},
               {"detail", p.detail},
               {"textEdit", TextEdit{range, p.insert}},
               {"insertTextFormat", static_cast<int>(InsertTextFormat::PlainText)}};
    if (p.insert != p.label) ci["filterText"] = p.insert;
    items.push_back(std::move(ci));
  }
}

}  // namespace unitpack::lsp::features
