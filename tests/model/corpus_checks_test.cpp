// The checks over the shared corpus of real mods: completeness is never
// raised for a file that inherits what it needs or that the game does not
// load as a unit, and every file is read; a mod that keeps only the
// references its inheritance reads is checked exactly as one that keeps all.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <sstream>

#include "engine/translator.h"

#include "model/key_info.h"
#include "model/merge.h"
#include "model/merged_view.h"
#include "model/references.h"
#include "model/report.h"
#include "support/corpus.h"
#include "support/loaded_package.h"

namespace unitpack::model {
namespace {

TEST(CorpusChecks, CompletenessOnlyWhereTheMergedUnitLacksWhatTheGameNeeds) {
  auto corpus = testing::corpusDir();
  if (!corpus) GTEST_SKIP() << "no corpus";
  std::set<std::string> incomplete;
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(*corpus / "units")) {
    if (!entry.is_directory()) continue;
    Mod mod(entry.path());
    mod.scan(4);
    std::vector<std::pair<const Mod*, const ModFile*>> all;
    for (const auto* f : mod.files()) all.emplace_back(&mod, f);
    files += all.size();
    for (const auto& f : checkFiles(all, {}, 4)) {
      EXPECT_NE(f.code, "file-unreadable") << f.file->path();
      if (f.code != "missing-key" && f.code != "missing-section") continue;
      EXPECT_TRUE(f.file->loadedAsUnit()) << f.file->path() << " is no unit the game loads";
      MergedUnit u = merge(mod, *f.file);
      EXPECT_FALSE(u.inheritsFromGame) << f.file->path();
      EXPECT_TRUE(u.problems.empty()) << f.file->path();
      incomplete.insert(f.file->path().filename().string());
    }
  }
  EXPECT_EQ(files, 307u);
  // The one unit of the corpus that lacks what the game requires, in itself and in all it inherits.
  EXPECT_EQ(incomplete, (std::set<std::string>{"red.ini"}));
}

std::string described(const std::vector<Finding>& found) {
  std::ostringstream out;
  auto span = [&](const Span& p) { out << ' ' << p.line << ':' << p.begin << '-' << p.end; };
  for (const auto& f : found) {
    out << f.file->pathName << ' ' << f.code << ' ' << severityName(f.severity);
    span(f.span);
    out << ' ' << f.zh << " | " << f.en;
    if (f.related) span(*f.related);
    for (const auto& fix : f.fixes) {
      span(fix.range);
      out << ' ' << fix.text;
    }
    out << '\n';
  }
  return out.str();
}

std::string described(const std::vector<Reference>& refs, const SourceFile& s) {
  std::ostringstream out;
  for (const auto& r : refs) {
    out << static_cast<int>(r.kind) << ' ' << r.text << ' ' << r.target() << ' ' << r.sectionName(s) << '.' << r.key(s)
        << ' ' << r.span.line << ':' << r.span.begin << '-' << r.span.end << '\n';
  }
  return out.str();
}

TEST(CorpusChecks, KeepingOnlyTheInheritancesReferencesChangesNoFinding) {
  auto corpus = testing::corpusDir();
  if (!corpus) GTEST_SKIP() << "no corpus";
  for (const auto& entry : fs::directory_iterator(*corpus / "units")) {
    if (!entry.is_directory()) continue;
    SCOPED_TRACE(entry.path().filename().string());
    Mod all(entry.path()), lean(entry.path(), ModOptions{KeptReferences::Inheritance});
    all.scan(4);
    lean.scan(4);
    std::vector<std::pair<const Mod*, const ModFile*>> allFiles, leanFiles;
    for (const auto* f : all.files()) allFiles.emplace_back(&all, f);
    for (const auto* f : lean.files()) leanFiles.emplace_back(&lean, f);
    ASSERT_EQ(allFiles.size(), leanFiles.size());
    EXPECT_EQ(described(checkFiles(allFiles, {}, 4)), described(checkFiles(leanFiles, {}, 4)));
    for (size_t i = 0; i < allFiles.size(); ++i) {
      const ModFile &a = *allFiles[i].second, &b = *leanFiles[i].second;
      SCOPED_TRACE(a.pathName);
      // The lean file keeps the files its [core] sections copy from, and each
      // section's references are all worked out again from it.
      std::vector<Reference> copied, bySection;
      for (const auto& r : a.references) {
        if (r.kind == RefKind::File && r.sectionName(a.source) == "core") copied.push_back(r);
      }
      EXPECT_EQ(described(b.references, b.source), described(copied, a.source));
      for (int32_t s = -1; s < static_cast<int32_t>(b.source.sections.size()); ++s) {
        for (const auto& r : sectionReferencesOf(b.source, s)) bySection.push_back(r);
      }
      EXPECT_EQ(described(bySection, b.source), described(a.references, a.source));
      auto paths = [](const std::vector<const ModFile*>& files) {
        std::vector<fs::path> out;
        for (const auto* f : files) out.push_back(f->path());
        return out;
      };
      EXPECT_EQ(paths(all.dependants(a.path())), paths(lean.dependants(b.path())));
      EXPECT_EQ(mergedText(all, merge(all, a)), mergedText(lean, merge(lean, b)));
    }
  }
}

// The merges the checks and the diagnosis read hold what those read exactly
// as the whole merge does, on every file of the corpus: each required section
// and key, the names @define and @global give, and the problems met.
TEST(CorpusChecks, TheNarrowerMergesHoldWhatTheChecksAndTheDiagnosisRead) {
  auto corpus = testing::corpusDir();
  if (!corpus) GTEST_SKIP() << "no corpus";
  auto read = [](const MergedUnit& u, bool withNames) {
    std::ostringstream out;
    for (const auto& r : requiredSections()) {
      out << (u.find(r.section) ? '+' : '-');
      for (const auto& k : r.keys) out << (u.find(r.section, k) ? '+' : '-');
    }
    if (!withNames) return out.str();
    std::set<std::string> names;
    for (const auto& s : u.sections) {
      for (const auto& k : s.keys) {
        if (k.key.substr(0, 8) == "@define " || k.key.substr(0, 8) == "@global ") names.emplace(k.key);
      }
    }
    for (const auto& n : names) out << ' ' << n;
    for (const auto& p : u.problems) {
      out << " [" << static_cast<int>(p.kind) << ' ' << p.span.line << ' ' << p.target << ']';
    }
    return out.str();
  };
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(*corpus / "units")) {
    if (!entry.is_directory()) continue;
    Mod mod(entry.path());
    mod.scan(4);
    for (const auto* f : mod.files()) {
      ++files;
      MergedUnit whole = merge(mod, *f);
      EXPECT_EQ(read(merge(mod, *f, MergeScope::Checks), true), read(whole, true)) << f->path();
      EXPECT_EQ(read(merge(mod, *f, MergeScope::Required), false), read(whole, false)) << f->path();
    }
  }
  EXPECT_GT(files, 0u);
}

// A file in the Chinese form, as translation leaves it, is checked as its
// English form: over every file of the corpus (the whole mods and the unit
// folders), each mod with all its files translated finds what it finds in
// English, code for code and line for line.
TEST(CorpusChecks, TheChineseFormOfEveryFileFindsWhatItsEnglishFormFinds) {
  auto corpus = testing::corpusDir();
  if (!corpus) GTEST_SKIP() << "no corpus";
  engine::Translator translator(testing::sharedLoad().registry());
  size_t translated = 0, findings = 0;
  for (const char* part : {"mods", "units"}) {
    for (const auto& entry : fs::directory_iterator(*corpus / part)) {
      if (!entry.is_directory()) continue;
      SCOPED_TRACE(entry.path().string());
      Mod mod(entry.path(), ModOptions{KeptReferences::Inheritance});
      mod.scan(4);
      auto found = [&] {
        std::vector<std::pair<const Mod*, const ModFile*>> all;
        for (const auto* f : mod.files()) all.emplace_back(&mod, f);
        std::multiset<std::string> out;
        for (const auto& f : checkFiles(all, {}, 4)) {
          out.insert(f.file->pathName + ":" + std::to_string(f.span.line + 1) + ": " + std::string(codeId(f.code)));
        }
        return out;
      };
      auto english = found();
      findings += english.size();
      std::vector<std::pair<fs::path, std::string>> chinese;
      for (const auto* f : mod.files()) {
        std::string text = translator.text(f->source.text(), engine::Direction::ToChinese);
        if (text != f->source.text()) chinese.emplace_back(f->path(), std::move(text));
      }
      translated += chinese.size();
      for (auto& [path, text] : chinese) mod.update(path, std::move(text));
      auto inChinese = found();
      std::vector<std::string> lost, gained;
      std::set_difference(english.begin(), english.end(), inChinese.begin(), inChinese.end(), std::back_inserter(lost));
      std::set_difference(inChinese.begin(), inChinese.end(), english.begin(), english.end(),
                          std::back_inserter(gained));
      EXPECT_EQ(lost, std::vector<std::string>{}) << "found in English only";
      EXPECT_EQ(gained, std::vector<std::string>{}) << "found in Chinese only";
    }
  }
  EXPECT_GT(translated, 1500u);
  EXPECT_GT(findings, 5000u);
}

}  // namespace
}  // namespace unitpack::model
