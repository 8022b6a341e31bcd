// What hovering shows beyond the package's card: what a value means (a list
// value's Chinese title, true or false, the section or unit a reference names),
// the keys a section inherits and from where, and a key's merged value and the
// value it overrides.
#include <algorithm>

#include "engine/engine.h"
#include "lsp/features/features.h"
#include "lsp/features/mod_positions.h"
#include "model/merge.h"

namespace unitpack::lsp::features {

using model::operator+;  // messages join texts with the model's views

namespace {

// The cast to unsigned char is required: std::tolower is undefined for negative values, which the
// bytes of Chinese text are where char is signed.
std::string lowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string bold(const std::string& s, bool md) { return md ? "**" + escapeMarkdown(s) + "**" : s; }
// The text is not passed through escapeMarkdown, unlike in bold: inside a code span backslashes
// are printed literally, so leg_1 would show as leg\_1.
std::string code(std::string_view s, bool md) { return md ? "`" + std::string(s) + "`" : std::string(s); }

std::string fileName(const model::ModFile* f) { return f ? f->path().filename().string() : std::string("?"); }

// "base.template 第 3 行"
std::string placeOf(const model::Origin& o) { return fileName(o.file) + " 第 " + std::to_string(o.line + 1) + " 行"; }

// The value that a lower layer gives the key, if any: what the key overrides.
std::optional<std::pair<const model::ModFile*, model::KeyLine>> overridden(const model::MergedUnit& merged,
                                                                           const model::ModFile& self,
                                                                           std::string_view section,
                                                                           std::string_view key) {
  // There is no early exit, so a later match replaces an earlier one: with layers A (100), B (200)
  // and the file itself, the answer is B's 200. Within one file, the last of several equal keys
  // wins too.
  std::optional<std::pair<const model::ModFile*, model::KeyLine>> found;
  for (const model::ModFile* layer : merged.layers) {
    // Compares addresses, so self must be the very ModFile object the merge was built from, not a
    // copy.
    if (layer == &self) continue;
    for (const auto& s : layer->source.sections) {
      if (s.name != section) continue;
      for (const auto& k : s.keys) {
        if (k.key == key) found = {{layer, k}};
      }
    }
  }
  return found;
}

}  // namespace

// Lists the keys that the merged section has from other files. It returns an empty string whenever
// there is nothing to add (no mod file, no section header on this line, no inherited key), so the
// caller can append it unchecked.
std::string sectionHoverNotes(const Context& ctx, const OpenDocument& d, int line, bool md) {
  static constexpr size_t kMost = 12;
  ModCursor c = ModCursor::at(ctx, d, {line, 0});
  if (!c.file) return {};
  const model::Section* own = nullptr;
  for (const auto& s : c.file->source.sections) {
    if (s.headerLine == line) own = &s;
  }
  if (!own) return {};
  model::MergedUnit merged = model::merge(*c.mod, *c.file);
  const model::MergedSection* section = merged.find(own->name);
  if (!section) return {};
  std::vector<std::string> inherited, from;
  for (const auto& k : section->keys) {
    // A key the file sets itself is attributed to this file and skipped, even if a lower layer has
    // it as well; keyHoverNotes reports that case on the key's own line.
    if (k.file == c.file) continue;
    inherited.push_back(k.key + ": " + k.value);
    std::string name = fileName(k.file);
    if (std::find(from.begin(), from.end(), name) == from.end()) from.push_back(name);
  }
  if (inherited.empty()) return {};
  std::string out = md ? "\n\n---\n\n" : "\n\n";
  // The heading counts all inherited keys, while the list below stops at kMost. With 15 keys from
  // two files it says 15, names the first file met and the total of 2, then shows 12 rows and an
  // ellipsis.
  out += bold("继承的键", md) + "（" + std::to_string(inherited.size()) + " 个，来自 " + escapeMarkdown(from.front()) +
         (from.size() > 1 ? " 等 " + std::to_string(from.size()) + " 个文件" : "") + "）";
  for (size_t i = 0; i < inherited.size() && i < kMost; ++i) out += (md ? "  \n" : "\n") + code(inherited[i], md);
  if (inherited.size() > kMost) out += (md ? "  \n…" : "\n…");
  return out;
}

// Reports two independent things about the key on this line: the merged value if it differs from
// the written one, and the value it overrides. Either, both or neither may appear; with neither
// the result is empty.
std::string keyHoverNotes(const Context& ctx, const OpenDocument& d, int line, bool md) {
  ModCursor c = ModCursor::at(ctx, d, {line, 0});
  if (!c.file) return {};
  const model::Section* section = c.file->source.sectionAt(line);
  if (!section) return {};
  std::optional<model::KeyLine> key;
  for (const auto& k : section->keys) {
    if (k.keySpan.line == line) key = k;
  }
  if (!key) return {};
  model::MergedUnit merged = model::merge(*c.mod, *c.file);
  const model::MergedKey* m = merged.find(section->name, key->key);
  std::string out;
  // Writes the separator only in front of the first note and a line break before later ones, so a
  // key with nothing to report leaves no stray rule under the card.
  auto add = [&](const std::string& label, const std::string& text) {
    out += (out.empty() ? (md ? "\n\n---\n\n" : "\n\n") : (md ? "  \n" : "\n")) + bold(label, md) + "：" + text;
  };
  // The place is added only when the merged value comes from another file.
  if (m && m->value != key->value)
    add("合并后的值", code(m->value, md) + (m->file != c.file ? "（" + placeOf(m->origin()) + "）" : ""));
  // Looks through the layers rather than the merged result, because the merged key holds just the
  // winning value and not the one it replaced.
  if (auto lower = overridden(merged, *c.file, section->name, key->key)) {
    add("覆盖", code(lower->second.value, md) + "（" + fileName(lower->first) + " 第 " +
                    std::to_string(lower->second.keySpan.line + 1) + " 行）");
  }
  return out;
}

// Collects the meaning of a listed value first, then the target of a reference, and joins them if
// both exist. Only when neither is found does it fall back to the logic function hover.
std::optional<Hover> valueHover(const Context& ctx, const OpenDocument& d, int line, size_t byte) {
  const std::string& text = d.doc.line(line).text;
  auto k = engine::splitKeyLine(text);
  if (!k || byte < k->valueBegin || byte > k->valueEnd || k->valueBegin == k->valueEnd) return std::nullopt;
  bool md = ctx.caps.hoverMarkdown;
  const auto& engine = ctx.package.engine();
  // The values are looked up by English key, so a key written in Chinese has to be translated
  // first.
  std::string key = engine.englishKey(text.substr(k->keyBegin, k->keyEnd - k->keyBegin));
  // The item under the cursor: a list value is one of its comma-separated items.
  size_t begin = text.rfind(',', byte == 0 ? 0 : byte - 1);
  begin = begin == std::string::npos || begin < k->valueBegin ? k->valueBegin : begin + 1;
  // With no further comma, find returns npos, the largest size_t, and min settles on the end of
  // the value.
  size_t end = std::min(text.find(',', byte), k->valueEnd);
  std::string item(engine::trimBlanks(std::string_view(text).substr(begin, end - begin)));
  if (item.empty()) return std::nullopt;
  std::string out;
  for (const auto* v : engine.valuesOf(key)) {
    // Compares without regard to ASCII case, so "True" finds the entry "true". The popup still
    // shows the item as it was typed.
    if (!v->text || v->text->empty() || lowerCase(*v->text) != lowerCase(item)) continue;
    std::string meaning = v->title.value_or("");
    out = bold(item, md) + " · " + escapeMarkdown(meaning) + "（" + code(key, md) + " 的可选值" +
          (v->valueOf ? "，" + *v->valueOf : std::string()) + "）";
    break;
  }
  // A reference: where it leads.
  ModCursor c = ModCursor::at(ctx, d, d.position(line, byte));
  if (c.file) {
    if (const model::Reference* r = referenceAt(*c.file, c.line, c.byte)) {
      std::string target = r->kind == model::RefKind::Unit       ? "单位 " + r->target()
                           : r->kind == model::RefKind::Memory   ? "单位记忆 memory." + r->target()
                           : r->kind == model::RefKind::Resource ? "资源 " + r->target()
                                                                 : r->target();
      // Kinds outside this list are shown in brackets, the way a section header is written.
      if (r->kind != model::RefKind::Unit && r->kind != model::RefKind::Define && r->kind != model::RefKind::Memory &&
          r->kind != model::RefKind::Resource && r->kind != model::RefKind::File && r->kind != model::RefKind::Image &&
          r->kind != model::RefKind::Sound) {
        target = "[" + r->target() + "]";
      }
      if (!out.empty()) out += md ? "  \n" : "\n";
      out += "→ " + code(target, md);
    }
  }
  if (out.empty()) return logicFunctionHover(ctx, d, line, byte);
  // The item was trimmed for lookup but begin was not, so one leading space is stepped over here:
  // in the example above the marked range starts at 6, not 5.
  Range range{d.position(line, begin + (text.size() > begin && text[begin] == ' ' ? 1 : 0)), d.position(line, end)};
  return Hover{{md, std::move(out)}, range};
}

}  // namespace unitpack::lsp::features
