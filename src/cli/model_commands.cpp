#include "cli/model_commands.h"

#include <unistd.h>

#include <atomic>
#include <deque>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <sstream>
#include <thread>

#include "cli/check_text.h"
#include "host/files.h"
#include "host/ini.h"
#include "host/settings.h"
#include "model/checks.h"
#include "model/fixes.h"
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

const model::ModFile& namedFile(model::Mod& mod, const std::string& path) {
  // A file of the mod was read by the scan: it is read and held once. Any
  // other (outside the root, over the scan's limit, or one the scan could not
  // read) is read as input, whose errors say what is wrong with it.
  std::filesystem::path abs = std::filesystem::absolute(path).lexically_normal();
  const model::ModFile* scanned = mod.file(abs);
  if (scanned && scanned->readError.empty()) return *scanned;
  return mod.update(abs, std::move(readInput(path, "unit file", kMaxNamedFileBytes).text));
}

LoadedFile loadFile(const std::string& path, const std::string& root, model::KeptReferences kept) {
  LoadedFile loaded{model::Mod(modRoot(path, root), model::ModOptions{kept})};
  loaded.mod.scan();
  loaded.file = &namedFile(loaded.mod, path);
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

// The mods that the PATHs name, checked one after another: a few mods' folders
// are scanned at once ahead of the one being checked (a folder is walked on
// one thread, so one mod alone leaves most cores idle), and each mod is let go
// once its files are checked, so that a sweep of many mods holds a few at a
// time. The files come mod by mod, in the order their mods were first named.
class Workspace {
 public:
  Workspace(std::string root, std::ostream& err, bool progress, bool english)
      : root_(std::move(root)), err_(err), progress_(progress), english_(english) {}

  void add(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) throw UsageError{path + ": no such file or folder"};
    fs::path abs = fs::absolute(path).lexically_normal();
    bool folder = fs::is_directory(abs, ec);
    groupFor(folder ? abs : abs.parent_path(), path).named.push_back({std::move(abs), folder, path});
  }

  // Scans every mod before any is checked (what a report that begins with the
  // number of files needs) and picks the files: fileCount() is known then.
  void scanAll() {
    for (size_t i = 0; i < groups_.size(); ++i) ready(i);
  }

  // Checks every file on every core; `take` gets each file's findings in file
  // order, a batch at a time, as soon as they are known (on one thread at a time).
  void check(const model::CheckSettings& settings,
             const std::function<void(const model::ModFile&, std::vector<model::Finding>&&)>& take) {
    for (size_t i = 0; i < groups_.size(); ++i) {
      Group& g = ready(i);
      bool shown = progress_ && g.picked.size() >= 50;
      std::mutex screen;  // the progress line and the findings written under it
      auto report = [&](size_t done) {
        std::lock_guard lock(screen);
        err_ << '\r' << checkingProgress(done, g.picked.size(), english_) << std::flush;
      };
      auto give = [&](size_t index, std::vector<model::Finding>&& found) {
        std::lock_guard lock(screen);
        if (shown && !found.empty()) err_ << "\r\033[K" << std::flush;
        take(*g.picked[index].second, std::move(found));
      };
      // One check of each file, never another parse: the sections' memos would be held for nothing.
      model::checkFiles(g.picked, settings, 0, give, shown ? std::function<void(size_t)>(report) : nullptr,
                        model::SectionMemos::Drop);
      if (shown) err_ << "\r\033[K" << std::flush;
      if (keep_) continue;
      g.picked = {};
      g.mod.reset();  // its findings are written: the mod is let go
    }
  }

  size_t fileCount() const { return fileCount_; }
  const fs::path& firstRoot() const { return firstRoot_; }
  // Keeps every mod after its check (what fixing the files needs).
  void keepMods() { keep_ = true; }

 private:
  struct Named {
    fs::path abs;
    bool folder;
    std::string written;
  };
  struct Group {
    fs::path root;
    std::vector<Named> named;
    std::future<std::unique_ptr<model::Mod>> scan;
    std::unique_ptr<model::Mod> mod;
    bool pickedDone = false;
    std::vector<std::pair<const model::Mod*, const model::ModFile*>> picked;
  };
  // Mods scanned at once: enough walks to keep the cores busy, few enough
  // that a sweep holds little.
  static constexpr size_t kScansAhead = 4;

  std::string root_;
  std::ostream& err_;
  bool progress_;
  bool english_;  // the progress line's language
  std::deque<Group> groups_;
  std::map<fs::path, size_t> byRoot_;
  size_t fileCount_ = 0;
  fs::path firstRoot_;
  bool keep_ = false;

  Group& groupFor(const fs::path& start, const std::string& written) {
    fs::path root = root_.empty() ? model::Mod::findRoot(start) : fs::absolute(root_).lexically_normal();
    if (!root_.empty()) {
      fs::path rel = start.lexically_relative(root);
      if (rel.empty() || *rel.begin() == "..") throw UsageError{written + ": not inside the mod root " + root_};
    }
    if (firstRoot_.empty()) firstRoot_ = root;
    auto [it, added] = byRoot_.emplace(root, groups_.size());
    if (added) groups_.push_back({root, {}, {}, nullptr, false, {}});
    return groups_[it->second];
  }

  void startScan(size_t i) {
    Group& g = groups_[i];
    if (g.scan.valid() || g.mod || g.pickedDone) return;
    g.scan = std::async(std::launch::async, [root = g.root] {
      // A one-shot check: each section's references are worked out as it is checked.
      auto mod = std::make_unique<model::Mod>(root, model::ModOptions{model::KeptReferences::Inheritance});
      mod->scan();
      return mod;
    });
  }

  // Mod i scanned and its files picked; the scans of the next few begun.
  Group& ready(size_t i) {
    for (size_t j = i; j < std::min(groups_.size(), i + kScansAhead); ++j) startScan(j);
    Group& g = groups_[i];
    if (g.pickedDone) return g;
    g.mod = g.scan.get();
    std::set<const model::ModFile*> seen;
    auto pick = [&](const model::ModFile* f) {
      if (seen.insert(f).second) g.picked.emplace_back(g.mod.get(), f);
    };
    for (const auto& n : g.named) {
      if (!n.folder) {
        pick(&namedFile(*g.mod, n.written));
        continue;
      }
      for (const auto* f : g.mod->files()) {
        fs::path rel = f->path().lexically_relative(n.abs);
        if (!rel.empty() && *rel.begin() != "..") pick(f);
      }
    }
    g.pickedDone = true;
    fileCount_ += g.picked.size();
    return g;
  }
};

std::string sarifLevel(model::Severity s) {
  return s == model::Severity::Error ? "error" : s == model::Severity::Warning ? "warning" : "note";
}

// The SARIF report, written as the files come.
class SarifReport {
 public:
  SarifReport(std::ostream& out, bool en) : en_(en), writer_(out, document(), "results") {}

  void add(const std::string& path, const std::vector<model::Finding>& found) {
    std::string uri = fs::path(path).generic_string();
    for (const auto& f : found) {
      model::Place at = model::placeOf(f);
      writer_.add({{"ruleId", f.code},
                   {"ruleIndex", ruleIndex(f.code)},
                   {"level", sarifLevel(f.severity)},
                   {"message", {{"text", en_ ? f.en : f.zh}}},
                   {"locations",
                    {{{"physicalLocation",
                       {{"artifactLocation", {{"uri", uri}}},
                        {"region",
                         {{"startLine", at.line},
                          {"startColumn", at.column},
                          {"endLine", at.endLine},
                          {"endColumn", at.endColumn}}}}}}}}});
    }
  }
  void finish() { writer_.finish(); }

 private:
  bool en_;
  model::JsonArrayWriter writer_;

  // A rule's place in the report's rules: its place in the registry.
  static size_t ruleIndex(model::Code code) { return static_cast<size_t>(code); }

  // The whole report with no results yet.
  static nlohmann::ordered_json document() {
    nlohmann::ordered_json rules = nlohmann::ordered_json::array();
    for (size_t i = 0; i < model::kCodeCount; ++i) {
      const auto code = static_cast<model::Code>(i);
      const model::CodeInfo& c = model::info(code);
      // The rules' texts are in English, as code-scanning services show them; the messages follow --lang.
      std::string help = std::string(c.fixEn) + "\n\nExample:\n" + std::string(c.example) + "\n\nFixed:\n" +
                         std::string(c.fixed.empty() ? "(the lines removed)" : c.fixed);
      rules.push_back({{"id", c.id},
                       {"shortDescription", {{"text", c.en}}},
                       {"fullDescription", {{"text", c.whyEn}}},
                       {"help", {{"text", help}}},
                       {"helpUri", model::helpUri(code)},
                       {"defaultConfiguration", {{"level", sarifLevel(c.severity)}}},
                       {"properties", {{"certainFix", c.certainFix}}}});
    }
    nlohmann::ordered_json run = {
        {"tool",
         {{"driver", {{"name", "unitpack"}, {"informationUri", "https://example.org/unitpack"}, {"rules", rules}}}}},
        {"columnKind", "unicodeCodePoints"},
        {"results", nlohmann::ordered_json::array()}};
    return {{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"}, {"version", "2.1.0"}, {"runs", {run}}};
  }
};

}  // namespace

// The merged unit written out as a unit file: each section once, each key once.
std::string unitText(const model::MergedUnit& unit) {
  size_t size = 0;
  for (const auto& s : unit.sections) {
    size += s.name.size() + 3;
    for (const auto& k : s.keys) size += k.key.size() + k.value.size() + 3;
  }
  std::string out;
  out.reserve(size);
  for (const auto& s : unit.sections) {
    out.append("[").append(s.name).append("]\n");
    for (const auto& k : s.keys) out.append(k.key).append(": ").append(k.value) += '\n';
  }
  return out;
}

namespace {

// The text the diagnosis judges: the file as written, or its merged unit. The
// diagnosis asks only whether the sections and keys a unit needs are there, so
// the merge holds those alone (MergeScope::Required) and a large unit's merge
// is never written out whole. The mod read for the merge is gone when it
// returns: the later phases hold the text alone. Without --literal, a file
// whose completeness the checks do not judge (not loaded as a unit, or
// inheriting what cannot be seen) is not diagnosed: `judged` says why.
std::string diagnosedText(const DiagnoseArgs& a, model::Completeness& judged) {
  judged = model::Completeness::Judged;
  if (a.literal) {
    modRoot(a.file, a.root);  // a root that is no folder is refused either way
    return std::move(readInput(a.file, "unit file", kMaxNamedFileBytes).text);
  }
  LoadedFile loaded = loadFile(a.file, a.root, model::KeptReferences::Inheritance);
  model::MergedUnit merged = model::merge(loaded.mod, *loaded.file, model::MergeScope::Required);
  judged = model::completenessOf(*loaded.file, merged);
  return judged == model::Completeness::Judged ? unitText(merged) : std::string();
}

}  // namespace

int diagnoseCommand(const CommonOptions& o, const DiagnoseArgs& a, std::ostream& out, std::ostream& err) {
  model::Completeness judged{};
  std::string text = diagnosedText(a, judged);
  if (judged != model::Completeness::Judged) {
    auto [zh, en] = model::notJudgedReason(judged);
    if (o.json) {
      out << nlohmann::ordered_json{{"events", nlohmann::json::array()}, {"not_judged", {{"zh", zh}, {"en", en}}}}.dump(
                 2)
          << '\n';
    } else {
      out << a.file << ": " << zh << "（--literal 只看文件本身的文本）\n"
          << a.file << ": " << en << " (--literal judges the file's text alone)\n";
    }
    return 0;
  }
  Session session(o, out, err, a.file, std::move(text));
  Session::Shown before = session.shown();
  session.callPackageFunction("diagnosis");
  session.finish();
  // What the package's dialog shows: something missing; its toast: nothing
  // missing. The text is read again only when it showed neither: a text that
  // does not parse gets no dialog at all, which is said here rather than
  // passed as clean.
  if (session.shown().dialogs > before.dialogs) return 1;
  if (session.shown().toasts > before.toasts) return 0;
  host::IniArray::Failure failure{};
  auto missing = package::findMissing(session.host().editor().getText(), &failure);
  if (!missing) {
    err << "unitpack: " << a.file << ":" << failure.line << ": the diagnosis shows nothing: " << failure.what
        << " (first on line " << failure.firstLine << ")\n";
    return 1;
  }
  return missing->empty() ? 0 : 1;
}

// A file the certain fixes change: its text as checked and as fixed.
struct FixedFile {
  fs::path path;
  std::string shown;  // as the output names it
  std::string before, after;
  size_t fixes = 0;
};

// The changed lines of a fixed file as a unified diff, three lines of context
// around each change. A certain fix never adds or removes a line.
void writeDiff(const FixedFile& f, std::ostream& out) {
  auto lines = [](const std::string& text) {
    std::vector<std::string_view> split;
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find('\n', at);
      end = end == std::string::npos ? text.size() : end + 1;
      split.emplace_back(text.data() + at, end - at);
      at = end;
    }
    return split;
  };
  const auto a = lines(f.before), b = lines(f.after);
  const size_t n = std::min(a.size(), b.size());
  std::vector<size_t> changed;
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) changed.push_back(i);
  }
  out << "--- " << f.shown << "\n+++ " << f.shown << "\n";
  auto put = [&](char sign, std::string_view line) {
    out << sign << line;
    if (line.empty() || line.back() != '\n') out << "\n\\ No newline at end of file\n";
  };
  constexpr size_t kContext = 3;
  for (size_t c = 0; c < changed.size();) {
    const size_t first = changed[c] >= kContext ? changed[c] - kContext : 0;
    size_t last = changed[c];
    size_t d = c;
    while (d + 1 < changed.size() && changed[d + 1] <= last + 2 * kContext + 1) last = changed[++d];
    last = std::min(n - 1, last + kContext);
    out << "@@ -" << first + 1 << ',' << last - first + 1 << " +" << first + 1 << ',' << last - first + 1 << " @@\n";
    for (size_t i = first; i <= last; ++i) {
      if (a[i] == b[i]) {
        put(' ', a[i]);
      } else {
        put('-', a[i]);
        put('+', b[i]);
      }
    }
    c = d + 1;
  }
}

// Writes every fixed file, or none: each file must still hold what was
// checked, and a file that cannot be written puts back the ones written before
// it. Throws the first problem (naming the file) when nothing was written.
// Every write goes through writeAllOrNothing alone.
void writeAllOrNothing(const std::vector<FixedFile>& files) {
  std::vector<host::FileStamp> stamps;
  for (const auto& f : files) {
    host::ReadResult now = host::readUserFile(f.path, {host::kMaxUserFileBytes, false, "unit file"});
    if (!now.ok()) throw UsageError{now.message + "; nothing was fixed"};
    if (now.bytes != f.before) throw UsageError{f.shown + ": changed since it was checked; nothing was fixed"};
    stamps.push_back(now.stamp);
  }
  for (size_t i = 0; i < files.size(); ++i) {
    host::WriteOptions options;
    options.unchangedSince = stamps[i];
    host::WriteResult w = host::writeUserFile(files[i].path, files[i].after, options);
    if (w.ok()) continue;
    std::string lost;
    for (size_t j = 0; j < i; ++j) {
      host::WriteResult back = host::writeUserFile(files[j].path, files[j].before);
      if (!back.ok()) lost += "; " + back.message;
    }
    throw UsageError{w.message + (lost.empty() ? "; nothing was fixed" : lost)};
  }
}

bool englishMessages(const CommonOptions& o, const std::string& lang, std::ostream& err) {
  if (!lang.empty()) {
    if (lang != "zh" && lang != "en") throw UsageError{"--lang takes zh or en, not " + lang};
    return lang == "en";
  }
  std::string problem;
  std::optional<fs::path> file;
  if (!o.configFile.empty()) file = fs::path(o.configFile);
  auto configured = host::loadLanguage(file, problem);
  if (!problem.empty()) {
    if (file) throw UsageError{problem};
    err << "unitpack: warning: " << problem << '\n';
  }
  return configured == "en";
}

int checkCommand(const CommonOptions& o, const CheckArgs& a, std::ostream& out, std::ostream& err) {
  bool en = englishMessages(o, a.lang, err);
  std::optional<model::Severity> lowest = model::severityNamed(a.severity.empty() ? "warning" : a.severity);
  if (!lowest) throw UsageError{"--severity takes error, warning or note, not " + a.severity};
  if (a.notes) {
    if (!a.severity.empty() && *lowest != model::Severity::Note) {
      throw UsageError{"--notes shows every severity; give either --notes or --severity " + a.severity};
    }
    lowest = model::Severity::Note;
  }
  if (a.color != "auto" && a.color != "always" && a.color != "never") {
    throw UsageError{"--color takes auto, always or never, not " + a.color};
  }
  if (a.fix && a.diff) throw UsageError{"--diff shows the fixes without writing them; give either --fix or --diff"};
  if ((a.fix || a.diff) && (a.sarif || o.json)) throw UsageError{"--fix and --diff print no --json or --sarif report"};
  if (a.fix || a.diff) {
    Workspace ws(a.root, err, a.progress && isTerminal(err), en);
    for (const auto& p : a.paths) ws.add(p);
    ws.keepMods();
    model::CheckSettings settings = checkSettings(o, ws.firstRoot(), err);
    std::map<const model::ModFile*, std::vector<model::Finding>> fixable;
    std::vector<const model::ModFile*> order;
    ws.check(settings, [&](const model::ModFile& file, std::vector<model::Finding>&& found) {
      for (auto& f : found) {
        if (f.fixes.empty()) continue;
        auto& into = fixable[&file];
        if (into.empty()) order.push_back(&file);
        into.push_back(std::move(f));
      }
    });
    std::vector<FixedFile> fixed;
    size_t count = 0;
    for (const auto* file : order) {
      auto fixes = model::certainFixes(*file, fixable[file]);
      if (fixes.empty()) continue;
      count += fixes.size();
      fixed.push_back({file->path(), shownPath(file->path()), std::string(file->source.text()),
                       model::applyFixes(*file, fixes), fixes.size()});
    }
    if (a.diff) {
      for (const auto& f : fixed) writeDiff(f, out);
      return fixed.empty() ? 0 : 1;
    }
    writeAllOrNothing(fixed);
    if (count > 0) {
      err << (en ? "fixed " + std::to_string(count) + (count == 1 ? " finding" : " findings") + " in " +
                       std::to_string(fixed.size()) + (fixed.size() == 1 ? " file" : " files")
                 : "修复了 " + std::to_string(fixed.size()) + " 个文件中的 " + std::to_string(count) + " 个问题")
          << '\n';
    }
    CheckArgs again = a;
    again.fix = false;
    return checkCommand(o, again, out, err);  // what remains
  }
  Workspace ws(a.root, err, a.progress && isTerminal(err), en);
  for (const auto& p : a.paths) ws.add(p);
  model::CheckSettings settings = checkSettings(o, ws.firstRoot(), err);
  // Each file's findings are written a batch at a time, as soon as the files
  // before it are checked, and dropped; the path is worked out once per file.
  bool error = false;
  auto each = [&](const std::function<void(const std::string& path, const std::vector<model::Finding>&)>& write) {
    std::string shown;  // the file's name, not its address: a mod checked is let go
    std::string path;
    ws.check(settings, [&](const model::ModFile& file, std::vector<model::Finding>&& found) {
      for (const auto& f : found) error = error || f.severity == model::Severity::Error;
      if (found.empty()) return;
      if (shown != file.pathName) {
        shown = file.pathName;
        path = shownPath(file.path());
      }
      write(path, found);
    });
  };
  if (a.sarif) {
    SarifReport report(out, en);
    each([&](const std::string& path, const std::vector<model::Finding>& found) { report.add(path, found); });
    report.finish();
  } else if (o.json) {
    ws.scanAll();  // the report begins with the number of files
    model::CheckJson report(out, ws.fileCount(), en);
    each([&](const std::string& path, const std::vector<model::Finding>& found) { report.add(path, found); });
    report.finish();
  } else {
    CheckText report(out, {en, *lowest, colourFor(a.color, out)});
    each([&](const std::string& path, const std::vector<model::Finding>& found) { report.add(path, found); });
    report.finish(ws.fileCount());
  }
  return error ? 1 : 0;
}

}  // namespace unitpack::cli
