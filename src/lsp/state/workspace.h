// The mods that the editor's files belong to, as mod models (model/mod.h),
// for navigation and mod-aware completion.
//
// A file belongs to the mod whose root is the nearest folder up that holds
// mod-info.txt; without one, to the editor's workspace folder that holds it;
// else it stands alone with the other open files of its folder and the files
// they inherit from (copyFrom, all-units.template), read on demand. A mod with a
// root of its own is read from disk on first use (scan); the open documents
// replace their files' disk text, and a closed document goes back to what the
// disk holds. Edits only mark a document; its file is parsed again when a
// request next reads the mod.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/state/documents.h"
#include "model/checks.h"
#include "model/mod.h"

namespace unitpack::lsp {

namespace fs = std::filesystem;

// The local path of a file:// URI (percent escapes decoded); nullopt for any
// other scheme, a remote host or a malformed escape.
std::optional<fs::path> pathOfUri(std::string_view uri);
// The file:// URI of an absolute path: every byte but unreserved ones and '/' escaped.
std::string uriOfPath(const fs::path& path);

class Workspace {
 public:
  explicit Workspace(DocumentStore& documents) : documents_(documents) {}

  // The editor's workspace folders (initialize's workspaceFolders or rootUri);
  // when confined, only those inside the folder.
  void setFolders(std::vector<fs::path> folders);
  // Confines the workspace to a folder (unitpack serve: the mod folder it
  // edits): a document outside it belongs to no mod, a mod's root is never
  // above it, and no mod reads a file outside it (model::Mod::confine).
  void confine(const fs::path& folder);
  // That folder (canonical); empty: none.
  const fs::path& confinedTo() const { return confinedTo_; }

  // An open document changed (or was opened): its file is parsed again when next read.
  void touched(const std::string& uri);
  // A document was closed: its file is read from disk again.
  void closed(const std::string& uri);

  // The mod of a document's file, up to date with every open document; nullptr
  // for a URI that names no local file.
  model::Mod* modOf(const std::string& uri);
  // The model's copy of that file (after modOf).
  const model::ModFile* fileOf(const std::string& uri);
  // Every mod of the workspace folders and of the open documents, up to date.
  std::vector<model::Mod*> mods();

  // The mod of the first workspace folder (or the mod root above it), scanned;
  // nullptr when the editor opened no folder.
  model::Mod* folderMod();
  // The open documents whose files read `uri`'s file when they load (copyFrom,
  // all-units.template), directly or through other files.
  std::vector<std::string> openDependants(const std::string& uri);

  // The [checks] settings: the configured ones, with each mod's unitpack.toml on top.
  void setConfiguredChecks(model::CheckSettings checks);
  const model::CheckSettings& checksOf(const model::Mod* mod);

  // The URI the editor uses for a file: the open document's own, else file://.
  std::string uriOf(const fs::path& path) const;
  // The version of the open document at `path`, if open.
  std::optional<int> versionOf(const fs::path& path) const;

 private:
  struct Entry {
    std::unique_ptr<model::Mod> mod;
    bool scanned = false;
    bool scannable = false;  // a root of its own: read the whole tree
  };
  fs::path rootOf(const fs::path& file) const;
  bool allowed(const fs::path& path) const;
  Entry& entryFor(const fs::path& root, bool scannable);
  void sync();
  // How a document's text differs from the model's copy of it, when that copy
  // is the text the editor's edits since were made on; nullptr: compare them.
  const model::CommonEnds* editsSinceRead(const OpenDocument& d, const model::Mod& mod, const fs::path& path) const;
  // A mod that is not scanned reads from disk the files an open file inherits from.
  void readInherited(model::Mod& mod, const model::ModFile& file, int depth);

  DocumentStore& documents_;
  std::vector<fs::path> folders_;
  std::map<fs::path, Entry> mods_;             // by root
  std::map<std::string, fs::path> openPaths_;  // open URI -> path
  std::map<fs::path, std::string> openUris_;   // path -> open URI
  std::set<std::string> dirty_;
  // The mod and the file each open document was last read into.
  std::map<std::string, std::pair<const model::Mod*, const model::ModFile*>> readAs_;
  fs::path confinedTo_;
  model::CheckSettings configuredChecks_;
  std::map<const model::Mod*, model::CheckSettings> checks_;
};

}  // namespace unitpack::lsp
