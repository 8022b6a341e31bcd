/*
 * Maps the editor's open documents to mod models and keeps those models in step with the unsaved
 * text. touched() only marks a URI dirty; modOf(), mods() and folderMod() find a mod by its root,
 * scan its folder once if it qualifies, and end in sync(), which parses the dirty documents again.
 * A scan reads disk text, so the open documents under that root are marked once more to let sync()
 * put the editor's text back. With a confining folder set, documents outside it are refused before
 * they reach a mod.
 */
#include "lsp/state/workspace.h"

#include <algorithm>

#include "host/uri.h"
#include "model/merge.h"

namespace unitpack::lsp {

namespace {

// Compares whole path components, so /mods/ab is not inside /mods/a; a folder counts as inside
// itself. Nothing is looked up on disk.
bool isInside(const fs::path& file, const fs::path& folder) {
  auto f = file.begin(), d = folder.begin();
  for (; d != folder.end(); ++d, ++f) {
    if (d->empty()) continue;  // a trailing slash
    if (f == file.end() || *f != *d) return false;
  }
  return true;
}

}  // namespace

std::optional<fs::path> pathOfUri(std::string_view uri) { return host::pathOfFileUri(uri); }

std::string uriOfPath(const fs::path& path) { return host::fileUri(path); }

void Workspace::confine(const fs::path& folder) {
  std::error_code ec;
  fs::path real = fs::weakly_canonical(fs::absolute(folder), ec);
  confinedTo_ = ec ? fs::absolute(folder).lexically_normal() : real;
  setFolders(std::move(folders_));
}

void Workspace::setFolders(std::vector<fs::path> folders) {
  std::erase_if(folders, [this](const fs::path& f) { return !allowed(f); });
  folders_ = std::move(folders);
}

bool Workspace::allowed(const fs::path& path) const {
  const fs::path& folder = confinedTo_;
  if (folder.empty()) return true;
  std::error_code ec;
  fs::path real = fs::weakly_canonical(path, ec);
  // Both spellings must lie inside: the normalised one stops /m/../x, the resolved one stops a
  // link in /m that leads elsewhere. A path that cannot be resolved is refused.
  return isInside(path.lexically_normal(), folder) && !ec && isInside(real, folder);
}

fs::path Workspace::rootOf(const fs::path& file) const {
  fs::path root = model::Mod::findRoot(file);
  const fs::path& confined = confinedTo_;
  // A mod-info.txt above the folder the workspace is confined to is not looked at.
  if (!confined.empty() && !isInside(root, confined)) return confined;
  std::error_code ec;
  if (fs::exists(root / "mod-info.txt", ec)) return root;
  // The innermost workspace folder that holds the file.
  const fs::path* best = nullptr;
  // Depth is counted in path components: with /w and /w/a both open, /w/a/x.ini gets /w/a whatever
  // their order.
  for (const auto& f : folders_) {
    if (isInside(file, f) && (!best || std::distance(f.begin(), f.end()) > std::distance(best->begin(), best->end()))) {
      best = &f;
    }
  }
  return best ? *best : file.parent_path();
}

// The scannable argument counts only when the entry is created; modOf() raises the flag later if
// needed. Confinement is set before the caller loads a file into the new mod.
Workspace::Entry& Workspace::entryFor(const fs::path& root, bool scannable) {
  auto& e = mods_[root];
  if (!e.mod) {
    e.mod = std::make_unique<model::Mod>(root);
    if (!confinedTo_.empty()) e.mod->confine(confinedTo_);
    e.scannable = scannable;
  }
  return e;
}

void Workspace::sync() {
  for (const auto& [uri, path] : openPaths_) {
    if (!dirty_.count(uri)) continue;
    if (OpenDocument* d = documents_.find(uri)) {
      Entry& e = entryFor(rootOf(path), false);
      // The edits are worked out from the earlier readAs_ record, so this must run before the
      // lines below replace that record and mark the text as read.
      const model::ModFile& f = e.mod->update(path, d->text(), editsSinceRead(*d, *e.mod, path));
      readAs_[uri] = {e.mod.get(), &f};
      d->markRead();
      if (!e.scanned) readInherited(*e.mod, f, 0);
    }
  }
  dirty_.clear();
}

const model::CommonEnds* Workspace::editsSinceRead(const OpenDocument& d, const model::Mod& mod,
                                                   const fs::path& path) const {
  auto it = readAs_.find(d.uri);
  // The unchanged ends hold only against the very text the edits began from, so a different mod or
  // a replaced file object calls for a full comparison.
  if (it == readAs_.end() || it->second.first != &mod || it->second.second != mod.file(path)) return nullptr;
  return d.sinceRead() == OpenDocument::SinceRead::Edited ? &d.unchangedEnds() : nullptr;
}

void Workspace::readInherited(model::Mod& mod, const model::ModFile& file, int depth) {
  if (depth > static_cast<int>(model::kMaxInheritanceDepth)) return;  // deeper is not followed, and reported
  std::set<fs::path> wanted;                                          // a path named many times is looked for once
  for (const auto& src : model::copySources(mod, file)) {
    if (src.path && !src.file) wanted.insert(*src.path);
  }
  // For /m/units/tank/a.ini under root /m this looks in /m/units/tank, /m/units and /m. The parent
  // of the filesystem root is itself, hence the second test before the break.
  for (fs::path dir = file.path().parent_path(); isInside(dir, mod.root()); dir = dir.parent_path()) {
    if (!mod.file(dir / "all-units.template")) wanted.insert(dir / "all-units.template");
    if (dir == mod.root() || dir == dir.parent_path()) break;
  }
  for (const auto& p : wanted) {
    std::error_code ec;
    // An open file is left to sync(), since reading the disk here would put old text over the
    // editor's.
    if (openUris_.count(p) || !fs::is_regular_file(p, ec)) continue;
    if (const model::ModFile* read = mod.reload(p)) readInherited(mod, *read, depth + 1);
  }
}

model::Mod* Workspace::folderMod() {
  if (folders_.empty()) return nullptr;
  fs::path root = model::Mod::findRoot(folders_.front());
  std::error_code ec;
  const fs::path& confined = confinedTo_;
  if (!fs::exists(root / "mod-info.txt", ec) || (!confined.empty() && !isInside(root, confined))) {
    root = folders_.front();
  }
  Entry& e = entryFor(root, true);
  if (!e.scanned) {
    e.mod->scan();
    e.scanned = true;
    // Recorded edits relate to editor text, which the scan has replaced with disk text; without
    // this, sync() could apply them to the wrong base. Documents of other mods merely pay for one
    // full comparison.
    readAs_.clear();  // every file read from disk
    for (const auto& [u, p] : openPaths_) {
      if (rootOf(p) == root) dirty_.insert(u);
    }
  }
  sync();
  return e.mod.get();
}

std::vector<std::string> Workspace::openDependants(const std::string& uri) {
  std::vector<std::string> out;
  auto path = pathOfUri(uri);
  if (!path || openPaths_.size() < 2) return out;  // no other open file to depend on it
  // modOf() syncs first, so dependants() answers from unsaved text.
  model::Mod* mod = modOf(uri);
  if (!mod) return out;
  for (const auto* f : mod->dependants(*path)) {
    auto it = openUris_.find(f->path());
    if (it != openUris_.end() && it->second != uri) out.push_back(it->second);
  }
  return out;
}

void Workspace::setConfiguredChecks(model::CheckSettings checks) {
  configuredChecks_ = std::move(checks);
  checks_.clear();
}

const model::CheckSettings& Workspace::checksOf(const model::Mod* mod) {
  if (!mod) return configuredChecks_;
  // The folders' settings are read once per mod and kept until setConfiguredChecks() empties the
  // cache, which also ends the life of the references returned from it.
  auto [it, fresh] = checks_.emplace(mod, configuredChecks_);
  if (fresh) {
    std::vector<std::string> problems;  // a bad unitpack.toml counts as none here: unitpack check reports it
    it->second.readFolders(*mod, problems);
  }
  return it->second;
}

model::Mod* Workspace::modOf(const std::string& uri) {
  auto path = pathOfUri(uri);
  if (!path || !allowed(*path)) return nullptr;
  // A document the store knows but touched() has not recorded is entered here, so that sync()
  // reads its text in this same call.
  if (documents_.find(uri) && !openPaths_.count(uri)) touched(uri);
  fs::path root = rootOf(*path);
  std::error_code ec;
  bool own =
      fs::exists(root / "mod-info.txt", ec) || std::find(folders_.begin(), folders_.end(), root) != folders_.end();
  Entry& e = entryFor(root, own);
  if (own && !e.scanned) {
    e.scannable = true;
    e.mod->scan();
    e.scanned = true;
    readAs_.clear();  // every file read from disk
    for (const auto& [u, p] : openPaths_) {
      if (rootOf(p) == root) dirty_.insert(u);  // the editor's text over the disk's
    }
  }
  sync();
  return e.mod.get();
}

const model::ModFile* Workspace::fileOf(const std::string& uri) {
  model::Mod* mod = modOf(uri);
  auto path = pathOfUri(uri);
  return mod && path ? mod->file(*path) : nullptr;
}

std::vector<model::Mod*> Workspace::mods() {
  for (const auto& f : folders_) {
    Entry& e = entryFor(f, true);
    if (!e.scanned) {
      e.mod->scan();
      e.scanned = true;
      readAs_.clear();
      for (const auto& [u, p] : openPaths_) {
        if (isInside(p, f)) dirty_.insert(u);
      }
    }
  }
  for (const auto& [uri, d] : documents_.all()) modOf(uri);
  sync();
  std::vector<model::Mod*> out;
  // Entries of mods_ are not erased, so the returned pointers last as long as the workspace.
  for (auto& [root, e] : mods_) out.push_back(e.mod.get());
  return out;
}

void Workspace::touched(const std::string& uri) {
  auto path = pathOfUri(uri);
  if (!path || !allowed(*path)) return;  // outside the folder the workspace is confined to: no mod's file
  openPaths_[uri] = *path;
  openUris_[*path] = uri;
  dirty_.insert(uri);
}

void Workspace::closed(const std::string& uri) {
  auto it = openPaths_.find(uri);
  if (it == openPaths_.end()) return;
  // Copied because erase(it) below destroys the original, and the path is needed after that.
  fs::path path = it->second;
  openUris_.erase(path);
  openPaths_.erase(it);
  dirty_.erase(uri);
  readAs_.erase(uri);
  auto m = mods_.find(rootOf(path));
  if (m == mods_.end()) return;
  if (m->second.scanned) {
    m->second.mod->reload(path);  // back to what the disk holds
  } else {
    m->second.mod->remove(path);
  }
}

std::string Workspace::uriOf(const fs::path& path) const {
  auto it = openUris_.find(path.lexically_normal());
  return it != openUris_.end() ? it->second : uriOfPath(path);
}

std::optional<int> Workspace::versionOf(const fs::path& path) const {
  auto it = openUris_.find(path.lexically_normal());
  if (it == openUris_.end()) return std::nullopt;
  OpenDocument* d = documents_.find(it->second);
  if (!d) return std::nullopt;
  return d->version;
}

}  // namespace unitpack::lsp
