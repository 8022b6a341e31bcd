// The checks that read one section alone: its lines, its keys and their
// values. What they find depends on nothing but the section's own lines (and
// the strictness and minVersion, which the memo records), so a section that an
// edit leaves unchanged keeps its findings from the last check: an edit costs
// about the sections it touches. A check that needs other sections, the merged
// unit or the mod's other files belongs to the file checks (file_checks.h),
// which derive from these.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/checks.h"
#include "model/key_info.h"
#include "model/logic_check.h"
#include "package/vocabulary.h"

namespace unitpack::model {

// mod-info.txt's minVersion as real mods write it: 1.15p9, or v1.15.
std::optional<package::GameVersion> readMinVersion(std::string_view text);

// What is known of a key of a node's section that needs a game version; the
// directives the game reads are listed with [core]'s keys.
const KeyInfo* versionedKey(std::string_view node, std::string_view key);

class SectionChecks {
 public:
  SectionChecks(const ModFile& file, const std::string& minVersion, SectionMemos memos)
      : f_(file), minVersion_(minVersion), keepMemos_(memos == SectionMemos::Keep) {}

 protected:
  const ModFile& f_;
  const std::string& minVersion_;
  bool keepMemos_;
  bool strict_ = false;
  std::vector<Finding> out_;
  std::optional<std::optional<package::GameVersion>> declared_;  // mod-info.txt's minVersion, parsed once
  // The resources the values name, which only the whole file's checks can
  // judge: the unknown-resource finding at out_[index] stands if nobody defines it.
  std::vector<std::pair<size_t, std::string>> resourceUses_;
  std::vector<std::string_view> written_;  // a section's keys, for writesAKeyTwice
  ResourceLookup resourceKnown_;           // set by FileChecker; empty when resources are not judged

  Finding& add(Code code, Span span, std::string zh, std::string en);

  // The findings of one section: its memo's while they hold, else worked out
  // (and kept with the section, unless the check is a one-shot one).
  void section(const Section& sec);

  // `resources` (beside `kept`): a finding that names a resource stands only if the resource is unknown.
  void give(const Section& sec, const SectionMemo& memo, const std::vector<Finding>& kept,
            const std::vector<std::string>* resources);

  // --- lines the game misreads
  void oddity(const Oddity& o);

  void keyLine(const KeyLine& k);

  // The lines before the first header.
  void preamble();

  void sectionLines(const Section& sec);

  // The separator itself inside the stretch between key and value.
  Span trimmedColon(Span between, std::string_view sep) const;

  // --- keys written twice in one section; true when there are any
  bool repeatedKeys(const Section& sec);
  // Whether the section writes a key twice: its keys sorted, in one reused
  // vector (the few sections that do are then looked through key by key).
  bool writesAKeyTwice(const Section& sec);

  // --- sections and keys the game does not know, values of the wrong type
  void sectionKeys(const Section& sec);

  void unknownSection(const Section& sec);

  void directive(const KeyLine& k);

  void unknownKey(const Section& sec, const std::string& node, const KeyLine& k);

  // KEY_CODE that the game does not read as a language variant: a code that
  // is none (displayName_zz), or a key that is no text shown to players
  // (name_zh). True when it is reported so.
  bool unreadVariant(const Section& sec, const std::string& node, const KeyLine& k);

  void versions(const KeyInfo& info, const KeyLine& k);

  // Every resource named is reported unknown here and judged when the findings are given out.
  static const ResourceLookup& askLater();

  // What the value checks of logic_check.h and resource_check.h found, placed in the file.
  void report(const KeyLine& k, std::vector<LogicProblem> problems, size_t offset = 0);

  // --- values against their type
  void value(const KeyInfo& info, const Section& sec, const KeyLine& k);

  // A number with a fraction where the game reads a whole number: whether it
  // rounds, cuts or refuses it is not known.
  void decimalInWholeNumber(const KeyLine& k);

  static bool isNumber(std::string_view text);

  void choice(const KeyInfo& info, const KeyLine& k);

  // Balanced brackets and quotes in a logic expression.
  void logic(const KeyLine& k);
};

}  // namespace unitpack::model
