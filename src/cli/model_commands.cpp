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
#include "package/other/diagnosis.h"
#include "model/checks.h"
#include "model/merge.h"
#include "model/merged_view.h"
#include "model/mod.h"

namespace unitpack::cli {

namespace {

// The mod around a file named on the command line, with that file read
// through the command line's input reader.
struct LoadedFile {
  model::Mod mod;
  const model::ModFile* file = nullptr;
};

model::fs::path modRoot(const std::string& path, const std::string& root) {
  if (root.empty()) return model::Mod::findRoot(path);
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) throw UsageError{root + ": the mod root is not a folder"};
  return root;
}

LoadedFile loadFile(const std::string& path, const std::string& root) {
  std::string text = readInputFile(path);
  LoadedFile loaded{model::Mod(modRoot(path, root))};
  loaded.mod.scan();
  loaded.file = &loaded.mod.update(std::filesystem::absolute(path), text);
  return loaded;
}

}  // namespace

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
  model::CheckSettings settings;
  auto readFile = [&](const fs::path& file, bool required) {
    std::error_code ec;
    if (!fs::exists(file, ec)) {
      if (required) throw UsageError{file.string() + ": no such settings file"};
      return;
    }
    std::string text = readInputFile(file.string()), error;
    auto flat = host::parseFlatToml(text, error);
    if (!flat) {
      if (required) throw UsageError{file.string() + ":" + error};
      err << "unitpack: warning: " << file.string() << ":" << error << " (ignored)\n";
      return;
    }
    std::vector<std::string> problems;
    settings.read(*flat, problems);
    for (const auto& p : problems) err << "unitpack: warning: " << file.string() << ": " << p << '\n';
  };
  if (!o.configFile.empty()) {
    readFile(o.configFile, true);
  } else {
    readFile(host::defaultConfigFile(), false);
  }
  readFile(root / "unitpack.toml", false);
  return settings;
}

struct Located {
  model::Finding finding;
  std::string path;  // as shown
  int line, column, endLine, endColumn;  // 1-based, code points
};

std::string shownPath(const fs::path& p) {
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  fs::path rel = ec ? p : p.lexically_relative(cwd);
  if (rel.empty() || *rel.begin() == "..") return p.string();
  return rel.string();
}

Located locate(const model::Finding& f) {
  const auto& lines = f.file->source.lines;
  auto column = [&](int line, int byte) {
    if (line < 0 || line >= static_cast<int>(lines.size())) return 1;
    return model::codePoints(lines[static_cast<size_t>(line)], byte) + 1;
  };
  return {f, shownPath(f.file->path), f.span.line + 1, column(f.span.line, f.span.begin), f.span.line + 1,
          column(f.span.line, f.span.end)};
}

// The files that a PATH names: a file, or every unit and template file under a folder.
struct Target {
  std::shared_ptr<model::Mod> mod;
  std::vector<const model::ModFile*> files;
};

class Workspace {
 public:
  Workspace(std::string root, std::ostream& err, bool progress) : root_(std::move(root)), err_(err), progress_(progress) {}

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
  std::vector<Located> check(const model::CheckSettings& settings) {
    std::vector<std::vector<Located>> per(picked_.size());
    std::atomic<size_t> next{0}, done{0};
    auto work = [&] {
      for (size_t i = next++; i < picked_.size(); i = next++) {
        for (auto& f : model::checkFile(*picked_[i].first, *picked_[i].second, settings)) per[i].push_back(locate(f));
        ++done;
      }
    };
    unsigned n = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < n && t < picked_.size(); ++t) pool.emplace_back(work);
    bool shown = progress_ && picked_.size() >= 50;
    if (shown) {
      // The main thread reports progress while the pool works.
      std::thread reporter([&] {
        while (done < picked_.size()) {
          err_ << "\rchecking " << done << "/" << picked_.size() << " files" << std::flush;
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
      });
      work();
      for (auto& t : pool) t.join();
      reporter.join();
      err_ << "\r\033[K" << std::flush;
    } else {
      work();
      for (auto& t : pool) t.join();
    }
    std::vector<Located> out;
    for (auto& v : per) {
      for (auto& l : v) out.push_back(std::move(l));
    }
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

nlohmann::json jsonReport(const std::vector<Located>& found, size_t files, bool en) {
  nlohmann::ordered_json j;
  j["files"] = files;
  j["diagnostics"] = nlohmann::ordered_json::array();
  for (const auto& l : found) {
    j["diagnostics"].push_back({{"file", l.path},
                                {"line", l.line},
                                {"column", l.column},
                                {"end_line", l.endLine},
                                {"end_column", l.endColumn},
                                {"severity", model::severityName(l.finding.severity)},
                                {"code", l.finding.code},
                                {"message", en ? l.finding.en : l.finding.zh}});
  }
  return nlohmann::json::parse(j.dump());
}

std::string sarifLevel(model::Severity s) {
  return s == model::Severity::Error ? "error" : s == model::Severity::Warning ? "warning" : "note";
}

nlohmann::ordered_json sarifReport(const std::vector<Located>& found, bool en) {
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
    results.push_back(
        {{"ruleId", l.finding.code},
         {"ruleIndex", ruleIndex[l.finding.code]},
         {"level", sarifLevel(l.finding.severity)},
         {"message", {{"text", en ? l.finding.en : l.finding.zh}}},
         {"locations",
          {{{"physicalLocation",
             {{"artifactLocation", {{"uri", fs::path(l.path).generic_string()}}},
              {"region",
               {{"startLine", l.line}, {"startColumn", l.column}, {"endLine", l.endLine}, {"endColumn", l.endColumn}}}}}}}}});
  }
  nlohmann::ordered_json run = {
      {"tool", {{"driver", {{"name", "unitpack"}, {"informationUri", "https://example.org/unitpack"}, {"rules", rules}}}}},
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
    for (const auto& k : s.keys) out += k.key + ": " + k.value + "\n";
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
  std::vector<Located> found = ws.check(settings);
  if (a.sarif) {
    out << sarifReport(found, en).dump(2) << '\n';
  } else if (o.json) {
    out << jsonReport(found, ws.fileCount(), en).dump(2) << '\n';
  } else {
    for (const auto& l : found) {
      out << l.path << ':' << l.line << ':' << l.column << ": " << model::severityName(l.finding.severity) << ": "
          << (en ? l.finding.en : l.finding.zh) << " [" << l.finding.code << "]\n";
    }
  }
  bool error = std::any_of(found.begin(), found.end(),
                           [](const Located& l) { return l.finding.severity == model::Severity::Error; });
  return error ? 1 : 0;
}

}  // namespace unitpack::cli
