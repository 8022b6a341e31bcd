/*
 * Confines a client's paths to one folder and keeps the mod and the package between calls. The
 * constructor fixes root_ as a canonical path, which confined and mod compare against. mod()
 * replaces the loaded mod with a fresh scan, so pointers taken from the previous one end there;
 * file() looks its path up in the mod that is loaded. The package is opened when engine() or
 * translator() first needs it, and later calls reuse it.
 */
#include "mcp/context.h"

#include <ostream>
#include <stdexcept>

#include "engine/document.h"
#include "package/open.h"

namespace unitpack::mcp {

namespace {

// Compares whole path components, not text: with root /m/a, the path /m/ab gives ../ab and is
// outside, though it starts with the same letters.
bool inside(const fs::path& root, const fs::path& p) {
  fs::path rel = p.lexically_relative(root);
  return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

Context::Context(ServerOptions options) : options_(std::move(options)) {
  std::error_code ec;
  if (!fs::is_directory(options_.modFolder, ec)) {
    throw std::runtime_error(options_.modFolder.string() + ": not a folder");
  }
  root_ = fs::canonical(options_.modFolder);
}

Context::~Context() = default;

fs::path Context::confined(std::string_view relative) const {
  std::string given(relative);
  if (given.empty()) throw ToolError{"no path given: name a file or folder inside the mod folder"};
  if (given.find('\0') != std::string::npos) throw ToolError{"the path holds a NUL byte"};
  fs::path p(given);
  // On Windows a path such as C:x has a root name without being absolute, and root_ / p would drop
  // root_ when the drive differs.
  if (p.is_absolute() || p.has_root_name()) {
    throw ToolError{given + ": an absolute path; give a path relative to the mod folder"};
  }
  fs::path joined = (root_ / p).lexically_normal();
  if (joined != root_ && !inside(root_, joined)) throw ToolError{given + ": leads outside the mod folder"};
  std::error_code ec;
  // Resolves links in the part that exists and accepts a missing tail, so a file that is not there
  // yet passes. The test on joined alone would miss a link inside the folder that points out of
  // it.
  fs::path resolved = fs::weakly_canonical(joined, ec);
  if (ec) throw ToolError{given + ": cannot be resolved: " + ec.message()};
  if (resolved != root_ && !inside(root_, resolved)) {
    throw ToolError{given + ": a link that leads outside the mod folder"};
  }
  return joined;
}

std::string Context::shown(const fs::path& path) const {
  fs::path rel = path.lexically_relative(root_);
  if (rel.empty() || *rel.begin() == "..") return path.string();
  return rel.generic_string();
}

model::Mod& Context::mod() {
  mod_ = std::make_unique<model::Mod>(model::Mod::findRoot(root_));
  mod_->scan();
  // A link to a file outside the folder is none of the mod's files here.
  std::vector<fs::path> outside;
  for (const auto* f : mod_->files()) {
    std::error_code ec;
    fs::path p = f->path();
    if (!fs::is_symlink(p, ec)) continue;
    fs::path target = fs::weakly_canonical(p, ec);
    // A link that cannot be resolved counts as outside. Removal waits until the walk over files()
    // is done.
    if (ec || !inside(root_, target)) outside.push_back(p);
  }
  for (const auto& p : outside) mod_->remove(p);
  return *mod_;
}

const model::ModFile& Context::file(std::string_view relative) {
  fs::path p = confined(relative);
  std::string given(relative);
  std::error_code ec;
  if (!fs::exists(p, ec)) throw ToolError{given + ": no such file in the mod folder"};
  if (fs::is_directory(p, ec)) throw ToolError{given + ": is a folder, not a unit file"};
  // Rescanning here would destroy the mod a caller got from mod() earlier in the same tool call,
  // so a scan happens just when none is loaded.
  model::Mod& m = mod_ ? *mod_ : mod();
  const model::ModFile* f = m.file(p);
  if (!f) throw ToolError{given + ": not a unit (.ini) or template (.template) file of the mod"};
  if (!f->readError.empty()) throw ToolError{f->readError};
  return *f;
}

void Context::loadPackage() {
  // engine_ is set after the open has succeeded, so a failed open is tried again at the next call.
  if (engine_) return;
  package::OpenOptions o;
  o.archive = fs::path(options_.packageFile);
  if (!options_.prefsFile.empty()) o.preferences = fs::path(options_.prefsFile);
  o.versionCode = options_.versionCode;
  try {
    auto opened = package::open(std::move(o));
    host_ = std::move(opened.host);
    for (const auto& w : opened.warnings) {
      if (options_.log) *options_.log << "unitpack mcp: warning: " << w << '\n';
    }
  } catch (const package::OpenError& e) {
    throw ToolError{std::string("the package cannot be opened: ") + e.what()};
  }
  engine_ = std::make_unique<engine::Engine>(host_->registry());
  translator_ = std::make_unique<engine::Translator>(host_->registry());
}

const engine::Engine& Context::engine() {
  loadPackage();
  return *engine_;
}

const engine::Translator& Context::translator() {
  loadPackage();
  return *translator_;
}

Position positionIn(const model::ModFile& f, int line, int column, const std::string& where) {
  if (line < 1 || column < 1) throw ToolError{where + ": line and column are numbers from 1"};
  if (line > f.source.lineCount()) {
    throw ToolError{where + ": past the end of the file (" + std::to_string(f.source.lineCount()) + " lines)"};
  }
  std::string_view text = f.source.line(line - 1);
  // In "核心: 1" column 3 is the colon: two characters stand before it, six bytes in UTF-8, so the
  // byte is 6.
  auto byte = engine::byteOffsetOfColumn(text, static_cast<size_t>(column - 1));
  if (!byte) {
    throw ToolError{where + ": past the end of line " + std::to_string(line) + " (" +
                    std::to_string(model::codePoints(text, static_cast<int>(text.size()))) + " characters)"};
  }
  return {line - 1, static_cast<int>(*byte)};
}

}  // namespace unitpack::mcp
