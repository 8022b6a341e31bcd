// Line translation over the loaded package's key and value translations.
#include "engine/translator.h"
#include "support/corpus.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "package/package.h"
#include "support/loaded_package.h"

namespace unitpack::engine {
namespace {

// The static is built at the first call and shared by the tests below, so the package's tables are
// not turned into a translator again for each test.
const Translator& translator() {
  static const Translator t(testing::sharedLoad().registry());
  return t;
}

// Each line is translated to Chinese and back, once with the direction given and once with Auto,
// which has to recognise the Chinese by itself. Lines without an entry must pass through both ways
// unchanged.
TEST(Translation, LinesIntoChineseAndBack) {
  struct Case {
    const char *english, *chinese;
  };
  const Case cases[] = {
      {"[core]", "[核心]"},
      {"[turret_main]", "[炮塔_main]"},
      {"  [core]\t", "  [核心]\t"},
      {"isBio: true", ""},  // value true under a boolean key
      {"isBio:false", ""},
      {"[ai]", "[ai]"},  // no entry: stays
      {"# isBio: true", "# isBio: true"},
      {"", ""},
      {"not a key line", "not a key line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.english);
    std::string zh = translator().line(c.english, Direction::ToChinese);
    // An empty Chinese column means that the exact translation is not compared; the way back is
    // still checked.
    if (*c.chinese) {
      EXPECT_EQ(zh, c.chinese);
    }
    EXPECT_EQ(translator().line(zh, Direction::ToEnglish), c.english);
    EXPECT_EQ(translator().line(zh, Direction::Auto), c.english);
  }
  // The colon and the blank after it, or its absence, survive when the value is swapped, so the
  // two spellings of the line stay distinct.
  EXPECT_NE(translator().line("isBio: true", Direction::ToChinese).find(": 真"), std::string::npos);
  EXPECT_NE(translator().line("isBio:false", Direction::ToChinese).find(":假"), std::string::npos);
}

// x translates into X: a key X of the file must not come back as x.
TEST(Translation, EveryLineComesBackWhateverItsKeysCase) {
  // Mixes x and X, before any section and inside two of them, so a translation that folded case
  // would merge keys that have to come back apart.
  const std::string text = "X: 0\n[turret_1]\nY: 5\nx: 1\ny: 2\n[attachment_a]\nx: 3\nX: 4\n";
  for (Direction to : {Direction::ToChinese, Direction::Auto}) {
    std::string zh = translator().text(text, to);
    // Guards the round trip: a translator that changed nothing would pass the two checks below.
    EXPECT_NE(zh, text);
    EXPECT_EQ(translator().text(zh, Direction::ToEnglish), text);
    EXPECT_EQ(translator().text(zh, Direction::Auto), text);
  }
  // The two spellings swap places in either direction. If X were left alone on the way to Chinese,
  // both x and X would end up as X and the way back could not tell them apart.
  EXPECT_EQ(translator().line("x: 1", Direction::ToChinese), "X: 1");
  EXPECT_EQ(translator().line("X: 1", Direction::ToChinese), "x: 1");
  EXPECT_EQ(translator().line("X: 1", Direction::ToEnglish), "x: 1");
}

// A value already in the other language would not come back: the line stays.
TEST(Translation, AMixedLineStaysAsItIs) {
  // English keys with a value that is already Chinese. Translating the key alone would give a
  // fully Chinese line, and going back would then turn the value into English as well.
  for (const char* line : {"deleteSelf:真", "isBio: 假"}) {
    EXPECT_EQ(translator().line(line, Direction::ToChinese), line);
  }
  std::string zh = translator().line("isBio: true", Direction::ToChinese);
  // Takes the translated key up to and including its colon and puts an English value behind it,
  // the reverse mix of the lines above.
  std::string mixed = zh.substr(0, zh.find(':') + 1) + " false";  // a Chinese key with an English value
  EXPECT_EQ(translator().line(mixed, Direction::ToEnglish), mixed);
}

TEST(Translation, ALoneCrEndsALineAndStays) {
  // A lone CR follows both section headers while CR LF ends the second line, so both kinds must be
  // recognised in one text and written back as they were.
  std::string text = "[core]\risBio: true\r\n[attack]\rcanAttack: false";
  std::string zh = translator().text(text, Direction::ToChinese);
  EXPECT_NE(zh.find("[核心]\r"), std::string::npos) << zh;
  EXPECT_NE(zh.find("[攻击]\r"), std::string::npos) << zh;
  EXPECT_EQ(translator().text(zh, Direction::ToEnglish), text);
}

TEST(Translation, ValuesChangeOnlyWhenTheWholeValueMatchesUnderAListedKey) {
  // In turn: true as part of a longer word, inside an expression, a value with no boolean word,
  // and true under a key whose values are not translated. The key itself may change, so the check
  // looks just for the Chinese value.
  for (const char* line : {"isBio: trueish", "isBio: if self.isTrue", "isBio: 1", "maxHp: true"}) {
    SCOPED_TRACE(line);
    std::string zh = translator().line(line, Direction::ToChinese);
    EXPECT_EQ(zh.find("真"), std::string::npos);
    EXPECT_EQ(translator().line(zh, Direction::ToEnglish), line);
  }
}

TEST(Translation, BlanksAndLineEndsAreKeptByteForByte) {
  // The BOM stands directly before the section header, which must still be recognised. Blanks
  // around the colon and after the value stay, and neither the comment nor the unknown key has its
  // "true" translated.
  std::string text = "\xEF\xBB\xBF[core]\r\n  isBio :  true  \r\n\r\n# comment: true\r\nunknownKey: true";
  std::string zh = translator().text(text, Direction::ToChinese);
  EXPECT_EQ(zh.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(zh.find("[核心]\r\n  "), std::string::npos);
  EXPECT_NE(zh.find(" :  真  \r\n\r\n# comment: true\r\nunknownKey: true"), std::string::npos);
  EXPECT_EQ(translator().text(zh, Direction::ToEnglish), text);
}

TEST(Translation, QuotedMultiLineValuesAreLeftAlone) {
  // The isBio line between the triple quotes is part of a value, although it looks like a key
  // line. The way back must find the same quoted block even if the key that opens it has been
  // translated.
  std::string text = "[action_a]\nsetUnitMemory: \"\"\"\nisBio: true\n\"\"\"\nisBio: true\n";
  std::string zh = translator().text(text, Direction::ToChinese);
  EXPECT_NE(zh.find("\"\"\"\nisBio: true\n\"\"\""), std::string::npos);
  EXPECT_EQ(translator().text(zh, Direction::ToEnglish), text);
}

TEST(Translation, UnderscoreRuleKeepsDecalAndAtEntriesReversible) {
  // Covers a suffix after the underscore, no underscore, and an empty suffix, plus @ entries with
  // and without a second word. The Chinese form is not fixed here; what counts is that English
  // comes back exactly.
  for (const char* line : {"[decal_glow]", "@define missileFlareSize: 3", "@global_counter: 1", "[decalNoUnderscore]",
                           "@memoryName: 2", "[decal_]"}) {
    SCOPED_TRACE(line);
    std::string zh = translator().line(line, Direction::ToChinese);
    EXPECT_EQ(translator().line(zh, Direction::ToEnglish), line);
  }
}

TEST(Translation, LineRangesTouchOnlyTheirLines) {
  Document doc("[core]\nisBio: true\n[attack]\ncanAttack: true\n");
  translator().lines(doc, 2, 3, Direction::ToChinese);
  EXPECT_EQ(doc.line(0).text, "[core]");
  EXPECT_EQ(doc.line(1).text, "isBio: true");
  EXPECT_NE(doc.line(2).text, "[attack]");
}

// Binary mode keeps CR and LF as they are in the file, which the byte-for-byte comparisons below
// depend on.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Translation, ExampleFilesComeBackIdentical) {
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(UNITPACK_SOURCE_DIR) / "examples")) {
    if (e.path().extension() != ".ini") continue;
    SCOPED_TRACE(e.path().string());
    std::string text = slurp(e.path());
    std::string zh = translator().text(text, Direction::ToChinese);
    // Each example must contain something to translate, otherwise its round trip would prove
    // nothing.
    EXPECT_NE(zh, text);
    EXPECT_EQ(translator().text(zh, Direction::ToEnglish), text);
  }
}

TEST(Translation, EveryCorpusFileComesBackIdentical) {
  const auto corpus = testing::corpusDir();
  // The corpus is optional, so the test is skipped without it. When the folder does exist, the
  // count at the end makes one holding no .ini file a failure instead of a silent pass.
  if (!corpus) GTEST_SKIP() << "no corpus beside the checkout";
  int files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(*corpus)) {
    if (e.path().extension() != ".ini") continue;
    ++files;
    std::string text = slurp(e.path());
    std::string back = translator().text(translator().text(text, Direction::ToChinese), Direction::ToEnglish);
    EXPECT_EQ(back, text) << e.path();
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace unitpack::engine
