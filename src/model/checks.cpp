/*
 * Runs the checks of one file and hands the findings on in batches, without those that a
 * suppression covers. checkFile picks the file's settings and lets runFileChecks produce findings
 * with them applied; each batch is filtered on its way to the sink, and unused suppressions are
 * reported last. The overload that returns a list gathers the same batches. Separately,
 * completenessOf decides whether a unit can be judged for missing parts, and notJudgedReason puts
 * a refusal into words.
 */
#include "model/checks.h"

#include <algorithm>

#include "model/file_checks.h"
#include "model/suppressions.h"

namespace unitpack::model {

// The order of the tests matters: merged is consulted only once the file is known to be readable
// and loaded as a unit, and inheriting from the game takes precedence over a missing file.
Completeness completenessOf(const ModFile& file, const MergedUnit& merged) {
  if (!file.readError.empty()) return Completeness::Unreadable;
  if (file.kind == FileKind::Template) return Completeness::Template;
  if (file.dontLoad) return Completeness::Base;
  if (merged.inheritsFromGame) return Completeness::FromGame;
  // Other problems, such as an inheritance cycle, leave the unit judged.
  bool missing = std::any_of(merged.problems.begin(), merged.problems.end(),
                             [](const ResolveProblem& p) { return p.kind == ResolveProblem::Kind::MissingFile; });
  return missing ? Completeness::FromMissingFile : Completeness::Judged;
}

std::pair<std::string, std::string> notJudgedReason(Completeness c) {
  switch (c) {
    case Completeness::Judged: return {};
    case Completeness::Template:
      return {"这是 .template 文件，游戏只通过 copyFrom 读它，不把它当作单位加载：完整性在读它的单位里判断",
              "a .template file, which the game reads only through copyFrom and never loads as a unit: its "
              "completeness is judged in the units that read it"};
    case Completeness::Base:
      return {"这是写了 dont_load: true 的基础文件，游戏不把它当作单位加载：完整性在复制它的单位里判断",
              "a base that says dont_load: true, which the game does not load as a unit: its completeness is "
              "judged in the units that copy it"};
    case Completeness::FromGame:
      return {"它通过 copyFrom 继承游戏自带的文件，那些文件可能补上任何参数：不判断完整性",
              "it inherits a file of the game itself through copyFrom, which may give it anything: completeness "
              "is not judged"};
    case Completeness::FromMissingFile:
      return {"它 copyFrom 的文件不存在，那个文件可能补上任何参数：不判断完整性",
              "a file it copies from does not exist and might give it anything: completeness is not judged"};
    case Completeness::Unreadable: return {"文件无法读取", "the file cannot be read"};
  }
  // Not reached for a named Completeness value, since each returns above.
  return {};
}

void checkFile(const Mod& mod, const ModFile& file, const CheckSettings& all, SectionMemos memos,
               const FindingSink& sink) {
  const CheckSettings& settings = all.forFile(file.path());
  Suppressions suppressions(file);
  if (suppressions.empty()) return runFileChecks(mod, file, settings, memos, sink);
  runFileChecks(mod, file, settings, memos, [&](std::vector<Finding>&& batch) {
    suppressions.filter(batch);
    if (!batch.empty()) sink(std::move(batch));
  });
  // Which suppressions went unused is known only once the last batch has been filtered. These
  // findings did not come through runFileChecks, so the settings are applied to them here.
  std::vector<Finding> unused;
  for (auto& f : suppressions.unused(file)) {
    if (auto severity = settings.apply(f)) {
      f.severity = *severity;
      unused.push_back(std::move(f));
    }
  }
  if (!unused.empty()) sink(std::move(unused));
}

std::vector<Finding> checkFile(const Mod& mod, const ModFile& file, const CheckSettings& settings, SectionMemos memos) {
  std::vector<Finding> found;
  checkFile(mod, file, settings, memos, [&](std::vector<Finding>&& batch) { appendFindings(found, std::move(batch)); });
  return found;
}

// Taking the first batch whole spares moving its findings one by one. Later batches go behind it,
// so the order of arrival is kept.
void appendFindings(std::vector<Finding>& to, std::vector<Finding>&& batch) {
  if (to.empty()) {
    to = std::move(batch);
  } else {
    to.insert(to.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
  }
}

}  // namespace unitpack::model
