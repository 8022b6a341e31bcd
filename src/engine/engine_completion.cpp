// Engine::complete: what the engine proposes at a cursor, from the sets the
// package registered (the rules are in docs/engine.md).
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_impl.h"
#include "host/text.h"

namespace unitpack::engine {

namespace {

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

bool matchesWord(const CompletionItem& item, std::string_view word) {
  if (word.empty()) return true;
  std::string w = host::asciiLower(word);
  if (item.tag && *item.tag == word) return true;
  if (item.title && startsWith(host::asciiLower(*item.title), w)) return true;
  if (item.text && startsWith(host::asciiLower(*item.text), w)) return true;
  return item.tip && item.tip->find(word) != std::string::npos;
}

// Where the cursor stands on its line, as far as completion cares.
struct Place {
  std::string_view before, word, beforeWord, after;
  bool blankLine = false;          // nothing on the line but the word being typed
  bool headerPlace = false;        // nothing before the word but "[", nothing after the cursor but "]"
  std::optional<KeyLine> keyLine;  // when the cursor stands after the line's colon
  std::string_view key;            // that line's key
  bool valueStart = false;         // only blanks between that colon and the word
};

Place placeOf(std::string_view text, size_t offset) {
  Place p;
  p.before = text.substr(0, offset);
  p.after = text.substr(offset);
  p.word = wordBefore(text, offset);
  p.beforeWord = p.before.substr(0, p.before.size() - p.word.size());
  std::string_view whole = trimBlanks(text);
  p.blankLine = trimBlanks(p.beforeWord).empty() && whole.find_first_of(" \t:") == std::string_view::npos &&
                (whole.empty() || whole.front() != '[');
  std::string_view lead = trimBlanks(p.beforeWord), rest = trimBlanks(p.after);
  p.headerPlace = (lead.empty() || lead == "[") && (rest.empty() || rest == "]");
  if (auto k = splitKeyLine(text); k && k->colon < offset) {
    p.keyLine = k;
    p.key = text.substr(k->keyBegin, k->keyEnd - k->keyBegin);
    p.valueStart = trimBlanks(text.substr(k->colon + 1, offset - p.word.size() - k->colon - 1)).empty();
  }
  return p;
}

bool endsWithWord(std::string_view s, std::string_view word) {
  if (s.size() < word.size() || s.substr(s.size() - word.size()) != word) return false;
  if (s.size() == word.size()) return true;
  char c = s[s.size() - word.size() - 1];
  return c == ' ' || c == '\t' || c == ')';
}

// After "and " or "or " inside a logic expression (a value that starts with if).
bool afterLogicConnector(const Place& p, std::string_view line) {
  if (!p.keyLine || !p.word.empty()) return false;
  std::string_view value = line.substr(p.keyLine->valueBegin);
  if (value.substr(0, 3) != "if " && value.substr(0, 3) != "if(") return false;
  return endsWithWord(p.beforeWord, "and ") || endsWithWord(p.beforeWord, "or ");
}

// Ranks of the proposals, most fitting first.
enum Rank : int {
  kOwnValues,      // the line key's values from the block of the section's node
  kNodeEntries,    // the node's keys on an empty line, its language variants
  kSharedValues,   // the key's values from another block, for a key the node has too
  kOtherPrefixed,  // logic names, shared images and the like
  kForeignValues,  // values of a key that the section's node does not have
  kKeyLineBlank,   // the single blank of a key line
  kUnprefixed,     // the section headers and the template
};

}  // namespace

CompletionResult Engine::complete(const Document& doc, int line, size_t column, bool invoked) const {
  if (line < 0 || line >= doc.lineCount())
    throw std::out_of_range("line " + std::to_string(line + 1) + " is past the end of the file");
  const std::string& text = doc.line(line).text;
  auto offset = byteOffsetOfColumn(text, column);
  if (!offset)
    throw std::out_of_range("column " + std::to_string(column + 1) + " is past the end of line " +
                            std::to_string(line + 1));

  std::lock_guard<std::mutex> guard(impl_->lock);
  CompletionResult result;
  result.section = doc.sectionOf(line);
  if (result.section) result.node = impl_->nodeOfHeader(result.section->text);
  const auto kind = doc.line(line).kind;
  if (kind == Document::LineKind::Comment || kind == Document::LineKind::Continuation) return result;
  const Place p = placeOf(text, *offset);

  std::vector<std::pair<size_t, Rank>> nodeSets, globalSets;
  if (invoked && result.node) {
    if (const Impl::NodeIndex* node = impl_->nodeIndex(*result.node)) {
      const auto& idx = *node;
      if (p.blankLine) {
        for (size_t s : idx.blankSets) nodeSets.emplace_back(s, kNodeEntries);
      }
      if (auto colon = p.before.find(':'); colon != std::string_view::npos) {
        std::string key(trimBlanks(p.before.substr(0, colon)));
        if (auto k = idx.keyLines.find(key); k != idx.keyLines.end()) {
          for (size_t s : k->second) nodeSets.emplace_back(s, kKeyLineBlank);
        }
      }
      for (int hit : matchSet(idx.otherRules.get(), p.before)) {
        size_t s = idx.otherOwner[static_cast<size_t>(hit)];
        bool keyLineRule = keyOfKeyLineRule(impl_->registry->nodeKeywordSets()[s].rule).has_value();
        nodeSets.emplace_back(s, keyLineRule ? kKeyLineBlank : kNodeEntries);
      }
    }
  }

  // Global sets whose trigger prefix has just been typed.
  std::vector<size_t> typed;
  impl_->prefixedSets(p.beforeWord, typed);
  if (p.valueStart && p.keyLine->keyEnd == p.keyLine->colon) {
    // "KEY:", "KEY: " and a key written in Chinese all reach KEY's values.
    bool blankAfterColon = p.beforeWord.size() > p.keyLine->colon + 1;
    if (invoked || !blankAfterColon || trimBlanks(p.after).empty()) impl_->valueSets(impl_->englishKey(p.key), typed);
  }
  if (afterLogicConnector(p, text)) impl_->prefixedSets("if ", typed);
  for (size_t s : typed) {
    if (!invoked && !(impl_->autoPopup(s) && p.word.empty())) continue;
    Rank rank = kOtherPrefixed;
    if (const auto& owner = impl_->valueOwnerOf(s)) {
      if (!result.node || *owner == *result.node) {
        rank = kOwnValues;
      } else {
        bool nodeHasKey = p.keyLine && impl_->details(*result.node, impl_->englishKey(p.key)).has_value();
        rank = nodeHasKey ? kSharedValues : kForeignValues;
      }
    }
    globalSets.emplace_back(s, rank);
  }
  if (invoked) {
    for (size_t s : impl_->unprefixedSets()) globalSets.emplace_back(s, kUnprefixed);
  }

  struct Ranked {
    Rank rank;
    const CompletionItem* item;
  };
  std::vector<Ranked> ranked;
  auto collect = [&](std::vector<std::pair<size_t, Rank>>& sets, auto items) {
    std::sort(sets.begin(), sets.end());
    sets.erase(std::unique(sets.begin(), sets.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
               sets.end());
    for (const auto& [s, rank] : sets) {
      for (const auto& item : (impl_.get()->*items)(s)) {
        if (item.shape == CompletionItem::Shape::Header && !p.headerPlace) continue;
        if (item.shape == CompletionItem::Shape::Template && !p.blankLine) continue;
        if (matchesWord(item, p.word)) ranked.push_back({rank, &item});
      }
    }
  };
  collect(nodeSets, &Impl::nodeItems);
  collect(globalSets, &Impl::globalItems);
  std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.rank < b.rank; });
  // A type hint or a blank inserts nothing: beside entries that insert something it is only noise.
  bool anyInserts = std::any_of(ranked.begin(), ranked.end(), [](const Ranked& r) { return !insertsNothing(*r.item); });
  result.items.reserve(ranked.size());
  for (const auto& r : ranked) {
    if (!anyInserts || !insertsNothing(*r.item)) result.items.push_back(r.item);
  }
  return result;
}

bool insertsNothing(const CompletionItem& item) {
  return trimBlanks(item.text ? *item.text : item.title.value_or("")).empty();
}

}  // namespace unitpack::engine
