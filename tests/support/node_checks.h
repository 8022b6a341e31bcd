// Test support: the checks that the node vocabulary tests share. A node is
// checked through what the loaded package registered for it: its section
// headers, the keywords offered on an empty line of its sections, its details
// records and the value completions of its block. Every check names the node
// and the key it is about when it fails.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <re2/re2.h>

#include "host/record.h"
#include "package/records.h"
#include "package/vocabulary.h"
#include "support/loaded_package.h"

namespace unitpack::testing {

const host::Registry& registry();

// Code points of UTF-8 text.
size_t codePoints(const std::string& s);

// Chinese characters of UTF-8 text, counted by their lead bytes 0xE4..0xE9.
size_t hanCount(const std::string& s);

// ---------------------------------------------------------------------------
// Sections

using Headers = std::vector<std::pair<std::string, std::string>>;  // English, Chinese

// The header patterns the node is registered with, in order.
Headers headerPatterns(const std::string& node);

// The nodes whose English header pattern takes this section name.
std::vector<std::string> nodesMatching(const std::string& section);

// ---------------------------------------------------------------------------
// Keywords offered on an empty line of the node's sections

// The record that offers a key: it inserts the key and its colon.
std::string keywordRecord(const std::string& key, const std::string& title, const std::string& node);

// The node's keyword records, read back in order.
std::vector<host::RecordFields> keywordRecords(const std::string& node);

// The keys the node offers, in order. Each record holds exactly tag "k", the
// key as title, its title as tip, the key and colon as text and the node as
// version, in that order.
std::vector<std::string> offeredKeys(const std::string& node);

// Offered key -> its title (the keyword's tip).
std::map<std::string, std::string> titlesOf(const std::string& node);

// The keys are offered with exactly these titles.
void expectTitles(const std::string& node, const std::map<std::string, std::string>& fixed);

using KeyTitles = std::vector<std::pair<std::string, std::string>>;  // key, title

// Key and title of every row of a vocabulary table, in order.
KeyTitles rowTitles(const package::NodeVocabulary& vocabulary);

// The key translations are made from the titles: none of them is a text that
// the translation table gives another key (`taken`), and each names one key,
// but for the titles that `shared` gives to exactly the keys listed, in order.
void expectTitlesStayReversible(const std::string& node, const KeyTitles& titles, const std::set<std::string>& taken,
                                const std::map<std::string, std::vector<std::string>>& shared = {});

// ---------------------------------------------------------------------------
// One key as the editor must show it

// Chinese title, edit type and value completion: "bool", "none" (the block
// registers nothing for it), "list" (the values the test names) or the text of
// the type hint.
struct ExpectedKey {
  std::string key, title, edit, completion;
  std::string record = {}, english = {};  // details key and English line when they differ
  bool regex = false, offered = true;
  std::string detailsKey() const { return record.empty() ? key : record; }
  std::string englishLine() const { return english.empty() ? detailsKey() : english; }
};

size_t countOf(const std::vector<ExpectedKey>& rows, const std::string& completion);

// The rows completed with a type hint.
size_t countHints(const std::vector<ExpectedKey>& rows);

// The node offers the offered rows in row order, each with its title.
void expectKeywords(const std::string& node, const std::vector<ExpectedKey>& rows);

// ---------------------------------------------------------------------------
// Details records

// "label:value" split at the first colon.
std::pair<std::string, std::string> splitLine(const std::string& line);

// The labels of a record's lines, in order.
std::vector<std::string> labelsOf(const host::DetailsRecord& d);

// The labels of the four lines every details record opens with.
extern const std::vector<std::string> kDetailsLabels;

// Details key -> the values of its lines, in order.
std::map<std::string, std::vector<std::string>> detailsValues(const std::string& node);

using EditGroups = std::map<std::string, std::vector<std::string>>;  // edit type -> keys

// Key -> edit type, from keys grouped by edit type; a key stands in one group.
std::map<std::string, std::string> editTypeOf(const EditGroups& groups);

// The node's details records follow the rows: one each, in order, of four
// lines: the English line, the Chinese title, a hint and the edit type.
void expectDetails(const std::string& node, const std::vector<ExpectedKey>& rows);

// The same for a node whose keys are documented as offered: the Chinese line
// is the keyword's title and the edit type the one its group names.
void expectDetails(const std::string& node, const std::vector<std::string>& keys,
                   const std::map<std::string, std::string>& editOf);

// The edit type of every record as grouped; every record stands in a group.
void expectEditTypesAsGrouped(const std::string& node, const EditGroups& groups, size_t total);

// What the hints of a node must be. A hint says more than the title (it is
// neither the title nor the title with a full stop), in at most 500 code
// points; the keys named below are excepted.
struct HintRules {
  size_t minHan = 0;                     // Chinese characters a hint holds at least
  bool plain = false;                    // no quote or backslash
  std::set<std::string> titleOnly = {};  // keys whose hint only repeats the title
  bool titleOnlyMayEndInStop = false;    // ... or the title and a full stop
  std::set<std::string> empty = {};      // keys whose hint is left empty
};

// Hints that are plain Chinese prose, but for those that only repeat the title.
HintRules proseHints(std::set<std::string> titleOnly = {});

void expectHints(const std::string& node, const HintRules& rules);

using Mentions = std::vector<std::pair<std::string, std::vector<std::string>>>;  // key, words

// The hint of each key names the words listed for it.
void expectHintsMention(const std::string& node, const Mentions& mentions);

// ---------------------------------------------------------------------------
// Value completions

// One proposal as the host shows it: title, text, tip, version.
using Proposal = std::tuple<std::string, std::string, std::string, std::string>;
using Proposals = std::vector<Proposal>;
using Values = std::vector<std::pair<std::string, std::string>>;  // value, Chinese title

Proposals boolean();
Proposals typeHint(const std::string& hint);
Proposals list(const Values& values);
// A closed set whose values are their own titles.
Proposals sameTitled(const std::vector<std::string>& values);

// The records that offer these proposals.
std::vector<host::Entry> entriesOf(const Proposals& proposals);

// The proposals of a value completion, read back.
Proposals readProposals(const host::GlobalKeywordSet& set);

// Every value completion behind `key:`, read back; each opens by itself.
std::vector<Proposals> proposalsAfter(const std::string& key);

// Whether some value completion behind `key:` opens by itself and offers
// exactly the records of these proposals.
bool offers(const std::string& key, const Proposals& proposals);

// Some value completion behind `key:` offers these proposals, and every one
// there opens by itself.
void expectOffered(const std::string& key, const Proposals& proposals);

// The key of a key-line rule "^ *KEY *:.*"; nothing for any other rule.
std::optional<std::string> keyLineKey(const std::string& rule);

// The keys that the node's block completes, in call order, read from the
// key-line rules it binds to the node; each offers a blank.
std::vector<std::string> blockKeys(const std::string& node);

// The completions that the node's block registered, in call order. Each
// helper call makes the value set "KEY:" and then the key-line rule bound to
// the block's node, so the n-th rule of a key belongs to the n-th set of that
// prefix.
std::vector<std::pair<std::string, Proposals>> blockCompletions(const std::string& node);

// The keys in order, less those excluded.
std::vector<std::string> keysBut(const std::vector<std::string>& keys, const std::set<std::string>& excluded);

// The proposals that a row's completion names; `list` holds the row's values.
Proposals proposalsFor(const ExpectedKey& r, const Values& values);

// The block completes every row but the "none" ones, in row order.
void expectBlockKeys(const std::string& node, const std::vector<ExpectedKey>& rows);

// Each row but the "none" ones is offered the completion it names.
void expectRowCompletions(const std::string& node, const std::vector<ExpectedKey>& rows, const Values& values = {});

void expectBlock(const std::string& node, const std::vector<ExpectedKey>& rows, const Values& values = {});

// How many completions of a block are booleans, type hints and closed sets,
// and how many values the sets hold.
struct BlockTally {
  size_t booleans = 0, hints = 0, lists = 0, listValues = 0;
};

// Each completion is the one expected for its key.
BlockTally expectCompletions(const std::string& node, const std::vector<std::pair<std::string, Proposals>>& completions,
                             const std::map<std::string, Proposals>& expected);

// Every key that the node's block completes with true and false is in the
// value translation.
void expectBooleansTranslated(const std::string& node);

// The value completions of a vocabulary table by kind.
struct ValueKinds {
  size_t bools = 0, hints = 0, lists = 0, listValues = 0, elsewhere = 0;
};

ValueKinds countValueKinds(const package::NodeVocabulary& vocabulary);

}  // namespace unitpack::testing
