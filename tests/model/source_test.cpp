// The tolerant parser: every line kept with its place, whatever the line ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/source.h"

namespace unitpack::model {
namespace {

TEST(Source, KeepsRepeatsAndPositionsWithAnyLineEnd) {
  for (std::string end : {"\n", "\r\n", "\r"}) {
    std::string text = "\xEF\xBB\xBF[core]" + end + "name: a" + end + "  name :b " + end + "[core]" + end + "# note" +
                       end + "price: 5";
    SourceFile f = parseSource(text);
    EXPECT_TRUE(f.bom);
    ASSERT_EQ(f.sections.size(), 2u) << "line end " << end.size();
    ASSERT_EQ(f.sections[0].keys.size(), 2u);
    EXPECT_EQ(f.sections[0].keys[1].key, "name");
    EXPECT_EQ(f.sections[0].keys[1].value, "b");
    EXPECT_EQ(f.sections[0].keys[1].keySpan, (Span{2, 2, 6}));
    EXPECT_EQ(f.sections[0].lastLine, 2);
    EXPECT_EQ(f.sections[1].keys[0].keySpan.line, 5);
  }
}

// Every line reads back as written, short lines beside lines of 64 KiB and
// more in any place, in a fresh parse and in one made after an edit (whose
// unchanged beginning and end keep the last parse's line starts).
TEST(Source, EveryLineReadsBackBesideLongOnesAndAfterAnEdit) {
  std::vector<std::string> lines;
  for (int i = 0; i < 300; ++i) {
    bool isLong = i == 5 || i == 63 || i == 64 || i == 130 || i == 131 || i == 299;
    lines.push_back(i % 40 == 0 ? "[s" + std::to_string(i) + "]" : "k: " + std::string(isLong ? 70000 : i % 7, 'v'));
  }
  auto join = [](const std::vector<std::string>& ls) {
    std::string text;
    for (size_t i = 0; i < ls.size(); ++i)
      text += ls[i] + (ls[i].size() % 3 == 0 ? "\r\n" : "\n");  // moved with its line
    return text;
  };
  auto expectLines = [](const SourceFile& f, const std::vector<std::string>& ls) {
    ASSERT_EQ(f.lineCount(), static_cast<int>(ls.size()) + 1);  // the last line end opens an empty line
    for (size_t i = 0; i < ls.size(); ++i) ASSERT_EQ(f.line(static_cast<int>(i)), ls[i]) << "line " << i;
    EXPECT_EQ(f.line(static_cast<int>(ls.size())), "");
  };
  SourceFile fresh = parseSource(join(lines));
  expectLines(fresh, lines);
  for (size_t at : {0u, 6u, 64u, 100u, 131u, 298u}) {
    for (bool sameLines : {false, true}) {  // lines added, or one line changed (the runs after it line up)
      SCOPED_TRACE(std::to_string(at) + (sameLines ? ", one line changed" : ", lines added"));
      std::vector<std::string> edited = lines;
      if (sameLines) {
        edited[at] = "k: " + std::string(at % 2 ? 70001 : 1, 'e');
      } else {
        edited.insert(edited.begin() + static_cast<long>(at), {"new: 1", std::string(70000, 'n')});
        edited.erase(edited.begin() + static_cast<long>(at) + 3);
      }
      auto previous = std::make_unique<SourceFile>(parseSource(join(lines)));
      SourceFile carried = parseSource(join(edited), previous.get());
      expectLines(carried, edited);
    }
  }
}

TEST(Source, TripleQuotesJoinLinesAndAnOpenOneRunsToTheEnd) {
  SourceFile f = parseSource("[core]\nupdateUnitMemory: \"\"\"\na = 1,\nb = 2\n\"\"\"\nmass: 3\n");
  ASSERT_EQ(f.sections[0].keys.size(), 2u);
  EXPECT_EQ(f.sections[0].keys[0].value, "a = 1,b = 2");
  EXPECT_EQ(f.sections[0].keys[0].lastLine, 4);
  EXPECT_TRUE(f.oddities.empty());

  SourceFile open = parseSource("[core]\nx: \"\"\"never\n[graphics]\n");
  EXPECT_TRUE(open.sections[0].keys[0].unterminated);
  EXPECT_EQ(open.sections.size(), 1u);
}

TEST(Source, SeparatorsTheGameMisreadsAndOddLines) {
  SourceFile f = parseSource(
      "[core]\nmaxHp=5\nmass\xEF\xBC\x9A"
      "3\nimage: ROOT:a.png\njunk\n=======\n[open\n");
  const auto& keys = f.sections[0].keys;
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].separator, Separator::Equals);
  EXPECT_EQ(keys[1].separator, Separator::FullWidthColon);
  EXPECT_EQ(keys[1].value, "3");
  EXPECT_EQ(keys[2].value, "ROOT:a.png");
  ASSERT_EQ(f.oddities.size(), 3u);
  EXPECT_EQ(f.oddities[0].kind, Oddity::Kind::NoSeparator);
  EXPECT_EQ(f.oddities[1].kind, Oddity::Kind::MergeMarker);
  EXPECT_EQ(f.oddities[2].kind, Oddity::Kind::UnclosedHeader);
}

TEST(Source, ColumnsInCodePointsAndUtf16) {
  std::string s = "名\xF0\x9F\x98\x80x";  // 3-byte, 4-byte, 1-byte
  EXPECT_EQ(codePoints(s, 7), 2);
  EXPECT_EQ(utf16Units(s, 7), 3);
  EXPECT_EQ(utf16Units(s, 8), 4);
}

// A key whose places do not fit the small record (a long line, a long or deeply
// indented key, a long block, a key far below its header) reads the same as
// any other, fresh and carried over an edit before it; made texts (a joined
// block, a Chinese key's English form) outlive the parse they were carried from.
TEST(Source, KeysOfAnySizeReadTheSameFreshAndCarried) {
  const std::string longValue(70000, 'v'), longKey(300, 'k'), indent(300, ' ');
  std::string block = "b: \"\"\"";
  for (int i = 0; i < 300; ++i) block += "\nx" + std::to_string(i) + ",";
  block += "\n\"\"\"";
  std::string far = "[far]\n" + std::string(70000, '\n') + "deep: 1";
  struct Case {
    const char* what;
    std::string section;  // the text of one section
    std::string key, value;
    Span keySpan, valueSpan;  // lines counted from the section's header
    int lastLines;
  };
  const Case cases[] = {
      {"a short key", "[s]\nmaxHp: 5", "maxHp", "5", {1, 0, 5}, {1, 7, 8}, 0},
      {"a long line", "[s]\nv: " + longValue, "v", longValue, {1, 0, 1}, {1, 3, 70003}, 0},
      {"a long key", "[s]\n" + longKey + ": 1", longKey, "1", {1, 0, 300}, {1, 302, 303}, 0},
      {"an indented key", "[s]\n" + indent + "k: 1", "k", "1", {1, 300, 301}, {1, 303, 304}, 0},
      {"a value far after its key", "[s]\nk:" + indent + "1", "k", "1", {1, 0, 1}, {1, 302, 303}, 0},
      {"a long block", "[s]\n" + block, "b", "", {1, 0, 1}, {1, 3, 6}, 301},
      {"a key far below", far, "deep", "1", {70001, 0, 4}, {70001, 6, 7}, 0},
      {"a Chinese key", "[s]\n\xE5\x90\x8D\xE7\xA7\xB0: x", "name", "x", {1, 0, 6}, {1, 8, 9}, 0},
      {"a one-line block", "[s]\nt: \"\"\"a b\"\"\" ", "t", "a b", {1, 0, 1}, {1, 3, 12}, 0},
      {"a one-line block, quotes after it", "[s]\nt: \"\"\"a\"\"\" b\"\"\"", "t", "a", {1, 0, 1}, {1, 3, 15}, 0},
      {"a key 16 MiB past its header",
       "[s]\n#" + std::string(1 << 24, 'c') + "\nk: 1",
       "k",
       "1",
       {2, 0, 1},
       {2, 3, 4},
       0},
      {"a Chinese key, a one-line block",
       "[s]\n\xE5\x90\x8D\xE7\xA7\xB0: \"\"\"a\"\"\"",
       "name",
       "a",
       {1, 0, 6},
       {1, 8, 15},
       0},
  };
  EnglishName english = [](const WrittenName& w) -> EnglishForm {
    if (w.name == "\xE5\x90\x8D\xE7\xA7\xB0") return {"name", std::nullopt};
    return {};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = "[before]\na: 1\n" + c.section + "\n[after]\nz: 2\n";
    auto check = [&](const SourceFile& f, int header) {
      ASSERT_EQ(f.sections.size(), 3u);
      const Section& s = f.sections[1];
      EXPECT_EQ(s.headerLine, header);
      ASSERT_EQ(s.keys.size(), 1u);
      KeyLine k = s.keys[0];
      EXPECT_EQ(k.key, c.key);
      std::string value(k.value);
      if (c.lastLines > 0) value = value.substr(0, 2);
      EXPECT_EQ(value, c.lastLines > 0 ? "x0" : c.value);
      EXPECT_EQ(k.keySpan, (Span{header + c.keySpan.line, c.keySpan.begin, c.keySpan.end}));
      EXPECT_EQ(k.valueSpan, (Span{header + c.valueSpan.line, c.valueSpan.begin, c.valueSpan.end}));
      EXPECT_EQ(k.lastLine, k.keySpan.line + c.lastLines);
      EXPECT_EQ(f.sections[2].keys[0].key, "z");
    };
    SourceFile fresh = parseSource(text, nullptr, english);
    check(fresh, 2);
    auto previous = std::make_unique<SourceFile>(parseSource(text, nullptr, english));
    SourceFile carried = parseSource("# note\n\n" + text.substr(0, 5) + "x" + text.substr(5), previous.get(), english);
    previous.reset();  // what was carried lives on without it
    EXPECT_EQ(carried.sectionsRead(), 1u);
    check(carried, 4);
  }
  // Made texts past 64 KiB in one section: a long joined block, then a Chinese key.
  std::string text = "[s]\nb: \"\"\"\n" + longValue + "\n\"\"\"\n\xE5\x90\x8D\xE7\xA7\xB0: x\n";
  SourceFile f = parseSource(text, nullptr, english);
  ASSERT_EQ(f.sections[0].keys.size(), 2u);
  EXPECT_EQ(f.sections[0].keys[0].value, longValue);
  EXPECT_EQ(f.sections[0].keys[1].key, "name");
  EXPECT_EQ(f.sections[0].keys[1].keySpan, (Span{4, 0, 6}));
}

// Made keys (a Chinese key's English form, a joined block) among written
// ones, however many and wherever they fall, read as written: each key finds
// its own made texts, also past the 65,536th key of a section.
TEST(Source, MadeKeysAmongWrittenOnesReadTheirOwnTexts) {
  const std::string chinese = "\xE5\x90\x8D";  // read as "name"
  EnglishName english = [&](const WrittenName& w) -> EnglishForm {
    if (w.name.substr(0, chinese.size()) == chinese) return {"name" + std::string(w.name.substr(chinese.size())), {}};
    return {};
  };
  struct Case {
    const char* what;
    int keys;
    int madeEvery;  // every nth key is Chinese, every 2nth a block of two lines
  };
  const Case cases[] = {{"every key made", 40, 1}, {"every third", 40, 3}, {"the last of many", 70000, 69999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = "[s]\n";
    for (int i = 0; i < c.keys; ++i) {
      bool made = i % c.madeEvery == c.madeEvery - 1, block = made && i % (2 * c.madeEvery) == 2 * c.madeEvery - 1;
      text += (made ? chinese : "k") + std::to_string(i) + ": " + (block ? "\"\"\"v\n" : "v") + std::to_string(i) +
              (block ? "\"\"\"\n" : "\n");
    }
    SourceFile f = parseSource(text, nullptr, english);
    ASSERT_EQ(f.sections.size(), 1u);
    ASSERT_EQ(f.sections[0].keys.size(), static_cast<size_t>(c.keys));
    int line = 1;
    for (int i = 0; i < c.keys; ++i) {
      bool made = i % c.madeEvery == c.madeEvery - 1, block = made && i % (2 * c.madeEvery) == 2 * c.madeEvery - 1;
      KeyLine k = f.sections[0].keys[static_cast<size_t>(i)];
      ASSERT_EQ(k.key, (made ? "name" : "k") + std::to_string(i)) << i;
      ASSERT_EQ(k.value, "v" + std::to_string(i)) << i;
      ASSERT_EQ(k.keySpan.line, line) << i;
      ASSERT_EQ(k.lastLine, line + (block ? 1 : 0)) << i;
      line = k.lastLine + 1;
    }
  }
}

}  // namespace
}  // namespace unitpack::model
