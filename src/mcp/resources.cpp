// The resources of `unitpack mcp`: unitpack://vocabulary/NODE (each section
// type's keys, as JSON), unitpack://codes (the check codes, as Markdown) and
// unitpack://files/PATH (the mod's unit and template files, as text).
#include "host/files.h"
#include "host/uri.h"
#include "mcp/tools.h"
#include "model/checks.h"
#include "package/vocabulary.h"

namespace unitpack::mcp {

namespace {

using nlohmann::json;

constexpr std::string_view kVocabulary = "unitpack://vocabulary/";
constexpr std::string_view kCodes = "unitpack://codes";
constexpr std::string_view kFiles = "unitpack://files/";

json vocabularyJson(const package::NodeVocabulary& v) {
  json headers = json::array();
  for (const auto& h : v.headers)
    headers.push_back({{"english", std::string(h.english)}, {"chinese", std::string(h.chinese)}});
  json keys = json::array();
  for (const auto& row : v.rows) {
    json k = {{"key", std::string(row.key)},
              {"title_zh", std::string(row.title)},
              {"edit_type", std::string(row.edit)},
              {"hint_zh", std::string(row.hint)}};
    if (row.facts.type != package::ValueType::Unknown) k["type"] = std::string(package::valueTypeName(row.facts.type));
    if (!row.facts.defaultValue.empty()) k["default"] = std::string(row.facts.defaultValue);
    if (row.value.kind == package::ValueKind::List) {
      k["values"] = json::array();
      for (const auto& lv : row.value.values) {
        k["values"].push_back({{"value", std::string(lv.value)}, {"title_zh", std::string(lv.title)}});
      }
    }
    keys.push_back(std::move(k));
  }
  json also = json::array();
  for (const auto& g : v.alsoRead) also.push_back({{"key", std::string(g.key)}, {"title_zh", std::string(g.title)}});
  return {{"node", std::string(v.name)}, {"headers", headers}, {"keys", keys}, {"also_read", also}};
}

std::string codesMarkdown() {
  std::string out =
      "# The check codes of unitpack\n\nEach finding of the `check` tool ends in its code. Settings (`[checks]` in "
      "the mod's unitpack.toml) turn a code off or change its severity.\n\n| code | severity | finds | 查找 |\n"
      "|---|---|---|---|\n";
  for (const auto& c : model::kCodes) {
    out += "| `" + std::string(c.id) + "` | " + model::severityName(c.severity) + " | " + std::string(c.en) + " | " +
           std::string(c.zh) + " |\n";
  }
  return out;
}

}  // namespace

namespace {

// Where a resource stands in the list: the vocabularies in node order, the
// codes, then the mod's files in path order. A cursor is the URI of the last
// resource a page gave; the next page starts after its place, so a file
// added or removed between pages neither repeats nor hides another.
struct Place {
  int group = 0;     // 0 a vocabulary, 1 the codes, 2 a file
  size_t index = 0;  // a vocabulary's place among the nodes
  std::string path;  // a file's absolute path
};

bool before(const Place& a, const Place& b) {
  if (a.group != b.group) return a.group < b.group;
  if (a.group == 2) return model::inPathOrder(a.path, b.path);
  return a.index < b.index;
}

// The place a cursor names; ToolError when it is no URI of a resource.
Place placeOfCursor(Context& ctx, std::string_view cursor) {
  const auto& vocabularies = package::compiledVocabularies();
  if (cursor.starts_with(kVocabulary)) {
    for (size_t i = 0; i < vocabularies.size(); ++i) {
      if (cursor.substr(kVocabulary.size()) == vocabularies[i]->name) return {0, i, {}};
    }
  } else if (cursor == kCodes) {
    return {1, 0, {}};
  } else if (cursor.starts_with(kFiles)) {
    host::Decoded rel = host::percentDecode(cursor.substr(kFiles.size()));
    if (rel.ok() && !rel.text.empty() && !fs::path(rel.text).is_absolute()) {
      return {2, 0, (ctx.root() / rel.text).lexically_normal().string()};
    }
  }
  throw ToolError{std::string(cursor) + ": not a cursor of this server's resource list"};
}

}  // namespace

ResourcePage resources(Context& ctx, const std::string& cursor) {
  std::optional<Place> after;
  if (!cursor.empty()) after = placeOfCursor(ctx, cursor);
  ResourcePage page;
  // Whether the resource at `place` belongs on this page; once it is full, the next one says there is more.
  auto wanted = [&](const Place& place) {
    if (after && !before(*after, place)) return false;
    if (page.resources.size() < kResourcesPerPage) return true;
    page.nextCursor = page.resources.back().uri;
    return false;
  };
  const auto& vocabularies = package::compiledVocabularies();
  for (size_t i = 0; i < vocabularies.size() && !page.nextCursor; ++i) {
    if (!wanted({0, i, {}})) continue;
    std::string node(vocabularies[i]->name);
    page.resources.push_back(
        {std::string(kVocabulary) + node, "vocabulary/" + node, "The keys of the " + node + " section type",
         "Every key of the " + node +
             " section type: its Chinese title and hint, edit type, value type, default and values.",
         "application/json"});
  }
  if (!page.nextCursor && wanted({1, 0, {}})) {
    page.resources.push_back({std::string(kCodes), "codes", "The check codes",
                              "What each code of the check tool finds, its default severity, in English and Chinese.",
                              "text/markdown"});
  }
  if (page.nextCursor) return page;
  model::Mod& mod = ctx.mod();
  for (const auto* f : mod.files()) {
    std::string rel = ctx.shown(f->path());
    if (fs::path(rel).is_absolute()) continue;  // a file of the mod outside the folder served
    if (!wanted({2, 0, f->pathName})) {
      if (page.nextCursor) break;
      continue;
    }
    page.resources.push_back(
        {std::string(kFiles) + host::encodePath(rel), rel, rel,
         f->kind == model::FileKind::Template ? "a template file of the mod" : "a unit file of the mod", "text/plain"});
  }
  return page;
}

std::optional<json> readResource(Context& ctx, const std::string& uri) {
  std::string_view u(uri);
  if (u.substr(0, kVocabulary.size()) == kVocabulary) {
    const auto* v = package::findVocabulary(u.substr(kVocabulary.size()));
    if (!v) return std::nullopt;
    return json{{"uri", uri}, {"mimeType", "application/json"}, {"text", vocabularyJson(*v).dump(1)}};
  }
  if (u == kCodes) return json{{"uri", uri}, {"mimeType", "text/markdown"}, {"text", codesMarkdown()}};
  if (u.substr(0, kFiles.size()) == kFiles) {
    host::Decoded rel = host::percentDecode(u.substr(kFiles.size()));
    if (!rel.ok()) {
      throw ToolError{uri + ": a bad percent escape at character " +
                      std::to_string(kFiles.size() + *rel.badEscape + 1)};
    }
    fs::path p = ctx.confined(rel.text);
    host::ReadResult read = host::readUserFile(p, {host::kMaxUserFileBytes, true, "unit file"});
    if (read.failure == host::ReadResult::Failure::Missing) return std::nullopt;
    if (!read.ok()) throw ToolError{read.message};
    return json{{"uri", uri}, {"mimeType", "text/plain"}, {"text", std::move(read.bytes)}};
  }
  return std::nullopt;
}

}  // namespace unitpack::mcp
