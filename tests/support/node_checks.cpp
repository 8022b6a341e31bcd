/*
 * Compares what the shared load registered with what a test expects, and reports differences as
 * gtest failures. Keyword records, details records and value completions are each read back into
 * plain keys, titles or tuples first, and the expect functions compare those. Most mismatches are
 * recorded and the check goes on; an ASSERT leaves only the helper it stands in, so the calling
 * test continues. Where rows are compared by position, the order of registration is part of the
 * expectation.
 */
#include "support/node_checks.h"

namespace unitpack::testing {

const host::Registry& registry() { return sharedLoad().registry(); }

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "a生" is 61 E7 94 9F, of which
// 61 and E7 count, giving 2.
size_t codePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Lead bytes E4 to E9 cover U+4000 to U+9FFF, which holds the main Han block. Continuation bytes
// lie below C0 and never count, nor does Chinese punctuation: "生命。" gives 2, since 。 starts with
// E3.
size_t hanCount(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += c >= 0xE4 && c <= 0xE9;
  return n;
}

Headers headerPatterns(const std::string& node) {
  Headers out;
  for (const auto& n : registry().nodes()) {
    if (n.name == node) out.emplace_back(n.english, n.chinese);
  }
  return out;
}

// The pattern must cover the whole section name, and several nodes may match. A pattern that RE2
// cannot compile matches nothing.
std::vector<std::string> nodesMatching(const std::string& section) {
  std::vector<std::string> out;
  for (const auto& n : registry().nodes()) {
    if (RE2::FullMatch(section, RE2(n.english))) out.push_back(n.name);
  }
  return out;
}

// The record's title field holds the key and its tip holds the title, while version carries the
// node's name. Key and title go in unescaped, so they must not contain a single quote.
std::string keywordRecord(const std::string& key, const std::string& title, const std::string& node) {
  return "{'tag':'k','title':'" + key + "','tip':'" + title + "','text':'" + key + ":','version':'" + node + "'}";
}

std::vector<host::RecordFields> keywordRecords(const std::string& node) {
  std::vector<host::RecordFields> out;
  const auto* set = nodeKeySet(registry(), node);
  if (!set) {
    ADD_FAILURE() << node << " has no keyword set";
    return out;
  }
  for (const auto& e : set->entries) {
    auto f = host::parseRecord(e.text);
    if (!f) ADD_FAILURE() << node << ": not a record: " << e.text;
    // An unreadable entry still adds an empty record, so the result keeps one element per entry,
    // in the same positions.
    out.push_back(f.value_or(host::RecordFields{}));
  }
  return out;
}

// Besides collecting the keys, this checks the form of each record: the order of its fields, the
// fixed tag, the text made of the key and a colon, and the node as version.
std::vector<std::string> offeredKeys(const std::string& node) {
  std::vector<std::string> keys;
  for (const auto& f : keywordRecords(node)) {
    const std::string key = f.title.value_or("");
    SCOPED_TRACE(node + ": " + key);
    EXPECT_EQ(f.order, (std::vector<std::string>{"tag", "title", "tip", "text", "version"}));
    EXPECT_EQ(f.tag, "k");
    EXPECT_EQ(f.text, key + ":");
    EXPECT_EQ(f.version, node);
    keys.push_back(key);
  }
  return keys;
}

std::map<std::string, std::string> titlesOf(const std::string& node) {
  std::map<std::string, std::string> out;
  for (const auto& f : keywordRecords(node)) {
    if (!f.title || !f.tip) {
      ADD_FAILURE() << node << ": a keyword without title or tip";
      continue;
    }
    // When a key is offered twice, the later title replaces the earlier one.
    out[*f.title] = *f.tip;
  }
  return out;
}

// Only the keys in `fixed` are looked up; other offered keys are no failure.
void expectTitles(const std::string& node, const std::map<std::string, std::string>& fixed) {
  const auto titles = titlesOf(node);
  for (const auto& [key, title] : fixed) {
    SCOPED_TRACE(node + ": " + key);
    const auto it = titles.find(key);
    if (it == titles.end()) {
      ADD_FAILURE() << "not offered";
      continue;
    }
    EXPECT_EQ(it->second, title);
  }
}

KeyTitles rowTitles(const package::NodeVocabulary& vocabulary) {
  KeyTitles out;
  for (const auto& row : vocabulary.rows) out.emplace_back(row.key, row.title);
  return out;
}

// A title can be turned back into its key only if one key has it. So none may stand in `taken`,
// and two keys may share one only where `shared` lists exactly those keys in the same order: with
// a and b both titled T, shared[T] must be {a, b}, not {b, a}.
void expectTitlesStayReversible(const std::string& node, const KeyTitles& titles, const std::set<std::string>& taken,
                                const std::map<std::string, std::vector<std::string>>& shared) {
  std::map<std::string, std::vector<std::string>> keysByTitle;
  for (const auto& [key, title] : titles) {
    EXPECT_FALSE(taken.count(title)) << node << ": " << key << " takes " << title;
    keysByTitle[title].push_back(key);
  }
  for (const auto& [title, keys] : keysByTitle) {
    std::string named;
    for (const auto& k : keys) named += " " + k;
    const auto it = shared.find(title);
    if (it != shared.end()) {
      EXPECT_EQ(keys, it->second) << node << ": " << title << " is given to" << named;
    } else {
      EXPECT_EQ(keys.size(), 1u) << node << ": " << title << " is given to" << named;
    }
  }
}

size_t countOf(const std::vector<ExpectedKey>& rows, const std::string& completion) {
  size_t n = 0;
  for (const auto& r : rows) n += r.completion == completion;
  return n;
}

// The completion field holds "bool", "list" or "none", or else the hint text itself, so hints are
// what remains: 10 rows with 4, 2 and 1 of those leave 3.
size_t countHints(const std::vector<ExpectedKey>& rows) {
  return rows.size() - countOf(rows, "bool") - countOf(rows, "list") - countOf(rows, "none");
}

void expectKeywords(const std::string& node, const std::vector<ExpectedKey>& rows) {
  const auto* set = nodeKeySet(registry(), node);
  ASSERT_TRUE(set) << node;
  std::vector<const ExpectedKey*> offered;
  for (const auto& r : rows) {
    if (r.offered) offered.push_back(&r);
  }
  EXPECT_EQ(set->entries.size(), offered.size()) << node;
  // Bounded by both sizes, because the size check above does not stop the function; the common
  // part is still compared.
  for (size_t i = 0; i < offered.size() && i < set->entries.size(); ++i) {
    SCOPED_TRACE(node + ": " + offered[i]->key);
    EXPECT_EQ(set->entries[i].text, keywordRecord(offered[i]->key, offered[i]->title, node));
  }
}

// Splits at the first colon only: "a:b:c" gives "a" and "b:c". A line without a colon is all
// label, with an empty value.
std::pair<std::string, std::string> splitLine(const std::string& line) {
  const auto colon = line.find(':');
  return {line.substr(0, colon), colon == std::string::npos ? "" : line.substr(colon + 1)};
}

std::vector<std::string> labelsOf(const host::DetailsRecord& d) {
  std::vector<std::string> out;
  for (const auto& line : d.lines) out.push_back(splitLine(line).first);
  return out;
}

const std::vector<std::string> kDetailsLabels = {"英文", "中文", "提示", "编辑类型"};

std::map<std::string, std::vector<std::string>> detailsValues(const std::string& node) {
  std::map<std::string, std::vector<std::string>> out;
  for (const auto* d : detailsOf(registry(), node)) {
    // Values of records with the same key run together, so a key registered twice with four lines
    // each has eight values. A record without lines adds no key.
    for (const auto& line : d->lines) out[d->key].push_back(splitLine(line).second);
  }
  return out;
}

std::map<std::string, std::string> editTypeOf(const EditGroups& groups) {
  std::map<std::string, std::string> out;
  for (const auto& [edit, keys] : groups) {
    // emplace keeps the first group's edit type and reports failure for the second, which exposes
    // a key listed twice.
    for (const auto& k : keys) EXPECT_TRUE(out.emplace(k, edit).second) << k << " stands in two groups";
  }
  return out;
}

void expectDetails(const std::string& node, const std::vector<ExpectedKey>& rows) {
  const auto details = detailsOf(registry(), node);
  // Fatal, since the loop indexes details by row; the check of the line count below guards the
  // fixed line indexes in the same way.
  ASSERT_EQ(details.size(), rows.size()) << node;
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    const auto& d = *details[i];
    SCOPED_TRACE(node + ": " + r.detailsKey());
    EXPECT_EQ(d.key, r.detailsKey());
    EXPECT_EQ(d.regex, r.regex);
    ASSERT_EQ(d.lines.size(), 4u) << "no further lines";
    EXPECT_EQ(d.lines[0], "英文:" + r.englishLine());
    EXPECT_EQ(d.lines[1], "中文:" + r.title);
    // Only the label is checked here; the wording of hints is the concern of expectHints and
    // expectHintsMention.
    EXPECT_EQ(d.lines[2].rfind("提示:", 0), 0u);
    EXPECT_EQ(d.lines[3], "编辑类型:" + r.edit);
  }
}

void expectDetails(const std::string& node, const std::vector<std::string>& keys,
                   const std::map<std::string, std::string>& editOf) {
  const auto titles = titlesOf(node);
  std::vector<ExpectedKey> rows;
  for (const auto& key : keys) {
    const auto title = titles.find(key);
    const auto edit = editOf.find(key);
    if (title == titles.end()) ADD_FAILURE() << node << ": " << key << " is not offered";
    if (edit == editOf.end()) ADD_FAILURE() << node << ": " << key << " has no edit type";
    // A row is added even when a lookup failed, so the number and positions of the rows still
    // match the details records.
    rows.push_back({key, title == titles.end() ? "" : title->second, edit == editOf.end() ? "" : edit->second, ""});
  }
  expectDetails(node, rows);
}

// Each listed key must have a record with its group's edit type. Comparing both the listed keys
// and the recorded keys with `total` then shows up a record that no group lists.
void expectEditTypesAsGrouped(const std::string& node, const EditGroups& groups, size_t total) {
  const auto values = detailsValues(node);
  size_t listed = 0;
  for (const auto& [edit, keys] : groups) {
    for (const auto& key : keys) {
      SCOPED_TRACE(node + ": " + key);
      ++listed;
      const auto it = values.find(key);
      ASSERT_NE(it, values.end()) << "no details record";
      ASSERT_GE(it->second.size(), 4u);
      EXPECT_EQ(it->second[3], edit);
    }
  }
  EXPECT_EQ(listed, total) << node << ": every record in exactly one group";
  EXPECT_EQ(values.size(), total) << node;
}

HintRules proseHints(std::set<std::string> titleOnly) {
  // Fields not named here keep the defaults of HintRules.
  return {.minHan = 11, .plain = true, .titleOnly = std::move(titleOnly), .titleOnlyMayEndInStop = true};
}

void expectHints(const std::string& node, const HintRules& rules) {
  const std::string hintLabel = "提示:", titleLabel = "中文:";
  for (const auto* d : detailsOf(registry(), node)) {
    SCOPED_TRACE(node + ": " + d->key);
    if (d->lines.size() < 3 || d->lines[2].rfind(hintLabel, 0) != 0 || d->lines[1].rfind(titleLabel, 0) != 0) {
      ADD_FAILURE() << "no title and hint lines";
      continue;
    }
    const std::string hint = d->lines[2].substr(hintLabel.size());
    const std::string title = d->lines[1].substr(titleLabel.size());
    // The ban on quotes and backslashes comes before the exemptions, so it holds for exempted keys
    // too. After it, `empty` takes precedence over `titleOnly`, and the remaining keys must meet
    // the full rules.
    if (rules.plain) {
      EXPECT_EQ(hint.find_first_of("'\"\\"), std::string::npos) << hint;
    }
    if (rules.empty.count(d->key)) {
      EXPECT_EQ(hint, "");
      continue;
    }
    if (rules.titleOnly.count(d->key)) {
      EXPECT_TRUE(hint == title || (rules.titleOnlyMayEndInStop && hint == title + "。")) << hint;
      continue;
    }
    EXPECT_FALSE(hint.empty());
    EXPECT_NE(hint, title) << "the hint says more than the title";
    EXPECT_NE(hint, title + "。") << "the hint says more than the title";
    EXPECT_GE(hanCount(hint), rules.minHan) << "a hint explains the key in Chinese";
    EXPECT_LE(codePoints(hint), 500u);
  }
}

void expectHintsMention(const std::string& node, const Mentions& mentions) {
  std::map<std::string, std::string> hintOf;
  for (const auto* d : detailsOf(registry(), node)) {
    if (d->lines.size() > 2) hintOf[d->key] = splitLine(d->lines[2]).second;
  }
  for (const auto& [key, words] : mentions) {
    // Fatal, because at() below would throw for a key without a hint.
    ASSERT_TRUE(hintOf.count(key)) << node << ": no hint for " << key;
    for (const auto& w : words) {
      EXPECT_NE(hintOf.at(key).find(w), std::string::npos) << node << ": " << key << " lacks " << w;
    }
  }
}

// The tuples hold title, text, tip and version in that order. Comparisons take in the whole list,
// so true must come before false.
Proposals boolean() { return {{"真", "true", "true", "布尔值"}, {"假", "false", "false", "布尔值"}}; }

// The hint travels in the tip and the text stays empty; the version "提示" is how expectCompletions
// tells a hint from a list.
Proposals typeHint(const std::string& hint) { return {{"参数", "", hint, "提示"}}; }

Proposals list(const Values& values) {
  Proposals out;
  // The input has the value first and the proposal has the title first: {"1", "真"} becomes ("真",
  // "1", "1", "值").
  for (const auto& [value, title] : values) out.emplace_back(title, value, value, "值");
  return out;
}

Proposals sameTitled(const std::vector<std::string>& values) {
  Proposals out;
  for (const auto& v : values) out.emplace_back(v, v, v, "值");
  return out;
}

// Goes through the package's own valueRecord, so that offers() can compare whole entries instead
// of parsed fields.
std::vector<host::Entry> entriesOf(const Proposals& proposals) {
  std::vector<host::Entry> out;
  for (const auto& [title, text, tip, version] : proposals) {
    out.emplace_back(package::valueRecord(title, text, tip, version));
  }
  return out;
}

Proposals readProposals(const host::GlobalKeywordSet& set) {
  Proposals out;
  for (const auto& e : set.entries) {
    auto f = host::parseRecord(e.text);
    if (!f) {
      // An unreadable entry is left out, whereas one that merely lacks a field stays in with an
      // empty string for it.
      ADD_FAILURE() << "not a record: " << e.text;
      continue;
    }
    if (!f->title || !f->text || !f->tip || !f->version) ADD_FAILURE() << "a field is missing: " << e.text;
    out.emplace_back(f->title.value_or(""), f->text.value_or(""), f->tip.value_or(""), f->version.value_or(""));
  }
  return out;
}

std::vector<Proposals> proposalsAfter(const std::string& key) {
  std::vector<Proposals> out;
  for (const auto* set : valueSets(registry(), key + ":")) {
    EXPECT_TRUE(set->autoPopup) << key;
    out.push_back(readProposals(*set));
  }
  return out;
}

bool offers(const std::string& key, const Proposals& proposals) {
  const auto entries = entriesOf(proposals);
  for (const auto* s : valueSets(registry(), key + ":")) {
    // The entries must agree in full and in order; a set that merely contains the proposals does
    // not count.
    if (s->autoPopup && s->entries == entries) return true;
  }
  return false;
}

void expectOffered(const std::string& key, const Proposals& proposals) {
  // Every set for the key must pop up by itself, yet one with the right entries is enough, since
  // nodes can share a key with different values.
  for (const auto* s : valueSets(registry(), key + ":")) EXPECT_TRUE(s->autoPopup) << key;
  EXPECT_TRUE(offers(key, proposals)) << key;
}

// The rule is itself a regular expression, so its special characters are escaped to match them
// literally: "^ *maxHp *:.*" gives "maxHp". Other shapes give nullopt.
std::optional<std::string> keyLineKey(const std::string& rule) {
  static const RE2 keyLine(R"(\^ \*(.*) \*:\.\*)");
  std::string key;
  if (!RE2::FullMatch(rule, keyLine, &key)) return std::nullopt;
  return key;
}

std::vector<std::string> blockKeys(const std::string& node) {
  std::vector<std::string> keys;
  for (const auto& s : registry().nodeKeywordSets()) {
    // Key-line rules are told by their start "^ *", which leaves out the node's own key set with
    // rule "\s".
    if (s.node != node || s.rule.rfind("^ *", 0) != 0) continue;
    const auto key = keyLineKey(s.rule);
    EXPECT_TRUE(key) << node << ": not a key-line rule: " << s.rule;
    EXPECT_EQ(s.entries, std::vector<host::Entry>{" "}) << node << ": " << s.rule;
    // A malformed rule goes in as it stands, so a later comparison of the lists shows it.
    keys.push_back(key.value_or(s.rule));
  }
  return keys;
}

// Value sets carry a key but no node, so the nth key-line rule for a key, counted over all nodes,
// is paired with the nth value set for that key. If core and then another node register hp, the
// second node's completion is set 1. This relies on both kinds of set being registered in the same
// order.
std::vector<std::pair<std::string, Proposals>> blockCompletions(const std::string& node) {
  std::map<std::string, size_t> seen;
  std::vector<std::pair<std::string, Proposals>> out;
  for (const auto& s : registry().nodeKeywordSets()) {
    if (s.rule.rfind("^ *", 0) != 0) continue;
    const auto key = keyLineKey(s.rule);
    if (!key) {
      if (s.node == node) ADD_FAILURE() << node << ": not a key-line rule: " << s.rule;
      continue;
    }
    // Counted before the node is tested: rules of other nodes use up their value sets too, and
    // skipping them would shift the pairing.
    const size_t n = seen[*key]++;
    if (s.node != node) continue;
    EXPECT_EQ(s.entries, std::vector<host::Entry>{" "}) << node << ": " << s.rule;
    const auto sets = valueSets(registry(), *key + ":");
    if (n >= sets.size()) {
      ADD_FAILURE() << node << ": no value set for " << *key;
      continue;
    }
    EXPECT_TRUE(sets[n]->autoPopup) << *key;
    out.emplace_back(*key, readProposals(*sets[n]));
  }
  return out;
}

std::vector<std::string> keysBut(const std::vector<std::string>& keys, const std::set<std::string>& excluded) {
  std::vector<std::string> out;
  for (const auto& k : keys) {
    if (!excluded.count(k)) out.push_back(k);
  }
  return out;
}

// `values` serves only rows marked "list"; any completion other than "bool" and "list" is taken as
// hint text, so callers sort out "none" first.
Proposals proposalsFor(const ExpectedKey& r, const Values& values) {
  if (r.completion == "bool") return boolean();
  if (r.completion == "list") return list(values);
  return typeHint(r.completion);
}

void expectBlockKeys(const std::string& node, const std::vector<ExpectedKey>& rows) {
  std::vector<std::string> expected;
  for (const auto& r : rows) {
    if (r.completion != "none") expected.push_back(r.detailsKey());
  }
  // Compares order and repeats as well, so a row marked "none" that has a key-line rule after all
  // fails here.
  EXPECT_EQ(blockKeys(node), expected) << node;
}

void expectRowCompletions(const std::string& node, const std::vector<ExpectedKey>& rows, const Values& values) {
  for (const auto& r : rows) {
    if (r.completion == "none") continue;
    SCOPED_TRACE(node + ": " + r.detailsKey());
    expectOffered(r.detailsKey(), proposalsFor(r, values));
  }
}

// All rows marked "list" are checked against the same `values`, so a block whose lists differ
// needs expectCompletions instead.
void expectBlock(const std::string& node, const std::vector<ExpectedKey>& rows, const Values& values) {
  expectBlockKeys(node, rows);
  expectRowCompletions(node, rows, values);
}

BlockTally expectCompletions(const std::string& node, const std::vector<std::pair<std::string, Proposals>>& completions,
                             const std::map<std::string, Proposals>& expected) {
  BlockTally tally;
  for (const auto& [key, proposals] : completions) {
    SCOPED_TRACE(node + ": " + key);
    const auto it = expected.find(key);
    if (it == expected.end()) {
      ADD_FAILURE() << "no completion expected";
      continue;
    }
    EXPECT_EQ(proposals, it->second);
    // The tally sorts what was actually registered, even if it differs from the expectation. A
    // single proposal counts as a hint only by its version; a list of one value adds 1 to both
    // lists and listValues.
    if (proposals == boolean()) {
      ++tally.booleans;
    } else if (proposals.size() == 1 && std::get<3>(proposals[0]) == "提示") {
      ++tally.hints;
    } else {
      ++tally.lists;
      tally.listValues += proposals.size();
    }
  }
  return tally;
}

void expectBooleansTranslated(const std::string& node) {
  std::set<std::string> translated;
  // Gathers the keys of all value translations into one set; a boolean key needs to stand in only
  // one of them.
  for (const auto& t : registry().valueTranslations()) translated.insert(t.keys.begin(), t.keys.end());
  for (const auto& [key, proposals] : blockCompletions(node)) {
    if (proposals == boolean()) {
      EXPECT_TRUE(translated.count(key)) << node << ": " << key;
    }
  }
}

ValueKinds countValueKinds(const package::NodeVocabulary& vocabulary) {
  using package::ValueKind;
  ValueKinds n;
  for (const auto& row : vocabulary.rows) {
    n.bools += row.value.kind == ValueKind::Bool;
    // Both hint kinds go into one count, as they do in BlockTally.
    n.hints += row.value.kind == ValueKind::TypeHint || row.value.kind == ValueKind::Hint;
    n.lists += row.value.kind == ValueKind::List;
    n.elsewhere += row.value.kind == ValueKind::Elsewhere;
    // Added for every row whatever its kind, not just for lists.
    n.listValues += row.value.values.size();
  }
  return n;
}

}  // namespace unitpack::testing
