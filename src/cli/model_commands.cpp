#include "cli/model_commands.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <sstream>
#include <thread>

#include "host/ini.h"
#include "host/settings.h"
#include "model/checks.h"
#include "model/merge.h"
#include "model/merged_view.h"
#include "model/mod.h"
#include "model/report.h"
#include "package/other/diagnosis.h"

namespace unitpack::cli {

model::fs::path modRoot(const std::string& path, const std::string& root) {
  if (root.empty()) return model::Mod::findRoot(path);
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) throw UsageError{root + ": the mod root is not a folder"};
  return root;
}

LoadedFile loadFile(const std::string& path, const std::string& root) {
  LoadedFile loaded{model::Mod(modRoot(path, root))};
  loaded.mod.scan();
  // A file of the mod was read by the scan: it is read and held once. Any
  // other (outside the root, or one the scan could not read) is read as input,
  // whose errors say what is wrong with it.
  std::filesystem::path abs = std::filesystem::absolute(path).lexically_normal();
  const model::ModFile* scanned = loaded.mod.file(abs);
  loaded.file = scanned && scanned->readError.empty() ? scanned : &loaded.mod.update(abs, readInputFile(path));
  return loaded;
}

std::string shownPath(const model::fs::path& p) {
  std::error_code ec;
  model::fs::path cwd = model::fs::current_path(ec);
  model::fs::path rel = ec ? p : p.lexically_relative(cwd);
  if (rel.empty() || *rel.begin() == "..") return p.string();
  return rel.string();
}

// A named settings file that is missing is bad input; problems in it only warn.
model::CheckSettings configuredChecks(const CommonOptions& o, std::ostream& err) {
  model::CheckSettings settings;
  std::vector<std::string> problems;
  if (!o.configFile.empty()) {
    std::error_code ec;
    if (!std::filesystem::exists(o.configFile, ec)) throw UsageError{o.configFile + ": no such settings file"};
    settings.readFile(o.configFile, problems);
  } else {
    settings.readFile(host::defaultConfigFile(), problems);
  }
  for (const auto& p : problems) err << "unitpack: warning: " << p << '\n';
  return settings;
}

int showCommand(const CommonOptions& o, const ShowArgs& a, std::ostream& out, std::ostream&) {
  LoadedFile loaded = loadFile(a.file, a.root);
  model::MergedUnit unit = a.merged ? model::merge(loaded.mod, *loaded.file) : model::literal(*loaded.file);
  if (o.json) {
    out << model::mergedJson(loaded.mod, unit).dump(2) << '\n';
  } else {
    out << model::mergedText(loaded.mod, unit);
  }
  return 0;
}

namespace {

namespace fs = std::filesystem;

// The [checks] settings: the settings file, then unitpack.toml at the mod root.
model::CheckSettings checkSettings(const CommonOptions& o, const fs::path& root, std::ostream& err) {
  model::CheckSettings settings = configuredChecks(o, err);
  std::vector<std::string> problems;
  settings.readFile(root / "unitpack.toml", problems);
  for (const auto& p : problems) err << "unitpack: warning: " << p << '\n';
  return settings;
}

// The files that a PATH names: a file, or every unit and template file under a folder.
struct Target {
  std::shared_ptr<model::Mod> mod;
  std::vector<const model::ModFile*> files;
};

class Workspace {
 public:
  Workspace(std::string root, std::ostream& err, bool progress)
      : root_(std::move(root)), err_(err), progress_(progress) {}

  void add(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) throw UsageError{path + ": no such file or folder"};
    fs::path abs = fs::absolute(path).lexically_normal();
    bool folder = fs::is_directory(abs, ec);
    auto& mod = modFor(folder ? abs : abs.parent_path(), path);
    if (!folder) {
      const model::ModFile* f = mod.file(abs);
      if (!f) f = &mod.update(abs, readInputFile(path));
      if (!f->readError.empty()) throw UsageError{f->readError};
      pick(mod, f);
      return;
    }
    for (const auto* f : mod.files()) {
      fs::path rel = f->path.lexically_relative(abs);
      if (!rel.empty() && *rel.begin() != "..") pick(mod, f);
    }
  }

  // Every finding, checked on every core, in file order.
  std::vector<model::Located> check(const model::CheckSettings& settings) {
    bool shown = progress_ && picked_.size() >= 50;
    auto report = [&](size_t done) {
      err_ << "\rchecking " << done << "/" << picked_.size() << " files" << std::flush;
    };
    auto found = model::checkFiles(picked_, settings, 0, shown ? std::function<void(size_t)>(report) : nullptr);
    if (shown) err_ << "\r\033[K" << std::flush;
    std::vector<model::Located> out;
    out.reserve(found.size());
    for (auto& f : found) out.push_back(model::locate(std::move(f), shownPath));
    return out;
  }

  size_t fileCount() const { return picked_.size(); }
  const fs::path& firstRoot() const { return firstRoot_; }

 private:
  std::string root_;
  std::ostream& err_;
  bool progress_;
  std::map<fs::path, std::unique_ptr<model::Mod>> mods_;
  std::vector<std::pair<const model::Mod*, const model::ModFile*>> picked_;
  std::set<const model::ModFile*> seen_;
  fs::path firstRoot_;

  model::Mod& modFor(const fs::path& start, const std::string& written) {
    fs::path root = root_.empty() ? model::Mod::findRoot(start) : fs::absolute(root_).lexically_normal();
    if (!root_.empty()) {
      fs::path rel = start.lexically_relative(root);
      if (rel.empty() || *rel.begin() == "..") throw UsageError{written + ": not inside the mod root " + root_};
    }
    if (firstRoot_.empty()) firstRoot_ = root;
    auto& slot = mods_[root];
    if (!slot) {
      slot = std::make_unique<model::Mod>(root);
      slot->scan();
    }
    return *slot;
  }

  void pick(const model::Mod& mod, const model::ModFile* f) {
    if (seen_.insert(f).second) picked_.emplace_back(&mod, f);
  }
};

std::string sarifLevel(model::Severity s) {
  return s == model::Severity::Error ? "error" : s == model::Severity::Warning ? "warning" : "note";
}

nlohmann::ordered_json sarifReport(const std::vector<model::Located>& found, bool en) {
  nlohmann::ordered_json rules = nlohmann::ordered_json::array();
  std::map<std::string, size_t> ruleIndex;
  for (const auto& c : model::checkTable()) {
    ruleIndex[std::string(c.code)] = rules.size();
    rules.push_back({{"id", c.code},
                     {"shortDescription", {{"text", en ? c.en : c.zh}}},
                     {"defaultConfiguration", {{"level", sarifLevel(c.severity)}}}});
  }
  nlohmann::ordered_json results = nlohmann::ordered_json::array();
  for (const auto& l : found) {
    results.push_back({{"ruleId", l.finding.code},
                       {"ruleIndex", ruleIndex[std::string(l.finding.code)]},
                       {"level", sarifLevel(l.finding.severity)},
                       {"message", {{"text", en ? l.finding.en : l.finding.zh}}},
                       {"locations",
                        {{{"physicalLocation",
                           {{"artifactLocation", {{"uri", fs::path(l.path).generic_string()}}},
                            {"region",
                             {{"startLine", l.line},
                              {"startColumn", l.column},
                              {"endLine", l.endLine},
                              {"endColumn", l.endColumn}}}}}}}}});
  }
  nlohmann::ordered_json run = {
      {"tool",
       {{"driver", {{"name", "unitpack"}, {"informationUri", "https://example.org/unitpack"}, {"rules", rules}}}}},
      {"columnKind", "unicodeCodePoints"},
      {"results", results}};
  return {{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"}, {"version", "2.1.0"}, {"runs", {run}}};
}

}  // namespace

// The merged unit written out as a unit file: each section once, each key once.
std::string unitText(const model::MergedUnit& unit) {
  std::string out;
  for (const auto& s : unit.sections) {
    out += "[" + s.name + "]\n";
    for (const auto& k : s.keys) {
      out.append(k.key).append(": ").append(k.value) += '\n';
    }
  }
  return out;
}

int diagnoseCommand(const CommonOptions& o, const DiagnoseArgs& a, std::ostream& out, std::ostream& err) {
  LoadedFile loaded = loadFile(a.file, a.root);
  std::string text = a.literal ? readInputFile(a.file) : unitText(model::merge(loaded.mod, *loaded.file));
  Session session(o, out, err, a.file, text);
  session.callPackageFunction("diagnosis");
  session.finish();
  // What the package's dialog shows: something missing. A text that does not
  // parse gets no dialog at all, which is said here rather than passed as clean.
  host::IniArray::Failure failure{};
  auto ini = host::IniArray::parse(text, &failure);
  if (!ini) {
    err << "unitpack: " << a.file << ":" << failure.line << ": the diagnosis shows nothing: " << failure.what
        << " (first on line " << failure.firstLine << ")\n";
    return 1;
  }
  return package::findMissing(*ini).empty() ? 0 : 1;
}

int checkCommand(const CommonOptions& o, const CheckArgs& a, std::ostream& out, std::ostream& err) {
  if (a.lang != "zh" && a.lang != "en") throw UsageError{"--lang: " + a.lang + " is neither zh nor en"};
  bool en = a.lang == "en";
  Workspace ws(a.root, err, a.progress && ::isatty(STDERR_FILENO));
  for (const auto& p : a.paths) ws.add(p);
  model::CheckSettings settings = checkSettings(o, ws.firstRoot(), err);
  std::vector<model::Located> found = ws.check(settings);
  if (a.sarif) {
    out << sarifReport(found, en).dump(2) << '\n';
  } else if (o.json) {
    out << model::checkJson(found, ws.fileCount(), en).dump(2) << '\n';
  } else {
    for (const auto& l : found) {
      out << l.path << ':' << l.line << ':' << l.column << ": " << model::severityName(l.finding.severity) << ": "
          << (en ? l.finding.en : l.finding.zh) << " [" << l.finding.code << "]\n";
    }
  }
  bool error = std::any_of(found.begin(), found.end(),
                           [](const model::Located& l) { return l.finding.severity == model::Severity::Error; });
  return error ? 1 : 0;
}

}  // namespace unitpack::cli
