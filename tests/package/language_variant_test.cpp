// The language variants with the code the game reads, zh: every key of real
// unit files written with it (displayText_zh, text_zh…) whose base the
// vocabulary documents as read in variants finds a details record of that
// node, and the five inserted variants are documented and translate both ways.
// (Real mods write _zh after other player-facing texts too, such as
// showMessageToAllPlayers_zh; the checker accepts those, the package has no
// record for them.)
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine/document.h"
#include "engine/engine.h"
#include "engine/translator.h"
#include "package/languages.h"
#include "support/corpus.h"
#include "support/loaded_package.h"

namespace unitpack::package {
namespace {

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool hasChineseCode(std::string_view key) { return key.size() > 3 && key.substr(key.size() - 3) == "_zh"; }

// True when the vocabulary documents the key's base as read in variants.
bool documentedVariant(std::string_view node, std::string_view key) {
  const auto base = key.substr(0, key.size() - 3);
  const auto bases = languageVariantBases(node);
  return std::any_of(bases.begin(), bases.end(), [&](const KeyRow* row) { return row->key == base; });
}

TEST(LanguageVariantCorpus, EveryChineseVariantKeyHasADetailsRecord) {
  const auto corpus = testing::corpusDir();
  if (!corpus) GTEST_SKIP() << "no corpus beside the checkout";
  const engine::Engine engine(testing::sharedLoad().registry());
  int files = 0, keys = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(*corpus)) {
    const auto ext = e.path().extension();
    if (!e.is_regular_file() || (ext != ".ini" && ext != ".template")) continue;
    ++files;
    const engine::Document doc(slurp(e.path()));
    for (int i = 0; i < doc.lineCount(); ++i) {
      if (doc.line(i).kind != engine::Document::LineKind::Key) continue;
      const auto parts = engine::splitKeyLine(doc.line(i).text);
      const auto* header = doc.sectionOf(i);
      if (!parts || !header) continue;
      const std::string_view key =
          std::string_view(doc.line(i).text).substr(parts->keyBegin, parts->keyEnd - parts->keyBegin);
      const auto node = engine.nodeOfHeader(header->text);
      if (!hasChineseCode(key) || !node || !documentedVariant(*node, key)) continue;
      ++keys;
      EXPECT_TRUE(engine.details(*node, key)) << e.path().string() << ":" << i + 1 << ": " << key << " in " << *node;
    }
  }
  EXPECT_GT(files, 0);
  EXPECT_GT(keys, 0);
}

// The five keys with language variants, as the package now inserts them with
// the code zh: each finds its details record in its node, and its line
// translates into Chinese and back unchanged.
TEST(LanguageVariantCorpus, EachInsertedChineseVariantIsDocumentedAndTranslates) {
  const auto& registry = testing::sharedLoad().registry();
  const engine::Engine engine(registry);
  const engine::Translator translator(registry);
  const std::pair<const char*, const char*> variants[] = {
      {"action", "description_zh"}, {"canBuild", "isLockedMessage_zh"}, {"action", "showMessageToPlayer_zh"},
      {"action", "text_zh"},        {"core", "displayDescription_zh"},
  };
  for (const auto& [node, key] : variants) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(engine.details(node, key));
    const std::string line = std::string(key) + ": 文字";
    const std::string chinese = translator.line(line, engine::Direction::ToChinese);
    EXPECT_NE(chinese, line);
    EXPECT_EQ(translator.line(chinese, engine::Direction::ToEnglish), line);
  }
}

// Which keys have language variants comes from the vocabulary: the keys
// whose KEY_{LANG} the vocabulary documents and which it offers itself.
TEST(LanguageVariantData, TheVariantKeysOfEachNodeComeFromTheVocabulary) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"core", {"displayText", "displayDescription"}},
      {"action", {"text", "description", "isLockedMessage", "showMessageToPlayer"}},
      {"canBuild", {"isLockedMessage"}},
      {"placementRule", {"cannotPlaceMessage"}},
      {"turret", {}},
      {"nonode", {}},
  };
  for (const auto& [node, expected] : cases) {
    std::vector<std::string> keys;
    for (const KeyRow* row : languageVariantBases(node)) keys.emplace_back(row->key);
    EXPECT_EQ(keys, expected) << node;
  }
  // The package's own languages come first, and every code is a two-letter ISO 639-1 code, once.
  std::set<std::string_view> codes;
  bool offered = true;
  for (const auto& l : languages()) {
    EXPECT_TRUE(l.code.size() == 2 && std::islower(static_cast<unsigned char>(l.code[0])) &&
                std::islower(static_cast<unsigned char>(l.code[1])))
        << l.code;
    EXPECT_TRUE(codes.insert(l.code).second) << l.code;
    EXPECT_FALSE(l.offered && !offered) << l.code << " offered after one that is not";
    offered = l.offered;
    EXPECT_EQ(findLanguage(l.code), &l);
  }
  EXPECT_EQ(findLanguage("xx"), nullptr);
}

// Every KEY_{LANG} that the game's facts list for a node of the package is
// one of that node's variant keys.
TEST(LanguageVariantData, TheGameFactsVariantKeysAreKnown) {
  const auto corpus = testing::corpusDir();
  const auto facts = corpus ? corpus->parent_path() / "reference" / "game-facts.tsv" : std::filesystem::path();
  if (!corpus || !std::filesystem::exists(facts)) GTEST_SKIP() << "no facts file beside the checkout";
  std::ifstream in(facts);
  size_t checked = 0;
  for (std::string line; std::getline(in, line);) {
    size_t tab = line.find('\t');
    size_t end = tab == std::string::npos ? tab : line.find('\t', tab + 1);
    if (end == std::string::npos) continue;
    std::string node = line.substr(0, tab), key = line.substr(tab + 1, end - tab - 1);
    const std::string lang = "_{LANG}";
    if (!findVocabulary(node) || key.size() <= lang.size() || !key.ends_with(lang) ||
        key.find('#') != std::string::npos)
      continue;
    std::string base = key.substr(0, key.size() - lang.size());
    auto bases = languageVariantBases(node);
    ++checked;
    EXPECT_TRUE(std::any_of(bases.begin(), bases.end(), [&](const KeyRow* r) { return r->key == base; }))
        << node << " " << key;
  }
  EXPECT_GE(checked, 6u);
}

}  // namespace
}  // namespace unitpack::package
