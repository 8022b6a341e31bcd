#include "model/merge.h"

#include <algorithm>
#include <map>
#include <set>

#include "model/key_info.h"
#include "model/references.h"

namespace unitpack::model {

namespace {

bool isTrueValue(std::string_view v) {
  v = trim(v);
  return v.size() == 4 && (v[0] == 't' || v[0] == 'T') && (v[1] == 'r' || v[1] == 'R') &&
         (v[2] == 'u' || v[2] == 'U') && (v[3] == 'e' || v[3] == 'E');
}

constexpr std::string_view kCopySection = "@copyFromSection";
constexpr std::string_view kSkipSection = "@copyFrom_skipThisSection";
constexpr std::string_view kDefine = "@define ";
constexpr std::string_view kGlobal = "@global ";

class Merger {
 public:
  Merger(const Mod& mod, MergedUnit& out, MergeScope scope = MergeScope::Everything)
      : mod_(mod), out_(out), scope_(scope) {}

  void literal(const ModFile& unit) {
    apply(unit, true, false);
    out_.layers.push_back(&unit);
  }

  void run(const ModFile& unit) {
    std::vector<std::pair<const ModFile*, bool>> layers;  // file, and whether it is the unit itself
    for (const auto* t : mod_.allUnitsTemplates(unit)) layers.emplace_back(t, false);
    layer(unit, layers);
    if (scope_ != MergeScope::Everything) wantKeys(layers);
    placeSections(layers);
    for (auto [f, own] : layers) {
      apply(*f, own);
      out_.layers.push_back(f);
    }
    pullSections();
    replaceDefines();
  }

 private:
  const Mod& mod_;
  MergedUnit& out_;
  MergeScope scope_;
  std::set<std::tuple<const void*, int, int>> told_;  // the cycles' references told so far
  // With @copyFromSection: each pulling section's keys once worked out (empty while it is).
  std::unordered_map<std::string_view, std::vector<MergedKey>> pulled_;
  // With MergeScope::Checks or Required: the sections whose keys are merged (the others
  // by name only), and for each the only keys merged (nullptr: all of them).
  std::unordered_map<std::string_view, const std::vector<std::string>*> wanted_;

  // The files to apply, lowest first: each file's copyFrom files before it,
  // each file once (at its first place: a file two others copy is layered
  // before the first of them), walked with a stack of its own so that no
  // chain's length reaches the call stack.
  struct Step {
    const ModFile* file;
    std::vector<CopySource> sources;
    size_t next = 0;  // the source to follow next; the one followed is next - 1
  };

  void layer(const ModFile& unit, std::vector<std::pair<const ModFile*, bool>>& layers) {
    enum class State { OnPath, Layered };
    std::unordered_map<const ModFile*, State> seen;
    for (auto [f, own] : layers) seen.emplace(f, State::Layered);
    seen[&unit] = State::OnPath;
    std::vector<Step> path;
    path.push_back({&unit, copySources(mod_, unit)});
    bool tooDeep = false;
    while (!path.empty()) {
      Step& top = path.back();
      if (top.next == top.sources.size()) {
        layers.emplace_back(top.file, path.size() == 1);
        seen[top.file] = State::Layered;
        path.pop_back();
        continue;
      }
      const CopySource src = top.sources[top.next++];
      if (!src.path) {
        out_.inheritsFromGame = true;
        continue;
      }
      if (!src.file) {
        out_.problems.push_back(
            {ResolveProblem::Kind::MissingFile, top.file, src.ref->span, std::string(src.ref->text)});
        continue;
      }
      if (auto it = seen.find(src.file); it != seen.end()) {
        if (it->second == State::OnPath) cycle(path, src);
        continue;
      }
      if (path.size() >= kMaxInheritanceDepth) {
        if (!tooDeep) {  // said once, where the unit names the chain
          const Reference* own = path.front().sources[path.front().next - 1].ref;
          out_.problems.push_back(
              {ResolveProblem::Kind::TooDeep, &unit, own->span, src.file->path().filename().string()});
        }
        tooDeep = true;
        continue;
      }
      seen.emplace(src.file, State::OnPath);
      path.push_back({src.file, copySources(mod_, *src.file)});
    }
  }

  // A copyFrom that leads back to a file on the path: every file of the
  // cycle is told, at its copyFrom that leads on around it.
  void cycle(const std::vector<Step>& path, const CopySource& back) {
    size_t from = path.size() - 1;
    while (path[from].file != back.file) --from;
    for (size_t i = from; i < path.size(); ++i) {
      const Reference* ref = i + 1 < path.size() ? path[i].sources[path[i].next - 1].ref : back.ref;
      if (!told_.insert({path[i].file, ref->span.line, ref->span.begin}).second) continue;
      out_.problems.push_back({ResolveProblem::Kind::Cycle, path[i].file, ref->span, std::string(ref->text)});
    }
  }

  // What the checks read keys of: all keys of [core] and of every section
  // with @ keys (@define, @copyFromSection…) or pulled in by one, and the
  // keys a unit needs of the sections it needs (only whether they are there
  // is asked of them).
  void wantKeys(const std::vector<std::pair<const ModFile*, bool>>& layers) {
    for (const auto& r : requiredSections()) wanted_[r.section] = &r.keys;
    wanted_["core"] = nullptr;
    for (auto [f, own] : layers) {
      for (const auto& s : f->source.sections) {
        if (!s.directives) continue;
        wanted_[s.name] = nullptr;
        for (const auto& k : s.keys) {
          if (k.key != kCopySection) continue;
          for (const auto& item : splitItems(k.value)) wanted_[item.text] = nullptr;
        }
      }
    }
  }

  MergedSection& sectionNamed(const Section& s, const ModFile& f) { return out_.section(s.name, {&f, s.headerLine}); }

  // Whether apply() gives the section a place in the merged unit.
  bool placed(const Section& s) const { return scope_ != MergeScope::Required || wanted_.count(s.name); }

  // Layers of many sections: the names they give the merged unit are counted
  // first, so that its sections are placed once rather than grown by
  // doubling, which holds up to three times their room while it copies (a
  // unit of a few thousand sections, an editor's, is not counted).
  void placeSections(const std::vector<std::pair<const ModFile*, bool>>& layers) {
    constexpr size_t kCounted = 4096;
    size_t written = 0;
    for (auto [f, own] : layers) written += f->source.sections.size();
    if (written < kCounted) return;
    std::vector<const Section*> first;  // the first section of each name, as the unit will hold them
    PlaceIndex names;
    for (auto [f, own] : layers) {
      for (const auto& s : f->source.sections) {
        if (!placed(s)) continue;
        auto [at, fresh] =
            names.emplace(s.name, first.size(), [&](size_t i) { return std::string_view(first[i]->name); });
        if (fresh) first.push_back(&s);
      }
    }
    const size_t count = first.size();
    first = {};
    names = {};
    out_.reserveSections(count);
  }

  static void set(MergedSection& m, const MergedKey& k) { m.set(k); }

  void apply(const ModFile& f, bool own, bool consume = true) {
    for (const auto& s : f.source.sections) {
      const std::vector<std::string>* only = nullptr;
      if (scope_ != MergeScope::Everything) {
        auto wanted = wanted_.find(s.name);
        if (wanted == wanted_.end()) {
          if (scope_ == MergeScope::Checks) sectionNamed(s, f);  // the checks ask which sections there are
          continue;
        }
        only = wanted->second;
      }
      MergedSection& m = sectionNamed(s, f);
      m.keys.reserve(m.keys.size() + (only ? only->size() : s.keys.size()));
      bool skip = std::any_of(s.keys.begin(), s.keys.end(),
                              [](const KeyLine& k) { return k.key == kSkipSection && isTrueValue(k.value); });
      if (skip && consume) out_.setKeys(m, {});
      for (auto it = s.keys.begin(); it != s.keys.end(); ++it) {
        const KeyLine k = *it;
        if (consume && k.separator != Separator::Colon) continue;  // key=value, key：value: the game misses the key
        if (consume && s.name == "core" && k.key == "copyFrom") continue;
        if (s.name == "core" && k.key == "dont_load" && !own) continue;
        if (consume && k.key == kSkipSection) continue;
        if (only && std::find(only->begin(), only->end(), k.key) == only->end()) continue;
        set(m, {k.key, k.value, &f, KeyRef(s.keys, it.index())});
      }
    }
  }

  MergedSection* find(std::string_view name) { return out_.find(name); }

  // A section being pulled in: the @copyFromSection item that leads on.
  struct Pull {
    std::string_view section;
    const MergedKey* key = nullptr;  // its @copyFromSection
    Span at;                         // the item followed
  };

  // The keys of section `name` with its own @copyFromSection applied, worked
  // out once a merge however many sections pull it in (nullptr: no such
  // section). The nesting is bounded, so the calls are.
  const std::vector<MergedKey>* resolved(std::string_view name, std::vector<Pull>& path) {
    MergedSection* m = find(name);
    if (!m) return nullptr;
    const MergedKey* pull = m->find(kCopySection);
    if (!pull) return &m->keys;
    auto [memo, fresh] = pulled_.try_emplace(name);
    if (!fresh) return &memo->second;  // done, or on the path (a cycle, told by the caller)
    MergedSection result;
    result.name = m->name;
    result.origin = m->origin;
    for (const auto& item : splitItems(pull->value)) {
      std::string_view target = item.text;
      Span at = pull->line->valueSpan;
      at = {at.line, at.begin + item.begin, at.begin + item.begin + static_cast<int>(target.size())};
      path.push_back({name, pull, at});
      if (auto on = std::find_if(path.begin(), path.end(), [&](const Pull& p) { return p.section == target; });
          on != path.end()) {
        for (auto p = on; p != path.end(); ++p) {
          if (told_.insert({p->key, p->at.line, p->at.begin}).second) {
            auto i = static_cast<size_t>(p - path.begin());
            std::string_view to = i + 1 < path.size() ? path[i + 1].section : target;
            out_.problems.push_back({ResolveProblem::Kind::SectionCycle, p->key->file, p->at, std::string(to)});
          }
        }
        path.pop_back();
        continue;
      }
      const MergedSection* pulled = find(target);
      if (!pulled) {
        out_.problems.push_back({ResolveProblem::Kind::MissingSection, pull->file, at, std::string(target)});
        path.pop_back();
        continue;
      }
      if (path.size() >= kMaxInheritanceDepth) {
        out_.problems.push_back({ResolveProblem::Kind::SectionTooDeep, pull->file, at, std::string(target)});
        path.pop_back();
        continue;
      }
      auto via = static_cast<uint32_t>(pulled - out_.sections.data()) + 1;
      if (const auto* keys = resolved(target, path)) {
        for (auto k : *keys) {
          if (k.key == kCopySection) continue;
          if (!k.via) k.via = via;
          set(result, k);
        }
      }
      path.pop_back();
    }
    for (const auto& k : m->keys) {
      if (k.key != kCopySection) set(result, k);
    }
    auto& kept = pulled_[name];  // the memo's place may have moved while the pulled sections were worked out
    kept = std::move(result.keys);
    return &kept;
  }

  // Only the sections that pull others in change; the rest keep their keys.
  void pullSections() {
    std::vector<size_t> pulling;
    for (size_t i = 0; i < out_.sections.size(); ++i) {
      if (!out_.sections[i].find(kCopySection)) continue;
      std::vector<Pull> path;
      resolved(out_.sections[i].name, path);
      pulling.push_back(i);
    }
    for (size_t i : pulling) out_.setKeys(out_.sections[i], std::move(pulled_[out_.sections[i].name]));
    pulled_.clear();
  }

  using Globals = std::map<std::string_view, std::string_view, std::less<>>;

  // ${NAME} and ${section.key}; expressions stay as written.
  std::optional<std::string_view> lookup(const MergedSection& here, std::string_view name, const Globals& globals) {
    if (size_t dot = name.find('.'); dot != std::string_view::npos) {
      std::string_view section = name.substr(0, dot), key = name.substr(dot + 1);
      const MergedSection* s = section == "section" ? &here : find(section);
      if (const MergedKey* k = s ? s->find(key) : nullptr) return k->value;
      return std::nullopt;
    }
    for (const auto& k : here.keys) {
      if (k.key.size() > kDefine.size() && k.key.substr(0, kDefine.size()) == kDefine &&
          trim(k.key.substr(kDefine.size())) == name) {
        return k.value;
      }
    }
    if (auto g = globals.find(name); g != globals.end()) return g->second;
    return std::nullopt;
  }

  void replaceDefines() {
    Globals globals;
    size_t budget = kMaxDefinedTotal;  // what the replaced values may take together
    for (const ModFile* f : out_.layers) budget += 2 * f->source.text().size();
    for (const auto& m : out_.sections) {
      for (const auto& k : m.keys) {
        if (k.key.substr(0, kGlobal.size()) == kGlobal) globals[trim(k.key.substr(kGlobal.size()))] = k.value;
      }
    }
    for (auto& m : out_.sections) {
      for (auto& k : m.keys) {
        if (k.value.find("${") == std::string_view::npos) continue;
        std::string value(k.value);
        bool refused = false;
        for (size_t open = value.find("${"); open != std::string::npos; open = value.find("${", open + 1)) {
          size_t close = value.find('}', open);
          if (close == std::string::npos) break;
          std::string name(trim(std::string_view(value).substr(open + 2, close - open - 2)));
          auto found = lookup(m, name, globals);
          if (!found || found->find("${") != std::string_view::npos) continue;
          size_t grown = value.size() - (close - open + 1) + found->size();
          if (grown > kMaxDefinedValue || grown > budget) {
            refused = true;
            break;
          }
          value.replace(open, close - open + 1, *found);
        }
        if (refused) {  // stays as written, so what names it is not replaced either
          Span at = k.line ? k.line->valueSpan : Span{};
          out_.problems.push_back({ResolveProblem::Kind::DefineTooLarge, k.file, at, std::string(k.key)});
          continue;
        }
        if (value != k.value) {
          budget -= value.size();
          k.value = out_.keep(std::move(value));
        }
      }
    }
  }
};

}  // namespace

namespace {
// Sections hold a few keys each: up to this many a scan finds a key faster than an index.
constexpr size_t kScanned = 12;
}  // namespace

MergedSection::MergedSection(const MergedSection& other)
    : name(other.name),
      origin(other.origin),
      keys(other.keys),
      index_(other.index_ ? std::make_unique<PlaceIndex>(*other.index_) : nullptr) {}

MergedSection& MergedSection::operator=(const MergedSection& other) {
  if (this != &other) *this = MergedSection(other);
  return *this;
}

MergedSection::~MergedSection() = default;

const MergedKey* MergedSection::find(std::string_view key) const {
  if (!index_) {
    for (const auto& k : keys) {
      if (k.key == key) return &k;
    }
    return nullptr;
  }
  size_t at = index_->find(key, [this](size_t i) { return keys[i].key; });
  return at == PlaceIndex::npos ? nullptr : &keys[at];
}

void MergedSection::set(const MergedKey& key) {
  if (!index_) {
    for (auto& k : keys) {
      if (k.key == key.key) {
        k = key;
        return;
      }
    }
    keys.push_back(key);
    if (keys.size() > kScanned) reindex();
    return;
  }
  auto [at, fresh] = index_->emplace(key.key, keys.size(), [this](size_t i) { return keys[i].key; });
  if (fresh) {
    keys.push_back(key);
  } else {
    keys[at] = key;
  }
}

void MergedSection::reindex() {
  index_.reset();
  if (keys.size() <= kScanned) return;
  index_ = std::make_unique<PlaceIndex>();
  index_->reserve(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) index_->emplace(keys[i].key, i, [this](size_t j) { return keys[j].key; });
}

std::string_view MergedUnit::keep(std::string text) { return made_->emplace_back(std::move(text)); }

const MergedSection* MergedUnit::find(std::string_view section) const {
  size_t at = index_.find(section, [this](size_t i) { return sections[i].name; });
  return at == PlaceIndex::npos ? nullptr : &sections[at];
}

MergedSection* MergedUnit::find(std::string_view section) {
  size_t at = index_.find(section, [this](size_t i) { return sections[i].name; });
  return at == PlaceIndex::npos ? nullptr : &sections[at];
}

MergedSection& MergedUnit::section(std::string_view name, Origin origin) {
  auto [at, fresh] = index_.emplace(name, sections.size(), [this](size_t i) { return sections[i].name; });
  if (fresh) {
    MergedSection s;
    s.name = name;
    s.origin = origin;
    sections.push_back(std::move(s));
  }
  return sections[at];
}

void MergedUnit::reserveSections(size_t count) {
  sections.reserve(count);
  index_.reserve(count);
}

void MergedUnit::setKeys(MergedSection& s, std::vector<MergedKey> keys) {
  s.keys = std::move(keys);
  s.reindex();
}

const MergedKey* MergedUnit::find(std::string_view section, std::string_view key) const {
  const MergedSection* s = find(section);
  return s ? s->find(key) : nullptr;
}

std::vector<CopySource> copySources(const Mod& mod, const ModFile& file) {
  std::vector<CopySource> out;
  // A file of repeated [core] sections names the same few files many times: each is resolved once.
  std::unordered_map<std::string_view, size_t> resolved;
  for (const auto& ref : file.references) {
    if (ref.kind != RefKind::File || ref.sectionName(file.source) != "core") continue;
    auto [at, fresh] = resolved.try_emplace(ref.name(), out.size());
    if (!fresh) {
      out.push_back({&ref, out[at->second].path, out[at->second].file});
      continue;
    }
    CopySource src{&ref, mod.resolvePath(file, splitPath(ref.name())), nullptr};
    if (src.path) src.file = mod.file(*src.path);
    out.push_back(src);
  }
  return out;
}

MergedUnit literal(const ModFile& file) {
  static const Mod kNoMod{fs::path("/")};
  MergedUnit out;
  out.file = &file;
  Merger(kNoMod, out).literal(file);
  return out;
}

MergedUnit merge(const Mod& mod, const ModFile& file, MergeScope scope) {
  MergedUnit out;
  out.file = &file;
  Merger(mod, out, scope).run(file);
  return out;
}

}  // namespace unitpack::model
