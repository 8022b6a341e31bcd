// What the tools of `unitpack mcp` work on: one mod folder, whose paths are
// confined to it, read afresh for each call (an agent edits the files between
// calls), and the package, loaded once when a tool first needs it.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/translator.h"
#include "host/host.h"
#include "model/checks.h"
#include "model/mod.h"

namespace unitpack::mcp {

namespace fs = std::filesystem;

struct ServerOptions {
  fs::path modFolder = ".";
  std::string packageFile;  // empty: unitpack.zip beside the executable
  std::string prefsFile;    // empty: the preferences stay in memory
  int versionCode = 60;
  model::CheckSettings checks;  // the settings file's [checks]; the mod's unitpack.toml goes on top
  std::ostream* log = nullptr;  // where the server says what went wrong (standard error)
};

// A tool's failure: one line saying what went wrong and where; the client
// sees it as a tool result with isError.
struct ToolError {
  std::string message;
};

class Context {
 public:
  // Throws std::runtime_error when the folder is not one.
  explicit Context(ServerOptions options);
  ~Context();

  const fs::path& root() const { return root_; }
  const ServerOptions& options() const { return options_; }

  // The path a client gives (relative to the mod folder), made absolute;
  // refused (ToolError) when it is empty, absolute, climbs out with "..", or
  // leads out through a link.
  fs::path confined(std::string_view relative) const;
  // A path as the tools show it: relative to the mod folder, with '/'.
  std::string shown(const fs::path& path) const;

  // The mod as it is on disk now.
  model::Mod& mod();
  // A unit or template file of the mod, confined and read (ToolError when it is none).
  const model::ModFile& file(std::string_view relative);

  // The loaded package's engine and translator (ToolError when the package cannot be opened).
  const engine::Engine& engine();
  const engine::Translator& translator();

 private:
  ServerOptions options_;
  fs::path root_;  // canonical
  std::unique_ptr<model::Mod> mod_;
  std::unique_ptr<host::Host> host_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::Translator> translator_;
  void loadPackage();
};

// A place in a file as the tools give and take it: 1-based, columns in characters.
struct Position {
  int line = 0, byte = 0;  // the model's: 0-based line, byte in it
};
// Line and column (1-based, characters) in a file's text; ToolError past its end.
Position positionIn(const model::ModFile& f, int line, int column, const std::string& where);

}  // namespace unitpack::mcp
