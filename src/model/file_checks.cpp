#include "model/file_checks.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/text.h"
#include "model/name_index.h"
#include "model/references.h"
#include "model/resource_check.h"
#include "model/section_checks.h"
#include "package/other/diagnosis.h"

namespace unitpack::model {

namespace {

// Sections by their names letter case aside (ASCII, as the game's file
// systems and lookups fold it): the first section of each name, in the unit's
// order.
class NoCaseIndex {
 public:
  explicit NoCaseIndex(const std::vector<MergedSection>& sections) : sections_(sections) {
    index_.reserve(sections.size());
    for (size_t i = 0; i < sections.size(); ++i) index_.emplace(sections[i].name, i, NameAt{sections_});
  }
  const MergedSection* find(std::string_view name) const {
    size_t at = index_.find(name, NameAt{sections_});
    return at == PlaceIndexLetterCaseAside::npos ? nullptr : &sections_[at];
  }

 private:
  struct NameAt {
    const std::vector<MergedSection>& sections;
    std::string_view operator()(size_t i) const { return sections[i].name; }
  };
  const std::vector<MergedSection>& sections_;
  PlaceIndexLetterCaseAside index_;
};

// What the whole file's checks found beyond its references, in position
// order, each given out with its lines: from `next` on, not yet given.
struct PendingFindings {
  std::vector<Finding> found;
  size_t next = 0;
};

// The checks over the whole file: repeated headers, inheritance, references
// and completeness, on the merged unit; each section's own findings come from
// SectionChecks.
class FileChecker : public SectionChecks {
 public:
  FileChecker(const Mod& mod, const ModFile& file, SectionMemos memos)
      : SectionChecks(file, mod.minVersion(), memos), mod_(mod) {}

  // Gives the findings out a batch at a time, in position order: the lines
  // before the first header, then each section. What the whole file's checks
  // find goes into the batch of the lines it concerns: the inheritance's
  // problems and completeness are worked out first (there are few), the
  // references section by section as the merged unit is there.
  void run(const CheckSettings& settings, const FindingSink& sink) {
    settings_ = &settings;
    sink_ = &sink;
    if (!f_.readError.empty()) {
      if (f_.readErrorAt.end > f_.readErrorAt.begin) {
        add(Code::FileUnreadable, f_.readErrorAt, "这个字节不是 UTF-8：文件不是 UTF-8 文本，请另存为 UTF-8",
            "this byte is not UTF-8: the file is not UTF-8 text (save it as UTF-8)");
      } else {
        add(Code::FileUnreadable, f_.readErrorAt, "无法读取文件：" + f_.readError,
            "cannot read the file: " + f_.readError);
      }
      return give();
    }
    unit_ = f_.loadedAsUnit();
    merged_ = unit_ ? merge(mod_, f_, MergeScope::Checks) : literal(f_);
    strict_ = strictness();
    resourceKnown_ = resourceLookup();
    resolveProblems();
    unreadMinVersion();
    resolved_ = whole();
    if (completenessOf(f_, merged_) == Completeness::Judged) completeness();
    completed_ = whole();
    const auto& sections = f_.source.sections;
    preamble();
    batch(-1, sections.empty() ? std::numeric_limits<int>::max() : sections.front().headerLine);
    FirstHeaders headers;  // grows with the names met: a file of many repeats has few
    for (size_t i = 0; i < sections.size(); ++i) {
      repeatedSection(sections[i], i, headers);
      section(sections[i]);
      batch(static_cast<int32_t>(i),
            i + 1 < sections.size() ? sections[i + 1].headerLine : std::numeric_limits<int>::max());
    }
  }

 private:
  const Mod& mod_;
  const CheckSettings* settings_ = nullptr;
  const FindingSink* sink_ = nullptr;
  bool unit_ = false;
  MergedUnit merged_;
  PendingFindings resolved_, completed_;
  std::optional<std::set<std::string, std::less<>>> defined_;
  std::optional<NoCaseIndex> byLowerName_;
  std::optional<std::vector<MergedUnit>> readers_;  // the units that read a file not loaded as one, merged
  std::string lookedUp_;                            // hasSection()'s name

  // Findings come in position order, and in the order found where two share one.
  static bool before(const Finding& a, const Finding& b) {
    return std::tie(a.span.line, a.span.begin) < std::tie(b.span.line, b.span.begin);
  }
  // Most batches' findings come in order already, and a stable sort takes a buffer each time.
  void sortFrom(size_t first) {
    auto from = out_.begin() + static_cast<long>(first);
    if (!std::is_sorted(from, out_.end(), before)) std::stable_sort(from, out_.end(), before);
  }

  // What the whole file's checks found so far, sorted and taken out of out_.
  PendingFindings whole() {
    sortFrom(0);
    PendingFindings p{std::move(out_), 0};
    out_.clear();
    return p;
  }
  // Moves the findings of `p` on lines before `end` to out_.
  void takeBefore(PendingFindings& p, int end) {
    for (; p.next < p.found.size() && p.found[p.next].span.line < end; ++p.next) {
      out_.push_back(std::move(p.found[p.next]));
    }
  }

  // Completes the batch of section `index` (-1: the preamble), whose lines
  // end before line `end`, and gives it out. out_ holds what its own checks
  // found; each section's findings lie on its own lines, so sorted one
  // section at a time they are in order, and what the whole file's checks
  // find there is merged in (after its own where two share a place).
  void batch(int32_t index, int end) {
    sortFrom(0);
    size_t rest = out_.size();
    takeBefore(resolved_, end);
    references(index);
    takeBefore(completed_, end);
    sortFrom(rest);
    std::inplace_merge(out_.begin(), out_.begin() + static_cast<long>(rest), out_.end(), before);
    give();
  }

  // Gives out_ to the sink under the settings (codes off or re-severitied), unless nothing is left.
  void give() {
    std::erase_if(out_, [&](Finding& f) {
      auto s = settings_->apply(f);
      if (s) f.severity = *s;
      return !s;
    });
    if (!out_.empty()) (*sink_)(std::move(out_));
    out_.clear();
  }

  bool strictness() const {
    const MergedKey* k = merged_.find("core", "strictLevel");
    return k && trim(k->value) != "0" && !trim(k->value).empty();
  }

  Span lineSpan(int line) const {
    std::string_view text = f_.source.line(line);
    size_t b = text.find_first_not_of(" \t");
    size_t e = text.find_last_not_of(" \t\r");
    if (b == std::string::npos) return {line, 0, 0};
    return {line, static_cast<int>(b), static_cast<int>(e + 1)};
  }

  // The first header of each name so far (name → its place in the file's
  // sections), and what the repeats of a name are told, made at its first
  // repeat: a file of many sections, each named once, holds one slot a name.
  struct Told {
    std::string zh, en;                            // the repeats that write a key of an earlier header again
    std::string unsureZh, unsureEn;                // those that write none of their keys
    std::set<std::string_view, std::less<>> keys;  // those of the headers of the name so far
  };
  struct FirstHeaders {
    PlaceIndex names;                       // a place and a hash a slot: the name is read from the section
    std::unordered_map<size_t, Told> told;  // by the first's place
  };

  // --- headers written twice
  void repeatedSection(const Section& sec, size_t place, FirstHeaders& seen) {
    const auto& sections = f_.source.sections;
    auto [at, fresh] =
        seen.names.emplace(sec.name, place, [&](size_t p) { return std::string_view(sections[p].name); });
    if (fresh) return;
    const Section& first = sections[at];
    auto [told, made] = seen.told.try_emplace(at);
    Told& t = told->second;
    if (made) {  // a name repeated a hundred times says the same a hundred times
      std::string line = std::to_string(first.headerLine + 1);
      t.zh = "节 [" + sec.name + "] 重复出现（第 " + line + " 行已有）";
      t.en = "the section [" + sec.name + "] is written twice (first on line " + line + ")";
      t.unsureZh = t.zh + "；两处没有相同的参数，游戏是否把它们合成一节" +
                   (strict_ ? "、strictLevel: 1 时是否拒绝" : "") + "尚不确定";
      t.unsureEn = t.en + "; the two share no key, and whether the game reads them as one section" +
                   (strict_ ? " or refuses them under strictLevel: 1" : "") + " is not known";
      for (const auto& k : first.keys) t.keys.insert(k.key);
    }
    // Under strictLevel: 1 the game refuses a key written twice; of a header alone that is not known.
    const bool repeatsKey =
        std::any_of(sec.keys.begin(), sec.keys.end(), [&](const KeyLine& k) { return t.keys.count(k.key) > 0; });
    for (const auto& k : sec.keys) t.keys.insert(k.key);  // a third header may repeat the second's
    auto& f =
        add(Code::DuplicateSection, sec.nameSpan(), repeatsKey ? t.zh : t.unsureZh, repeatsKey ? t.en : t.unsureEn);
    f.severity = strict_ && repeatsKey ? Severity::Error : Severity::Warning;
    f.relatedFile = &f_;
    f.related = first.nameSpan();
    f.relatedZh = "第一次出现";
    f.relatedEn = "first written here";
  }

  // Whether a resource exists: the game's, the merged unit's or any file's of
  // the mod. Only a mod known whole says which resources exist (a loose folder
  // may use resources defined elsewhere): empty otherwise.
  ResourceLookup resourceLookup() {
    if (!mod_.isWhole()) return {};
    return [this](std::string_view name) {
      if (isGameResourceName(name)) return true;
      const std::string n(name);
      if (merged_.find("resource_" + n) || merged_.find("global_resource_" + n)) return true;
      return mod_.definesResource(name);
    };
  }

  // --- inheritance problems met in this file
  void resolveProblems() {
    for (const auto& p : merged_.problems) {
      if (p.file != &f_) continue;
      switch (p.kind) {
        case ResolveProblem::Kind::MissingFile: missingFile(p); break;
        case ResolveProblem::Kind::Cycle:
          add(Code::InheritanceCycle, p.span, "copyFrom " + p.target + " 绕回了自身：继承成环，游戏无法加载",
              "copyFrom " + p.target + " leads back to this file: the inheritance is a cycle");
          break;
        case ResolveProblem::Kind::MissingSection:
          add(Code::MissingSectionRef, p.span, "@copyFromSection 的节 [" + p.target + "] 不存在",
              "the @copyFromSection section [" + p.target + "] does not exist");
          break;
        case ResolveProblem::Kind::SectionCycle:
          add(Code::InheritanceCycle, p.span, "@copyFromSection [" + p.target + "] 绕回了自身",
              "@copyFromSection [" + p.target + "] leads back to itself");
          break;
        case ResolveProblem::Kind::TooDeep:
          add(Code::InheritanceTooDeep, p.span,
              "copyFrom 的继承超过 " + std::to_string(kMaxInheritanceDepth) + " 层（在 " + p.target + " 处停止）",
              "the copyFrom chain is deeper than " + std::to_string(kMaxInheritanceDepth) + " files (followed up to " +
                  p.target + ")");
          break;
        case ResolveProblem::Kind::SectionTooDeep:
          add(Code::InheritanceTooDeep, p.span,
              "@copyFromSection 嵌套超过 " + std::to_string(kMaxInheritanceDepth) + " 层（[" + p.target + "] 未读入）",
              "@copyFromSection is nested deeper than " + std::to_string(kMaxInheritanceDepth) + " sections ([" +
                  p.target + "] not pulled in)");
          break;
        case ResolveProblem::Kind::DefineTooLarge: {
          std::string bound = std::to_string(kMaxDefinedValue / 1024) + " KiB";
          add(Code::DefineTooLarge, p.span,
              p.target + " 的值代入 ${…} 后超过 " + bound + "（或整个单位的上限）：保持原样",
              "the value of " + p.target + " with ${…} replaced would pass " + bound +
                  " (or the unit's bound): left as written");
          break;
        }
      }
    }
  }

  // A minVersion that is no version switches the version checks off: the
  // first key of the file whose version they would compare says so.
  void unreadMinVersion() {
    const std::string& min = mod_.minVersion();
    if (min.empty() || readMinVersion(min)) return;
    for (const auto& sec : f_.source.sections) {
      const auto node = nodeOfSection(sec.name);
      if (!node) continue;
      for (const auto& k : sec.keys) {
        const KeyInfo* info = k.separator == Separator::Colon ? versionedKey(*node, k.key) : nullptr;
        if (!info) continue;
        const std::string line = std::to_string(mod_.minVersionLine());
        add(Code::UnreadableVersion, k.keySpan,
            "mod-info.txt 第 " + line + " 行的 minVersion “" + min +
                "” 不是游戏版本号（如 1.15、1.15p9），参数需要的游戏版本都没有检查（" + std::string(k.key) + " 需要 " +
                info->since + "）",
            "minVersion \"" + min + "\" on line " + line +
                " of mod-info.txt is no game version (such as 1.15 or 1.15p9): the versions keys need are not checked "
                "(" +
                std::string(k.key) + " needs " + info->since + ")");
        return;
      }
    }
  }

  // A copyFrom file that is not there, or only with other letter case.
  void missingFile(const ResolveProblem& p) {
    PathRef path = splitPath(p.target);
    auto at = mod_.resolvePath(f_, path);
    if (const ModFile* other = at ? mod_.fileInOtherCase(*at) : nullptr) {
      return letterCase(p.span, "copyFrom 的文件", "the copyFrom file", p.target, path, other->path());
    }
    std::error_code ec;
    if (at && fs::is_regular_file(*at, ec)) {
      add(Code::CopyExtension, p.span,
          "copyFrom 的文件 " + p.target + " 不是 .ini 或 .template 文件：不确定游戏是否读取它，它给的内容这里也不检查",
          "the copyFrom file " + p.target +
              " is neither .ini nor .template: whether the game reads it is not sure, and what it gives is not "
              "checked");
      return;
    }
    if (const ModFile* other = at ? otherExtension(*at) : nullptr) {
      fs::path base = path.root == PathRoot::ModRoot ? mod_.root() : f_.path().parent_path();
      std::string spelt = path.prefix + other->path().lexically_relative(base).generic_string();
      auto& f = add(Code::CopyExtension, p.span,
                    "copyFrom 的文件 " + p.target + " 不存在，只有扩展名不同的 " + spelt + "：不确定游戏会不会找到它",
                    "the copyFrom file " + p.target + " does not exist, only " + spelt +
                        " with another extension: whether the game finds it is not sure");
      // Offered, not certain: whether the game would have found the file as written is not known.
      f.fixes.push_back({"改成 " + spelt, "change to " + spelt, p.span, spelt, false});
      return;
    }
    add(Code::MissingFile, p.span, "copyFrom 的文件 " + p.target + " 不存在",
        "the copyFrom file " + p.target + " does not exist");
  }

  // A unit or template file of the folder of `path` named as it is but for
  // the extension (base.template for base.ini, base.ini for base), or nullptr.
  // Asked for each missing copyFrom file: only the files of the mod whose
  // path begins with the folder and the stem are looked at (a walk of every
  // file made checking a mod whose ROOT: paths are missing quadratic).
  const ModFile* otherExtension(const fs::path& path) const {
    fs::path stem = path.extension() == ".ini" || path.extension() == ".template" ? path.stem() : path.filename();
    std::string folder = path.parent_path().native();
    std::string named = (folder.ends_with('/') ? folder : folder + '/') + stem.native();
    for (const ModFile* f : mod_.filesStartingWith(named)) {
      // Its stem is `stem` when what follows is its one extension (a unit or template file has one).
      std::string_view rest = std::string_view(f->pathName).substr(named.size());
      if (rest.size() > 1 && rest[0] == '.' && rest.find_first_of("/.", 1) == std::string_view::npos) return f;
    }
    return nullptr;
  }

  // A file named in other letter case than its own: the file systems of
  // Android and Linux tell the two apart, that of Windows does not. The
  // finding names the real spelling and gives it as the fix.
  void letterCase(Span span, std::string_view zhWhat, std::string_view enWhat, std::string_view written,
                  const PathRef& path, const fs::path& real) {
    fs::path base = path.root == PathRoot::ModRoot ? mod_.root() : f_.path().parent_path();
    std::string spelt = path.prefix + real.lexically_relative(base).generic_string();
    auto& f = add(Code::LetterCase, span,
                  std::string(zhWhat) + " " + std::string(written) + " 与实际的 " + spelt +
                      " 只差大小写：Windows 上找得到，Android 和 Linux 上找不到",
                  std::string(enWhat) + " " + std::string(written) + " is " + spelt +
                      " in other letter case: Windows finds it, Android and Linux do not");
    f.fixes.push_back({"改成 " + spelt, "change to " + spelt, span, spelt});
  }

  // --- references that do not resolve, of one section (-1: the preamble)
  void references(int32_t section) {
    if (f_.kept != KeptReferences::All) {
      // The file keeps only what its inheritance reads: the section's are worked out here, and dropped.
      for (const auto& r : sectionReferencesOf(f_.source, section)) reference(r);
      return;
    }
    const auto& starts = f_.sectionReferences;
    size_t begin = section < 0 ? 0 : starts[static_cast<size_t>(section)];
    size_t next = section < 0 ? 0 : static_cast<size_t>(section) + 1;
    size_t end = next < starts.size() ? starts[next] : f_.references.size();
    for (size_t r = begin; r < end; ++r) reference(f_.references[r]);
  }

  void reference(const Reference& r) {
    // Names inside the unit resolve in the merged unit; a file that is not a
    // unit is only complete in the units that read it, so its names are not judged.
    switch (r.kind) {
      case RefKind::File:
      case RefKind::Section:  // through the merge
      case RefKind::Memory:
      case RefKind::Resource: break;  // the price check judges resource names
      case RefKind::Turret:
      case RefKind::Projectile:
      case RefKind::Effect:
      case RefKind::Animation:
      case RefKind::Leg:
        if (unit_) sectionRef(r);
        break;
      case RefKind::Action:
        if (unit_ && !hasSection("action_", r.name()) && !hasSection("hiddenAction_", r.name())) {
          missingTarget(r, "[action_" + r.name() + "] 或 [hiddenAction_" + r.name() + "]",
                        "[action_" + r.name() + "] or [hiddenAction_" + r.name() + "]");
        }
        break;
      case RefKind::Define:
        if (unit_) define(r);
        break;
      case RefKind::Unit: unitRef(r); break;
      case RefKind::Image:
      case RefKind::Sound: asset(r); break;
    }
  }

  // Whether the merged unit has the section prefix + name; asked for every
  // reference at every check, so the name is made in one reused text.
  bool hasSection(std::string_view prefix, std::string_view name) {
    lookedUp_.assign(prefix).append(name);
    return merged_.find(lookedUp_) != nullptr;
  }

  void sectionRef(const Reference& r) {
    if (hasSection(prefixText(r.prefix), r.name())) return;
    // Legs and arms share one vocabulary: a leg reference may name an arm, but
    // a leg's own copyFrom names another leg.
    if (r.kind == RefKind::Leg && r.prefix == TargetPrefix::Leg && r.sectionName(f_.source).substr(0, 4) != "leg_" &&
        hasSection("arm_", r.name())) {
      return;
    }
    std::string target = r.target();
    missingTarget(r, "[" + target + "]", "[" + target + "]");
  }

  // The merged unit's first section named so letter case aside, or nullptr; the index is made once.
  const MergedSection* sectionInAnyCase(std::string_view name) {
    if (!byLowerName_) byLowerName_.emplace(merged_.sections);
    return byLowerName_->find(name);
  }

  void missingTarget(const Reference& r, const std::string& zhWhat, const std::string& enWhat) {
    std::string_view key = r.key(f_.source);
    // The game finds sections by their exact name: one that differs in case only is not it.
    std::string wanted = host::asciiLower(r.target());
    for (const std::string& name : {wanted, "action_" + wanted, "hiddenaction_" + wanted}) {
      const MergedSection* found = sectionInAnyCase(name);
      if (!found) continue;
      std::string shown(found->name);
      // The reference written as the section is named: `deploy` for `Deploy` of [animation_deploy].
      std::string spelt = std::string(r.text.substr(0, r.nameBegin)) + shown.substr(shown.size() - r.name().size()) +
                          std::string(r.text.substr(r.nameBegin + r.nameSize));
      auto& f = add(Code::LetterCase, r.span,
                    std::string(key) + " 指向的 " + zhWhat + " 不存在，只有大小写不同的 [" + shown +
                        "]：游戏按节名原样查找，在哪个系统上都找不到",
                    std::string(key) + " names " + enWhat + ", which does not exist; [" + shown +
                        "] differs from it in letter case only, and the game finds a section by its exact name "
                        "on every system");
      f.fixes.push_back({"改成 " + spelt, "change to " + spelt, r.span, spelt});
      return;
    }
    add(Code::MissingTarget, r.span, std::string(key) + " 指向的 " + zhWhat + " 不存在",
        std::string(key) + " names " + enWhat + ", which does not exist");
  }

  void define(const Reference& r) {
    std::string_view name = r.name();
    if (size_t dot = name.find('.'); dot != std::string_view::npos) {
      std::string section(name.substr(0, dot));
      if (section == "section" || merged_.find(section)) return;  // a key computed at load: judged by the game
      add(Code::UndefinedName, r.span, "${" + r.name() + "} 中的节 [" + section + "] 不存在",
          "the section [" + section + "] of ${" + r.name() + "} does not exist");
      return;
    }
    if (definedNames().count(name)) return;
    add(Code::UndefinedName, r.span, "${" + r.name() + "} 没有定义（用 @define 或 @global 定义）",
        "${" + r.name() + "} is not defined (define it with @define or @global)");
  }

  // Every @define and @global name of the merged unit, gathered once.
  const std::set<std::string, std::less<>>& definedNames() {
    if (!defined_) {
      defined_.emplace();
      for (const auto& s : merged_.sections) {
        for (const auto& k : s.keys) {
          std::string_view key = k.key;
          for (std::string_view p : {"@define ", "@global "}) {
            if (key.substr(0, p.size()) == p) defined_->emplace(trim(key.substr(p.size())));
          }
        }
      }
    }
    return *defined_;
  }

  void unitRef(const Reference& r) {
    // Only a whole mod says which units exist, and only of a name the game
    // cannot have or one close to the mod's (Mod::unitSurelyMissing).
    if (!mod_.unitSurelyMissing(r.name())) return;
    auto near = mod_.unitNamesNear(r.name(), 3);
    if (near.empty()) {
      add(Code::UnknownUnit, r.span, "模组里没有单位 " + r.name() + "（游戏自带单位的名字都是英文，也不会是它）",
          "no unit named " + r.name() + " in this mod (and the game's own units all have English names)");
      return;
    }
    std::string zh, en;
    for (const auto& n : near) {
      zh += (zh.empty() ? "" : "、") + n;
      en += (en.empty() ? "" : ", ") + n;
    }
    auto& f =
        add(Code::UnknownUnit, r.span,
            "模组里没有单位 " + r.name() + "，已知的游戏自带单位里也没有；模组有相近的单位 " + zh + "，是不是写错了？",
            "no unit named " + r.name() + " in this mod or among the game's known units; the mod has " + en +
                ": a misspelling?");
    if (near.size() == 1) f.fixes.push_back({"改成 " + near[0], "change to " + near[0], r.span, near[0]});
  }

  void asset(const Reference& r) {
    PathRef path = splitPath(r.name());
    if (path.root == PathRoot::Game) return;  // the game's own files
    if (r.kind == RefKind::Sound && path.prefix.empty() && r.name().find('.') == std::string::npos) {
      if (!Mod::isGameSound(r.name())) {
        add(Code::UnknownSound, r.span, "游戏没有名为 " + r.name() + " 的自带音效，也不是音频文件",
            "the game has no sound named " + r.name() + ", and it is no sound file");
      }
      return;
    }
    if (!mod_.hasAssets()) return;  // a copy of the text files alone: pictures and sounds are not there
    auto at = mod_.resolvePath(f_, path);
    if (!at || mod_.assetExists(*at) || overriddenByEveryReader(r)) return;
    bool image = r.kind == RefKind::Image;
    std::string_view zhWhat = image ? "图片文件" : "音频文件", enWhat = image ? "the image file" : "the sound file";
    if (auto real = mod_.assetInOtherCase(*at)) return letterCase(r.span, zhWhat, enWhat, r.name(), path, *real);
    add(image ? Code::MissingImage : Code::MissingSound, r.span,
        std::string(zhWhat) + " " + std::string(r.name()) + " 不存在",
        std::string(enWhat) + " " + std::string(r.name()) + " does not exist");
  }

  // True when the file is not loaded as a unit (a dont_load base, a
  // template) and every unit that reads it gives the key of `r` a value of
  // its own: the game never reads the line then. So is a line of a file that
  // no unit of a whole mod reads; in a loose folder, a unit elsewhere may.
  bool overriddenByEveryReader(const Reference& r) {
    if (unit_) return false;
    if (!readers_) {
      readers_.emplace();
      for (const ModFile* d : mod_.dependants(f_.path())) {
        if (d->loadedAsUnit()) readers_->push_back(merge(mod_, *d, MergeScope::Everything));
      }
    }
    if (readers_->empty()) return mod_.isWhole();
    std::string_view section = r.sectionName(f_.source), key = r.key(f_.source);
    return std::none_of(readers_->begin(), readers_->end(), [&](const MergedUnit& unit) {
      const MergedKey* k = unit.find(section, key);
      return k && k->file == &f_ && k->origin().line == r.span.line;
    });
  }

  // --- required sections and keys on the merged unit
  void completeness() {
    for (const auto& req : requiredSections()) {
      const MergedSection* s = merged_.find(req.section);
      // The Chinese messages are the package's diagnosis, word for word.
      std::string header = "[" + req.section + "]";
      if (!s) {
        add(Code::MissingSection, lineSpan(0), package::message({header, {}}),
            "the unit has no " + header + " section (nor does any file it inherits)");
        continue;
      }
      const Section* own = f_.source.find(req.section);
      for (const auto& key : req.keys) {
        if (s->find(key)) continue;
        Span at = own ? own->nameSpan() : firstLine();
        // Written with a separator the game misses: the line's own finding
        // says how to write it, this one that the unit lacks the key.
        if (auto missed = own ? missedKey(*own, key) : std::nullopt) {
          std::string line = std::to_string(missed->keySpan.line + 1);
          std::string zh = missed->separator == Separator::Equals ? "等号“=”" : "全角冒号“：”";
          std::string en = missed->separator == Separator::Equals ? "\"=\"" : "a full-width colon";
          auto& f =
              add(Code::MissingKey, at,
                  package::message({header, key}) + "：第 " + line + " 行的 " + key + " 用了" + zh + "，游戏读不到它",
                  header + " lacks " + key + ": line " + line + " writes it with " + en +
                      ", which the game does not read");
          f.relatedFile = &f_;
          f.related = missed->keySpan;
          f.relatedZh = "游戏读不到的写法";
          f.relatedEn = "written so the game misses it";
          continue;
        }
        auto& f = add(Code::MissingKey, at, package::message({header, key}),
                      header + " lacks " + key + " (nor does any file it inherits give it)");
        std::string example = exampleValue(req.section, key);
        if (own && !example.empty()) {
          int line = own->headerLine + 1;
          f.fixes.push_back({"插入 " + key + ": " + example,
                             "insert " + key + ": " + example,
                             {line, 0, 0},
                             key + ": " + example + "\n",
                             false});  // the value is only an example
        }
      }
    }
  }

  // The key line of `section` that writes `key` with a separator the game misses.
  static std::optional<KeyLine> missedKey(const Section& section, std::string_view key) {
    for (const auto& k : section.keys) {
      if (k.key == key && k.separator != Separator::Colon) return k;
    }
    return std::nullopt;
  }

  Span firstLine() const {
    if (!f_.source.sections.empty()) return f_.source.sections.front().nameSpan();
    return {0, 0, 0};
  }
};

}  // namespace

void runFileChecks(const Mod& mod, const ModFile& file, const CheckSettings& settings, SectionMemos memos,
                   const FindingSink& sink) {
  FileChecker(mod, file, memos).run(settings, sink);
}

}  // namespace unitpack::model
