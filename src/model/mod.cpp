#include "model/mod.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "engine/translator.h"
#include "host/files.h"
#include "host/registry.h"
#include "host/text.h"
#include "model/key_info.h"
#include "model/references.h"
#include "model/resource_check.h"
#include "package/game_data.h"
#include "package/package.h"

namespace unitpack::model {

namespace {

// The package's key and value translations, read from Chinese to English: a
// file as translation leaves it is read as its English form.
struct ToEnglish {
  host::Registry registry;
  std::unique_ptr<engine::Translator> translator;
  // The Chinese texts in plain ASCII (X for the key x): read as their key
  // only under a header written in Chinese, since an English file may write
  // them by mistake.
  std::unordered_set<std::string> ascii;

  ToEnglish() {
    for (auto& e : package::buildKeyTranslations(package::findVocabulary)) {
      if (!e.regex && !hasNonAscii(e.chinese)) ascii.insert(e.chinese);
      registry.keyTranslation(e.english, e.chinese, e.regex);
    }
    auto values = package::buildBooleanValues();
    registry.valueTranslation(values.keys, values.pairs, values.keyRegex, values.valueRegex);
    translator = std::make_unique<engine::Translator>(registry);
  }

  static bool hasNonAscii(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  }
};

const ToEnglish& toEnglish() {
  static const ToEnglish translations;
  return translations;
}

// A Chinese header or key line as its English form.
EnglishForm englishName(const WrittenName& written) {
  const ToEnglish& t = toEnglish();
  if (written.header) {
    auto english = t.translator->key("[" + std::string(written.name) + "]", engine::Direction::ToEnglish);
    if (english && english->size() >= 2 && english->front() == '[' && english->back() == ']') {
      return {english->substr(1, english->size() - 2), std::nullopt};
    }
    return {};
  }
  if (!ToEnglish::hasNonAscii(written.name) && !(written.chineseSection && t.ascii.count(std::string(written.name)))) {
    return {};
  }
  auto line = t.translator->keyLine(written.name, written.value, engine::Direction::ToEnglish);
  if (!line) return {};
  EnglishForm out;
  out.name = std::move(line->key);
  if (line->value != written.value) out.value = std::move(line->value);
  return out;
}

bool isTrue(std::string_view value) { return host::asciiLower(trim(value)) == "true"; }

bool isAssetExtension(const fs::path& p) {
  static const std::set<std::string> kAssets = {".png", ".jpg", ".jpeg", ".bmp", ".webp", ".ogg", ".wav", ".mp3"};
  return kAssets.count(host::asciiLower(p.extension().string())) > 0;
}

bool isVersionControlStore(const fs::path& folder) {
  static const std::set<std::string> kStores = {".git", ".svn", ".hg"};
  return kStores.count(folder.string()) > 0;
}

bool isModFile(const fs::path& p) {
  std::string ext = host::asciiLower(p.extension().string());
  return ext == ".ini" || ext == ".template";
}

// mod-info.txt's [mod] minVersion and the line it stands on (0 when none).
std::pair<std::string, int> minVersionOf(const fs::path& modInfo) {
  std::string error;
  auto text = host::readUserText(modInfo, error);
  if (!text) return {};
  SourceFile info = parseSource(std::move(*text));
  if (const auto* mod = info.find("mod")) {
    for (const auto& k : mod->keys) {
      if (k.key == "minVersion") return {std::string(k.value), k.keySpan.line + 1};
    }
  }
  return {};
}

}  // namespace

namespace {

// True when `path` (absolute and normal) is `folder` (the same) or below it, links aside.
bool lexicallyWithin(const std::string& path, const std::string& folder) {
  if (path.compare(0, folder.size(), folder) != 0) return false;
  return path.size() == folder.size() || path[folder.size()] == '/' || folder == "/";
}

// True when `path` is inside `folder` (canonical) both as written and with its links resolved.
bool within(const fs::path& folder, const fs::path& path) {
  if (!lexicallyWithin(path.lexically_normal().native(), folder.native())) return false;
  std::error_code ec;
  fs::path real = fs::weakly_canonical(path, ec);
  return !ec && lexicallyWithin(real.native(), folder.native());
}

}  // namespace

FileReader defaultReader() {
  return [](const fs::path& path, ReadFailure& failure) -> std::optional<std::string> {
    host::ReadOptions options;
    options.kind = "unit file";
    host::ReadResult read = host::readUserFile(path, options);
    if (read.ok()) return std::move(read.bytes);
    failure.message = std::move(read.message);
    if (read.at) failure = {std::move(failure.message), read.at->line - 1, read.at->column - 1};
    return std::nullopt;
  };
}

namespace {

// The file that could not be read, as a ModFile with no text.
void unreadable(ModFile& f, ReadFailure& failure) {
  f.readError = std::move(failure.message);
  f.readErrorAt = {failure.line, failure.column, failure.column + (failure.line || failure.column ? 1 : 0)};
}

}  // namespace

PathRef splitPath(std::string_view written) {
  PathRef ref;
  std::string text(trim(written));
  std::replace(text.begin(), text.end(), '\\', '/');
  size_t colon = text.find(':');
  bool prefixed = colon != std::string::npos && colon > 1 &&
                  std::all_of(text.begin(), text.begin() + static_cast<long>(colon),
                              [](char c) { return std::isupper(static_cast<unsigned char>(c)) || c == '_'; });
  size_t rest = 0;
  if (prefixed) {
    ref.prefix = text.substr(0, colon + 1);
    ref.root = ref.prefix == "ROOT:" ? PathRoot::ModRoot : PathRoot::Game;
    rest = colon + 1;
  }
  // The game joins what is written onto a folder (the file's, or the mod
  // root for ROOT:) with a separator of its own: a leading separator
  // (ROOT:/units/a.ini, ROOT:\units\a.ini) and a run of them (units//a.ini)
  // separate as one does, and never lead out of the mod to the file system's root.
  ref.path.reserve(text.size() - rest);
  for (size_t i = rest; i < text.size(); ++i) {
    if (text[i] == '/' && (ref.path.empty() || ref.path.back() == '/')) continue;
    ref.path += text[i];
  }
  return ref;
}

bool inPathOrder(std::string_view a, std::string_view b) {
  auto [at, _] = std::mismatch(a.begin(), a.begin() + static_cast<long>(std::min(a.size(), b.size())), b.begin());
  size_t i = static_cast<size_t>(at - a.begin());
  if (i == a.size() || i == b.size()) return a.size() < b.size();
  // A folder's end comes before any other letter: "a/x" before "a-b".
  if (a[i] == '/' || b[i] == '/') return a[i] == '/';
  return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
}

ModFile readModFile(std::string path, std::string text, ModFile* previous, const CommonEnds* known,
                    KeptReferences kept) {
  ModFile f;
  f.pathName = std::move(path);
  f.kind = host::asciiLower(f.path().extension().string()) == ".template" ? FileKind::Template : FileKind::Unit;
  f.source = parseSource(std::move(text), previous ? &previous->source : nullptr, englishName, known);
  if (const auto* core = f.source.find("core")) {
    for (const auto& k : core->keys) {
      if (k.separator != Separator::Colon) continue;  // the game misses the key
      if (k.key == "name") f.unitName = k.value;
      if (k.key == "dont_load") f.dontLoad = isTrue(k.value);
      if (k.key == "altNames" || k.key == "overrideAndReplace") {
        for (const auto& item : splitItems(k.value)) {
          if (host::asciiLower(item.text) != "none") f.otherNames.emplace_back(item.text);
        }
      }
    }
  }
  f.kept = kept;
  f.references =
      referencesOf(f.source, &f.sectionReferences, previous && previous->kept == kept ? previous : nullptr, kept);
  return f;
}

namespace {

// What the checks of every file ask of the whole mod, kept as files come and
// go, so that a check costs the same in a mod of ten files as in one of ten
// thousand: each key counts the files that give it.
template <typename Key>
class Counts {
 public:
  void add(const Key& key, int by) {
    auto& n = counts_[key];
    n += by;
    if (n <= 0) counts_.erase(key);
  }
  bool has(const Key& key) const { return counts_.count(key) > 0; }
  void clear() { counts_.clear(); }

 private:
  std::unordered_map<Key, int> counts_;
};
using NameCounts = Counts<std::string>;

// The hash of a path in lower case: a file found letter case aside (in any
// of its folders' names, too). A hash rather than the text, which would hold
// every path again: a match is only a hint, confirmed against the paths.
uint64_t lowerPathHash(std::string_view path) { return std::hash<std::string>{}(host::asciiLower(path)); }

// The folder of an absolute normal path, as fs::path::parent_path() gives it:
// "/a/b" of "/a/b/c.ini", "/" of "/a" and of "/".
std::string_view folderOf(std::string_view path) {
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  return path.substr(0, slash == 0 ? 1 : slash);
}

// True when each part of a relative path is a name: none empty (a leading,
// doubled or trailing separator), "." or "..". Such a path joins onto a
// normal folder as written, and the join is normal.
bool plainParts(std::string_view rel) {
  if (rel.empty()) return false;
  for (size_t at = 0; at <= rel.size();) {
    size_t end = std::min(rel.find('/', at), rel.size());
    std::string_view part = rel.substr(at, end - at);
    if (part.empty() || part == "." || part == "..") return false;
    at = end + 1;
  }
  return true;
}

// True when an absolute path is normal as written (lexically_normal() would keep it).
bool isNormalAbsolute(std::string_view path) {
  return path == "/" || (path.starts_with('/') && plainParts(path.substr(1)));
}

// `rel` joined onto the absolute normal `folder` and made normal, as
// (folder / rel).lexically_normal() writes it; on the text when the parts are
// plain (nearly every path a unit file writes), without splitting the folder.
std::string normalJoin(std::string_view folder, std::string_view rel) {
  if (!plainParts(rel)) return (fs::path(folder) / fs::path(rel)).lexically_normal().native();
  std::string out;
  out.reserve(folder.size() + 1 + rel.size());
  out.assign(folder);
  if (out.empty() || out.back() != '/') out += '/';
  out.append(rel);
  return out;
}

}  // namespace

// Who reads each file, by its path: the reverse edges of copyFrom and
// all-units.template, looked up by a view of the path.
struct Mod::Readers {
  struct PathHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::vector<const ModFile*>, PathHash, std::equal_to<>> of;
};

struct Mod::Index {
  std::vector<std::unique_ptr<ModFile>> files;  // in path order (inPathOrder)
  // The same files by path (views of their pathName): found at every merge
  // and copyFrom without comparing long paths down a binary search.
  std::unordered_map<std::string_view, ModFile*> byPath;
  std::unordered_set<std::string> assets;    // absolute and normal
  NameCounts units;                          // [core] names, in lower case
  NameCounts resources;                      // the resources the sections define, in lower case
  Counts<uint64_t> paths;                    // lowerPathHash of each file
  std::unordered_set<uint64_t> lowerAssets;  // lowerPathHash of each asset
  // Which files read each file (copyFrom and all-units.template), made at the
  // first dependants() after a change: every template of a mod asks it while
  // the files are checked, on several threads at once.
  std::mutex derivedMade;  // the lock of what is made from the files when first asked
  std::shared_ptr<const Readers> readers;
  // The names the files give their units, sorted, each once (views of the
  // files' own): asked for each unit name the mod lacks, made once.
  std::shared_ptr<const std::vector<std::string_view>> unitNames;

  // Forgets what was worked out from the files (a file came, went or changed).
  void changed() {
    std::lock_guard lock(derivedMade);
    readers.reset();
    unitNames.reset();
  }

  // Counts `f` in (by 1) or out (by -1).
  void count(const ModFile& f, int by) {
    if (!f.unitName.empty()) units.add(host::asciiLower(f.unitName), by);
    for (const auto& name : f.otherNames) units.add(host::asciiLower(name), by);
    for (const auto& s : f.source.sections) {
      if (auto name = resourceDefinedBy(s.name)) resources.add(host::asciiLower(*name), by);
    }
    paths.add(lowerPathHash(f.pathName), by);
  }
  // Where the file at `path` is, or would be put.
  std::vector<std::unique_ptr<ModFile>>::iterator place(std::string_view path) {
    return std::lower_bound(files.begin(), files.end(), path,
                            [](const std::unique_ptr<ModFile>& f, std::string_view p) {
                              return inPathOrder(f->pathName, p);
                            });
  }
  ModFile* find(std::string_view path) const {
    auto at = byPath.find(path);
    return at == byPath.end() ? nullptr : at->second;
  }
  // Puts `f` at its path, in place of what was there (counted out here, or
  // before a parse that takes sections from it when `countedOut`).
  ModFile& put(std::unique_ptr<ModFile> f, bool countedOut = false) {
    changed();
    count(*f, 1);
    auto at = place(f->pathName);
    if (at == files.end() || (*at)->pathName != f->pathName) {
      ModFile& added = **files.insert(at, std::move(f));
      byPath.emplace(added.pathName, &added);
      return added;
    }
    if (!countedOut) count(**at, -1);
    byPath.erase((*at)->pathName);
    *at = std::move(f);
    byPath.emplace((*at)->pathName, at->get());
    return **at;
  }
  void erase(std::vector<std::unique_ptr<ModFile>>::iterator at) {
    changed();
    count(**at, -1);
    byPath.erase((*at)->pathName);
    files.erase(at);
  }
  // Takes a scan's files, in path order.
  void replaceFiles(std::vector<std::unique_ptr<ModFile>> read) {
    changed();
    files.clear();
    byPath.clear();
    units.clear();
    resources.clear();
    paths.clear();
    for (const auto& f : read) count(*f, 1);
    files = std::move(read);
    byPath.reserve(files.size());
    for (const auto& f : files) byPath.emplace(f->pathName, f.get());
  }
};

Mod::Mod(const fs::path& root, FileReader reader, ModOptions options)
    : root_(fs::absolute(root).lexically_normal()),
      reader_(std::move(reader)),
      index_(std::make_unique<Index>()),
      options_(options) {
  std::string r = root_.string();
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  root_ = r;
}

void Mod::confine(const fs::path& folder) {
  std::error_code ec;
  fs::path real = fs::weakly_canonical(fs::absolute(folder), ec);
  std::string f = (ec ? fs::absolute(folder).lexically_normal() : real).native();
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  confinedTo_ = f;
  index_->changed();  // paths out of the folder resolve to nothing now
  reader_ = [read = std::move(reader_), inside = confinedTo_](const fs::path& path, ReadFailure& failure) {
    if (!within(inside, path)) {
      failure.message = path.string() + ": outside the mod folder " + inside.string() + ", not read";
      return std::optional<std::string>();
    }
    return read(path, failure);
  };
}

bool Mod::mayRead(const fs::path& path) const { return confinedTo_.empty() || within(confinedTo_, normal(path)); }
Mod::~Mod() = default;
Mod::Mod(Mod&&) noexcept = default;
Mod& Mod::operator=(Mod&&) noexcept = default;

fs::path Mod::findRoot(const fs::path& start) {
  std::error_code ec;
  fs::path dir = fs::absolute(start, ec).lexically_normal();
  if (!fs::is_directory(dir, ec)) dir = dir.parent_path();
  for (fs::path p = dir;; p = p.parent_path()) {
    if (fs::exists(p / "mod-info.txt", ec)) return p;
    if (p == p.parent_path() || p.empty()) break;
  }
  return dir;
}

fs::path Mod::normal(const fs::path& p) const {
  fs::path abs = p.is_absolute() ? p : root_ / p;
  return abs.lexically_normal();
}

std::string Mod::normalText(const fs::path& p) const {
  if (isNormalAbsolute(p.native())) return p.native();  // as the mod's own paths are: asked at every look-up
  return normal(p).native();
}

void Mod::scan(unsigned threads) {
  std::vector<std::string> paths;
  std::unordered_set<std::string> assets;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root_, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    // The game reads every folder of the mod, those named with a leading dot
    // too; only a version control's store is passed over: it holds no unit
    // file, only the store's own records of them.
    if (it->is_directory(ec) && isVersionControlStore(it->path().filename())) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(ec)) continue;
    const fs::path& p = it->path();
    if (!confinedTo_.empty() && it->is_symlink(ec) && !mayRead(p)) continue;  // a link out
    if (isModFile(p)) {
      paths.push_back(p.lexically_normal().native());
    } else if (isAssetExtension(p)) {
      assets.insert(p.lexically_normal().native());
    }
  }
  std::sort(paths.begin(), paths.end(), inPathOrder);
  std::vector<std::unique_ptr<ModFile>> read(paths.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < paths.size(); i = next++) {
      ReadFailure failure;
      auto text = reader_(paths[i], failure);
      read[i] = std::make_unique<ModFile>(readModFile(std::move(paths[i]), text ? std::move(*text) : std::string(),
                                                      nullptr, nullptr, options_.references));
      if (!text) unreadable(*read[i], failure);
    }
  };
  unsigned n = threads ? threads : std::max(1u, std::thread::hardware_concurrency());
  n = static_cast<unsigned>(std::min<size_t>(n, std::max<size_t>(1, paths.size())));
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < n; ++t) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();

  index_->replaceFiles(std::move(read));  // in path order, as the paths were read
  index_->assets = std::move(assets);
  index_->lowerAssets.clear();
  for (const auto& a : index_->assets) index_->lowerAssets.insert(lowerPathHash(a));
  hasAssets_ = !index_->assets.empty();
  std::tie(minVersion_, minVersionLine_) = minVersionOf(root_ / "mod-info.txt");
  std::error_code missing;
  whole_ = fs::exists(root_ / "mod-info.txt", missing);
}

const ModFile& Mod::update(const fs::path& path, std::string text, const CommonEnds* known) {
  std::string p = normalText(path);
  // The file's last parse, from disk or the editor: its unchanged sections are carried over.
  ModFile* last = index_->find(p);
  if (last) index_->count(*last, -1);  // the parse takes the sections it carries over from it
  auto read = std::make_unique<ModFile>(
      readModFile(p, std::move(text), last && last->readError.empty() ? last : nullptr, known, options_.references));
  return index_->put(std::move(read), last != nullptr);
}

const ModFile* Mod::reload(const fs::path& path) {
  fs::path p = normal(path);
  ReadFailure failure;
  std::error_code ec;
  if (!fs::exists(p, ec)) {
    remove(p);
    return nullptr;
  }
  auto text = reader_(p, failure);
  auto read = std::make_unique<ModFile>(
      readModFile(p, text ? std::move(*text) : std::string(), nullptr, nullptr, options_.references));
  if (!text) unreadable(*read, failure);
  return &index_->put(std::move(read));
}

void Mod::remove(const fs::path& path) {
  std::string p = normalText(path);
  auto at = index_->place(p);
  if (at == index_->files.end() || (*at)->pathName != p) return;
  index_->erase(at);
}

const ModFile* Mod::file(const fs::path& path) const { return index_->find(normalText(path)); }

std::vector<const ModFile*> Mod::files() const {
  std::vector<const ModFile*> out;
  out.reserve(index_->files.size());
  for (const auto& f : index_->files) out.push_back(f.get());
  return out;
}

std::vector<const ModFile*> Mod::filesStartingWith(std::string_view prefix) const {
  // The paths that begin so stand together in path order, the prefix's place first.
  std::vector<const ModFile*> out;
  for (auto at = index_->place(prefix); at != index_->files.end() && (*at)->pathName.starts_with(prefix); ++at) {
    out.push_back(at->get());
  }
  return out;
}

size_t Mod::size() const { return index_->files.size(); }

std::vector<const ModFile*> Mod::unitsNamed(std::string_view name) const {
  std::vector<const ModFile*> out;
  for (const auto& f : index_->files) {
    if (f->unitName == name) out.push_back(f.get());
  }
  return out;
}

bool Mod::hasUnitNamed(std::string_view name) const {
  return !name.empty() && index_->units.has(host::asciiLower(name));
}

std::vector<std::string> Mod::unitNamesNear(std::string_view name, size_t most) const {
  std::shared_ptr<const std::vector<std::string_view>> names = unitNames();  // kept while read
  return nearestNames(*names, name, most);
}

std::shared_ptr<const std::vector<std::string_view>> Mod::unitNames() const {
  // Made once, not at each name the mod lacks: a mod of many copies lacks
  // thousands, and sorting every file's names for each was quadratic.
  std::lock_guard lock(index_->derivedMade);
  if (index_->unitNames) return index_->unitNames;
  auto names = std::make_shared<std::vector<std::string_view>>();
  for (const auto& f : index_->files) {
    if (!f->unitName.empty()) names->push_back(f->unitName);
    for (const auto& other : f->otherNames) names->push_back(other);
  }
  std::sort(names->begin(), names->end());
  names->erase(std::unique(names->begin(), names->end()), names->end());
  index_->unitNames = names;
  return names;
}

bool Mod::definesResource(std::string_view name) const { return index_->resources.has(host::asciiLower(name)); }

const ModFile* Mod::fileInOtherCase(const fs::path& path) const {
  std::string p = normalText(path);
  if (!index_->paths.has(lowerPathHash(p))) return nullptr;
  // Rare (a name written in the wrong case): the files are looked through.
  for (const auto& f : index_->files) {
    if (f->pathName != p && host::equalLetterCaseAside(f->pathName, p)) return f.get();
  }
  return nullptr;
}

std::optional<fs::path> Mod::assetInOtherCase(const fs::path& path) const {
  std::string p = path.lexically_normal().native();
  if (!index_->lowerAssets.count(lowerPathHash(p))) return std::nullopt;
  const std::string* first = nullptr;  // in path order, of several
  for (const auto& a : index_->assets) {
    if (a != p && host::equalLetterCaseAside(a, p) && (!first || inPathOrder(a, *first))) first = &a;
  }
  if (!first) return std::nullopt;
  return fs::path(*first);
}

bool Mod::isGameUnit(std::string_view name) {
  static const auto lowered = [] {
    std::set<std::string, std::less<>> out;
    for (auto n : package::gameUnitNames()) out.insert(host::asciiLower(n));
    for (auto n : package::gameBuildEntries()) out.insert(host::asciiLower(n));
    return out;
  }();
  return lowered.count(host::asciiLower(name)) > 0;
}

bool Mod::unitSurelyMissing(std::string_view name) const {
  if (!isWhole() || name.empty() || host::asciiLower(name) == "none" || isGameUnit(name) || hasUnitNamed(name)) {
    return false;
  }
  const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return !ascii || !unitNamesNear(name, 1).empty();
}

bool Mod::isGameSound(std::string_view name) {
  const auto names = package::gameSoundNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::optional<fs::path> Mod::resolvePath(const ModFile& from, const PathRef& ref) const {
  if (ref.root == PathRoot::Game) return std::nullopt;
  std::string_view folder = ref.root == PathRoot::ModRoot ? std::string_view(root_.native()) : folderOf(from.pathName);
  std::string to = normalJoin(folder, ref.path);
  if (!confinedTo_.empty() && !lexicallyWithin(to, confinedTo_.native())) return std::nullopt;
  return fs::path(std::move(to));
}

std::vector<const ModFile*> Mod::allUnitsTemplates(const ModFile& file) const {
  // Worked out on the path's text (it is absolute and normal), for every unit
  // of every merge: a fs::path would split and join each folder again.
  const std::string& root = root_.native();
  std::vector<std::string_view> folders;
  for (std::string_view p = folderOf(file.pathName);; p = folderOf(p)) {
    folders.push_back(p);
    if (p == root || p == "/" || p.empty() || p.size() < root.size()) break;
  }
  std::vector<const ModFile*> out;
  std::string name;
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    name.assign(*it);
    if (name.empty() || name.back() != '/') name += '/';
    name += "all-units.template";
    const ModFile* t = index_->find(name);
    if (t && t != &file) out.push_back(t);
  }
  return out;
}

std::shared_ptr<const Mod::Readers> Mod::readers() const {
  std::lock_guard lock(index_->derivedMade);
  if (index_->readers) return index_->readers;
  auto made = std::make_shared<Readers>();
  for (const auto& f : index_->files) {
    // A file of repeated [core] sections names the same few files many times: each is resolved once.
    std::unordered_set<std::string_view> named;
    for (const auto& ref : f->references) {
      if (ref.kind != RefKind::File || !named.insert(ref.name()).second) continue;
      if (auto to = resolvePath(*f, splitPath(ref.name()))) made->of[to->native()].push_back(f.get());
    }
    for (const auto* t : allUnitsTemplates(*f)) made->of[t->pathName].push_back(f.get());
  }
  index_->readers = made;
  return made;
}

std::vector<const ModFile*> Mod::dependants(const fs::path& path) const {
  std::string target = normalText(path);
  std::shared_ptr<const Readers> readers = this->readers();  // kept while read: a change may replace it
  std::unordered_set<std::string_view> seen{target};
  std::vector<std::string_view> todo{target};
  std::vector<const ModFile*> out;
  while (!todo.empty()) {
    auto it = readers->of.find(todo.back());
    todo.pop_back();
    if (it == readers->of.end()) continue;
    for (const auto* r : it->second) {
      if (!seen.insert(r->pathName).second) continue;
      out.push_back(r);
      todo.push_back(r->pathName);
    }
  }
  std::sort(out.begin(), out.end(), ByPath{});
  return out;
}

bool Mod::assetExists(const fs::path& path) const {
  // Asked for every picture and sound a file names: the path is seldom split.
  if (isNormalAbsolute(path.native()) && index_->assets.count(path.native()) > 0) return true;
  fs::path p = path.lexically_normal();
  if (index_->assets.count(p.native()) > 0) return true;
  if (!mayRead(p)) return false;
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

}  // namespace unitpack::model
