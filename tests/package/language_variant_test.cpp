// The language variants with the code the game reads, zh: every key of real
// unit files written with it (displayText_zh, text_zh…) in a section of a node
// finds a details record of that node, and the five inserted variants are
// documented and translate both ways.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/document.h"
#include "engine/engine.h"
#include "engine/translator.h"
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
      if (!hasChineseCode(key) || !node) continue;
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

}  // namespace
}  // namespace unitpack::package
