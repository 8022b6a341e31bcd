#include "cli/model_commands.h"

#include <malloc.h>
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

#include "cli/check_fixes.h"
#include "cli/check_text.h"
#include "host/files.h"
#include "host/ini.h"
#include "host/settings.h"
#include "host/uri.h"
#include "model/baseline.h"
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

// The mods that the PATHs name, checked one after another: a few mods' folders
// are scanned at once ahead of the one being checked (a folder is walked on
// one thread, so one mod alone leaves most cores idle), and each mod is let go
// once its files are checked, so that a sweep of many mods holds a few at a
// time. The files come mod by mod, in the order their mods were first named.
class Workspace {
 public:
  // `jobs`: the threads to scan and check on (0: one per core).
  Workspace(std::string root, std::ostream& err, bool progress, bool english, unsigned jobs)
      : root_(std::move(root)),
        err_(err),
        progress_(progress),
        english_(english),
        jobs_(jobs ? jobs : std::max(1u, std::thread::hardware_concurrency())) {}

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
  // `take` also gets the root of the file's mod. `configured` are the settings
  // file's [checks]: each mod's unitpack.toml files go on top (a problem with
  // one is a warning).
  using Take = std::function<void(const fs::path& root, const model::ModFile&, std::vector<model::Finding>&&)>;
  void check(const model::CheckSettings& configured, const Take& take) {
    for (size_t i = 0; i < groups_.size(); ++i) {
      Group& g = ready(i);
      g.settings = configured;
      std::vector<std::string> problems;
      g.settings.readFolders(*g.mod, problems);
      for (const auto& p : problems) err_ << "unitpack: warning: " << p << '\n';
      const model::CheckSettings& settings = g.settings;
      bool shown = progress_ && g.picked.size() >= 50;
      std::mutex screen;  // the progress line and the findings written under it
      auto report = [&](size_t done) {
        std::lock_guard lock(screen);
        err_ << '\r' << checkingProgress(done, g.picked.size(), english_) << std::flush;
      };
      auto give = [&](size_t index, std::vector<model::Finding>&& found) {
        std::lock_guard lock(screen);
        if (shown && !found.empty()) err_ << "\r\033[K" << std::flush;
        take(g.root, *g.picked[index].second, std::move(found));
      };
      // One check of each file, never another parse: the sections' memos would be held for nothing.
      model::checkFiles(g.picked, settings, jobs_, give, shown ? std::function<void(size_t)>(report) : nullptr,
                        model::SectionMemos::Drop);
      if (shown) err_ << "\r\033[K" << std::flush;
      if (keep_) continue;
      g.picked = {};
      g.mod.reset();  // its findings are written: the mod is let go
    }
  }

  size_t fileCount() const { return fileCount_; }
  // The mods' roots, in the order they were first named.
  std::vector<fs::path> roots() const {
    std::vector<fs::path> out;
    for (const auto& g : groups_) out.push_back(g.root);
    return out;
  }
  // Keeps every mod after its check (what fixing the files needs).
  void keepMods() { keep_ = true; }
  // Of a kept mod, the one that holds `file` and the settings it was checked with; nullptr when none.
  std::pair<model::Mod*, const model::CheckSettings*> modHolding(const fs::path& file) {
    for (auto& g : groups_) {
      if (g.mod && g.mod->file(file)) return {g.mod.get(), &g.settings};
    }
    return {nullptr, nullptr};
  }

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
    model::CheckSettings settings;  // the configured ones with the mod's unitpack.toml files
  };
  // Mods scanned at once: enough walks to keep the cores busy, few enough
  // that a sweep holds little.
  static constexpr size_t kScansAhead = 4;

  std::string root_;
  std::ostream& err_;
  bool progress_;
  bool english_;   // the progress line's language
  unsigned jobs_;  // threads
  std::deque<Group> groups_;
  std::map<fs::path, size_t> byRoot_;
  size_t fileCount_ = 0;
  bool keep_ = false;

  Group& groupFor(const fs::path& start, const std::string& written) {
    fs::path root = root_.empty() ? model::Mod::findRoot(start) : fs::absolute(root_).lexically_normal();
    if (!root_.empty()) {
      fs::path rel = start.lexically_relative(root);
      if (rel.empty() || *rel.begin() == "..") throw UsageError{written + ": not inside the mod root " + root_};
    }
    auto [it, added] = byRoot_.emplace(root, groups_.size());
    if (added) groups_.push_back({root, {}, {}, nullptr, false, {}, {}});
    return groups_[it->second];
  }

  void startScan(size_t i) {
    Group& g = groups_[i];
    if (g.scan.valid() || g.mod || g.pickedDone) return;
    g.scan = std::async(std::launch::async, [root = g.root, threads = scanThreads()] {
      // A one-shot check: each section's references are worked out as it is checked.
      auto mod = std::make_unique<model::Mod>(root, model::ModOptions{model::KeptReferences::Inheritance});
      mod->scan(threads);
      return mod;
    });
  }

  // The threads of each scan: the scans that run at once share the cores
  // (each with a pool of its own for every core, a sweep ran four times as
  // many threads as cores, and paid for it in system time and contention).
  unsigned scanThreads() const {
    unsigned atOnce = static_cast<unsigned>(std::min(groups_.size(), scansAhead()));
    return std::max(1u, jobs_ / std::max(1u, atOnce));
  }
  // Mods scanned at once: no more than the threads (--jobs 1 scans one mod at a time).
  size_t scansAhead() const { return std::min<size_t>(kScansAhead, jobs_); }

  // Mod i scanned and its files picked; the scans of the next few begun.
  Group& ready(size_t i) {
    for (size_t j = i; j < std::min(groups_.size(), i + scansAhead()); ++j) startScan(j);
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

// A finding as the baseline and the SARIF report know it: its line's
// fingerprint, which finding of that fingerprint it is in its file (1 for the
// first), and whether the baseline holds it back.
struct Known {
  std::string fingerprint;
  size_t occurrence = 1;
  bool baselined = false;
};

// The SARIF report, written as the files come. A file is named by a URI
// relative to its mod's root, which the run names by a base id: SRCROOT for
// the first mod checked, SRCROOT2, SRCROOT3… for the others; a file outside
// its mod's root by its file: URI.
class SarifReport {
 public:
  SarifReport(std::ostream& out, bool en, const std::vector<fs::path>& roots, bool baseline)
      : en_(en), baseline_(baseline), writer_(out, document(roots), "results") {
    for (size_t i = 0; i < roots.size(); ++i) baseIds_[roots[i]] = baseId(i);
  }

  void add(const fs::path& root, const fs::path& file, const std::vector<model::Finding>& found,
           const std::vector<Known>& known) {
    nlohmann::ordered_json artifact = artifactOf(root, file);
    for (size_t i = 0; i < found.size(); ++i) {
      const model::Finding& f = found[i];
      model::Place at = model::placeOf(f);
      nlohmann::ordered_json result = {{"ruleId", f.code},
                                       {"ruleIndex", ruleIndex(f.code)},
                                       {"level", sarifLevel(f.severity)},
                                       {"message", {{"text", en_ ? f.en : f.zh}}},
                                       {"locations",
                                        {{{"physicalLocation",
                                           {{"artifactLocation", artifact},
                                            {"region",
                                             {{"startLine", at.line},
                                              {"startColumn", at.column},
                                              {"endLine", at.endLine},
                                              {"endColumn", at.endColumn}}}}}}}},
                                       {"partialFingerprints", fingerprints(known[i])}};
      if (baseline_) result["baselineState"] = known[i].baselined ? "unchanged" : "new";
      writer_.add(result);
    }
  }

  // A finding of the baseline that this check no longer finds in a file it checked: it stands for the
  // whole file, its `lines` lines.
  void addAbsent(const fs::path& root, const fs::path& file, int lines, std::string_view code, const Known& known) {
    nlohmann::ordered_json result = {{"ruleId", code}};
    if (auto c = model::codeNamed(code)) result["ruleIndex"] = ruleIndex(*c);
    result["message"] = {{"text", en_ ? "in the baseline, and no longer found" : "基线中的这个问题已不再出现"}};
    result["locations"] = {
        {{"physicalLocation",
          {{"artifactLocation", artifactOf(root, file)}, {"region", {{"startLine", 1}, {"endLine", lines}}}}}}};
    result["partialFingerprints"] = fingerprints(known);
    result["baselineState"] = "absent";
    writer_.add(result);
  }

  void finish() { writer_.finish(); }

 private:
  bool en_, baseline_;
  model::JsonArrayWriter writer_;
  std::map<fs::path, std::string> baseIds_;

  static std::string baseId(size_t i) { return i == 0 ? "SRCROOT" : "SRCROOT" + std::to_string(i + 1); }

  nlohmann::ordered_json artifactOf(const fs::path& root, const fs::path& file) const {
    fs::path rel = file.lexically_relative(root);
    auto id = baseIds_.find(root);
    if (rel.empty() || *rel.begin() == ".." || id == baseIds_.end()) return {{"uri", host::fileUri(file)}};
    return {{"uri", host::encodePath(rel.generic_string())}, {"uriBaseId", id->second}};
  }

  // As code-scanning services take them: the fingerprint of the line, and
  // which of the file's findings of that fingerprint it is.
  static nlohmann::ordered_json fingerprints(const Known& k) {
    return {{"unitpackLine/v1", k.fingerprint + ":" + std::to_string(k.occurrence)}};
  }

  // A rule's place in the report's rules: its place in the registry.
  static size_t ruleIndex(model::Code code) { return static_cast<size_t>(code); }

  // The whole report with no results yet.
  static nlohmann::ordered_json document(const std::vector<fs::path>& roots) {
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
    nlohmann::ordered_json bases = nlohmann::ordered_json::object();
    for (size_t i = 0; i < roots.size(); ++i) {
      // A base is a folder: its URI ends in '/'.
      std::string uri = host::fileUri(roots[i]);
      if (uri.back() != '/') uri += '/';
      fs::path name = (roots[i].has_filename() ? roots[i] : roots[i].parent_path()).filename();
      bases[baseId(i)] = {{"uri", uri}, {"description", {{"text", "The root of the mod " + name.string()}}}};
    }
    nlohmann::ordered_json run = {{"tool",
                                   {{"driver",
                                     {{"name", "unitpack"},
                                      {"version", UNITPACK_VERSION},
                                      {"semanticVersion", UNITPACK_VERSION},
                                      {"informationUri", model::informationUri()},
                                      {"rules", rules}}}}},
                                  {"originalUriBaseIds", bases},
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

namespace {

// The folder a baseline names its files from: its own.
fs::path baselineFolder(const std::string& file) { return fs::absolute(file).lexically_normal().parent_path(); }

// Each finding of a check with its fingerprint and, given a baseline, whether
// the baseline holds it back (each entry of the baseline holds back as many
// findings as its count). It also keeps which files were checked, so that
// what the baseline holds of them and was not found can be told.
class FindingMarks {
 public:
  FindingMarks(std::optional<model::Baseline> baseline, fs::path folder)
      : folder_(std::move(folder)), left_(std::move(baseline)) {
    if (left_) given_ = *left_;
  }

  // A file's name in the baseline.
  std::string keyPath(const fs::path& file) const { return file.lexically_relative(folder_).generic_string(); }

  // A batch of a file's findings, the files in order (a file's batches one after another).
  std::vector<Known> mark(const fs::path& root, const model::ModFile& file, const std::vector<model::Finding>& found) {
    if (file.pathName != file_) {
      file_ = file.pathName;
      key_ = keyPath(file.path());
      seen_.clear();
      checked_.emplace(key_, Checked{root, file.path(), std::max(1, file.source.lineCount())});
    }
    std::vector<Known> known(found.size());
    for (size_t i = 0; i < found.size(); ++i) {
      known[i].fingerprint = model::lineFingerprint(found[i]);
      known[i].occurrence = ++seen_[known[i].fingerprint];
      known[i].baselined =
          left_ && left_->take({key_, std::string(model::codeId(found[i].code)), known[i].fingerprint});
      held_ += known[i].baselined;
    }
    return known;
  }

  size_t held() const { return held_; }

  // The baseline's findings in the files checked that the check did not find.
  struct Gone {
    fs::path root, file;
    int lines;  // the file's
    std::string code;
    Known known;
  };
  std::vector<Gone> gone() const {
    std::vector<Gone> out;
    if (!left_) return out;
    for (const auto& [key, count] : left_->left()) {
      auto checked = checked_.find(key.file);
      if (checked == checked_.end()) continue;
      size_t taken = given_.left().at(key) - count;
      for (size_t n = 1; n <= count; ++n) {
        const Checked& c = checked->second;
        out.push_back({c.root, c.file, c.lines, key.code, {key.fingerprint, taken + n, false}});
      }
    }
    return out;
  }

 private:
  fs::path folder_;
  std::optional<model::Baseline> left_;  // what is left to hold back
  model::Baseline given_;
  std::string file_, key_;              // the file being marked
  std::map<std::string, size_t> seen_;  // its findings so far, by fingerprint
  struct Checked {
    fs::path root, file;
    int lines;
  };
  std::map<std::string, Checked> checked_;  // by name in the baseline
  size_t held_ = 0;
};

// check --baseline FILE --update: the findings of the files checked become the
// baseline's entries for them; the entries of other files are kept while
// those files are there. Written atomically, never half.
int updateBaseline(const CommonOptions& o, const CheckArgs& a, bool en, std::ostream& err) {
  model::Baseline baseline;
  FindingMarks marks(std::nullopt, baselineFolder(a.baseline));
  std::error_code ec;
  if (fs::exists(a.baseline, ec)) {
    std::string problem;
    if (auto old = model::Baseline::read(a.baseline, problem)) {
      baseline = std::move(*old);
    } else {
      err << "unitpack: warning: " << problem << "; it is written anew\n";
    }
  }
  Workspace ws(a.root, err, a.progress && isTerminal(err), en, a.jobs);
  for (const auto& p : a.paths) ws.add(p);
  model::CheckSettings settings = configuredChecks(o, err);
  std::set<std::string> checked;
  ws.check(settings, [&](const fs::path& root, const model::ModFile& file, std::vector<model::Finding>&& batch) {
    std::string key = marks.keyPath(file.path());
    if (checked.insert(key).second) baseline.dropFile(key);
    auto known = marks.mark(root, file, batch);
    for (size_t i = 0; i < batch.size(); ++i) {
      baseline.add({key, std::string(model::codeId(batch[i].code)), known[i].fingerprint});
    }
  });
  // The entries of a file that is gone go with it.
  const fs::path folder = baselineFolder(a.baseline);
  for (const auto& file : baseline.files()) {
    if (!checked.count(file) && !fs::exists(folder / file, ec)) baseline.dropFile(file);
  }
  host::WriteResult w = host::writeUserFile(a.baseline, baseline.text());
  if (!w.ok()) throw UsageError{w.message};
  size_t n = baseline.size(), files = baseline.files().size();
  if (en) {
    err << a.baseline << ": the baseline holds " << grouped(n) << (n == 1 ? " finding" : " findings") << " of "
        << grouped(files) << (files == 1 ? " file" : " files") << '\n';
  } else {
    err << a.baseline << "：基线记下了 " << grouped(files) << " 个文件中的 " << grouped(n) << " 个问题\n";
  }
  return 0;
}

}  // namespace

namespace {

// A sweep's threads come and go with each mod, and glibc gives a new thread
// an arena of its own (up to eight a core): the memory a mod's parse took in
// one arena is used again only by the threads that arena serves, so a sweep
// kept about a mod's worth of freed memory in each (2.1 times one copy's
// peak for 20 copies of the corpus's mods). Eight arenas reuse it (1.5
// times) at the same processor time; two or four contend for the lock.
// Set before any thread allocates: glibc fixes the number at its second arena.
void shareMallocArenas() {
#ifdef M_ARENA_MAX
  mallopt(M_ARENA_MAX, 8);
#endif
}

}  // namespace

int checkCommand(const CommonOptions& o, const CheckArgs& a, std::ostream& out, std::ostream& err) {
  shareMallocArenas();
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
  if (a.update && a.baseline.empty()) throw UsageError{"--update writes the file that --baseline FILE names"};
  if (a.update && (a.sarif || o.json || a.fix || a.diff)) {
    throw UsageError{
        "--update writes the baseline and prints no report; give it without --sarif, --json, --fix or --diff"};
  }
  if (a.fix || a.diff) {
    Workspace ws(a.root, err, a.progress && isTerminal(err), en, a.jobs);
    for (const auto& p : a.paths) ws.add(p);
    ws.keepMods();
    model::CheckSettings settings = configuredChecks(o, err);
    std::map<const model::ModFile*, std::vector<model::Finding>> fixable;
    std::vector<const model::ModFile*> order;
    ws.check(settings, [&](const fs::path&, const model::ModFile& file, std::vector<model::Finding>&& found) {
      for (auto& f : found) {
        if (f.fixes.empty()) continue;
        auto& into = fixable[&file];
        if (into.empty()) order.push_back(&file);
        into.push_back(std::move(f));
      }
    });
    std::vector<FixedFile> fixed;
    for (const auto* file : order) {
      auto fixes = model::certainFixes(*file, fixable[file]);
      if (fixes.empty()) continue;
      fixed.push_back({file->path(), shownPath(file->path()), std::string(file->source.text()),
                       model::applyFixes(*file, fixes), fixes.size()});
    }
    fixWhatFixesUncover(fixed, [&](const fs::path& file) { return ws.modHolding(file); });
    size_t count = 0;
    for (const auto& f : fixed) count += f.fixes;
    if (a.diff) {
      for (const auto& f : fixed) writeDiff(f, out);
      return fixed.empty() ? 0 : 1;
    }
    writeFixedFiles(fixed);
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
  if (a.update) return updateBaseline(o, a, en, err);
  std::optional<FindingMarks> marks;
  if (!a.baseline.empty()) {
    std::string problem;
    auto baseline = model::Baseline::read(a.baseline, problem);
    if (!baseline) throw UsageError{problem};
    marks.emplace(std::move(baseline), baselineFolder(a.baseline));
  } else if (a.sarif) {
    marks.emplace(std::nullopt, fs::path());  // the fingerprints alone
  }
  Workspace ws(a.root, err, a.progress && isTerminal(err), en, a.jobs);
  for (const auto& p : a.paths) ws.add(p);
  model::CheckSettings settings = configuredChecks(o, err);
  // Each file's findings are written a batch at a time, as soon as the files
  // before it are checked, and dropped; the path is worked out once per file.
  // A finding the baseline holds back counts for nothing: neither the exit
  // status, nor the text or the JSON (the SARIF report marks it unchanged).
  bool error = false;
  using Write = std::function<void(const fs::path& root, const model::ModFile& file, const std::string& path,
                                   std::vector<model::Finding>& found, const std::vector<Known>& known)>;
  auto each = [&](const Write& write) {
    std::string shown;  // the file's name, not its address: a mod checked is let go
    std::string path;
    ws.check(settings, [&](const fs::path& root, const model::ModFile& file, std::vector<model::Finding>&& found) {
      std::vector<Known> known = marks ? marks->mark(root, file, found) : std::vector<Known>(found.size());
      for (size_t i = 0; i < found.size(); ++i) {
        error = error || (found[i].severity == model::Severity::Error && !known[i].baselined);
      }
      if (found.empty()) return;
      if (shown != file.pathName) {
        shown = file.pathName;
        path = shownPath(file.path());
      }
      write(root, file, path, found, known);
    });
  };
  auto shownOnly = [](std::vector<model::Finding>& found, const std::vector<Known>& known) {
    size_t kept = 0;
    for (size_t i = 0; i < found.size(); ++i) {
      if (known[i].baselined) continue;
      if (kept != i) found[kept] = std::move(found[i]);
      ++kept;
    }
    found.erase(found.begin() + static_cast<std::ptrdiff_t>(kept), found.end());
  };
  if (a.sarif) {
    SarifReport report(out, en, ws.roots(), !a.baseline.empty());
    each([&](const fs::path& root, const model::ModFile& file, const std::string&, std::vector<model::Finding>& found,
             const std::vector<Known>& known) { report.add(root, file.path(), found, known); });
    for (const auto& g : marks->gone()) report.addAbsent(g.root, g.file, g.lines, g.code, g.known);
    report.finish();
  } else if (o.json) {
    ws.scanAll();  // the report begins with the number of files
    model::CheckJson report(out, ws.fileCount(), en);
    each([&](const fs::path&, const model::ModFile&, const std::string& path, std::vector<model::Finding>& found,
             const std::vector<Known>& known) {
      shownOnly(found, known);
      if (!found.empty()) report.add(path, found);
    });
    report.finish();
  } else {
    CheckText report(out, {en, *lowest, colourFor(a.color, out)});
    each([&](const fs::path&, const model::ModFile&, const std::string& path, std::vector<model::Finding>& found,
             const std::vector<Known>& known) {
      shownOnly(found, known);
      if (!found.empty()) report.add(path, found);
    });
    if (marks && !a.baseline.empty()) report.baselined(marks->held(), marks->gone().size());
    report.finish(ws.fileCount());
  }
  return error ? 1 : 0;
}

}  // namespace unitpack::cli
