// The document model after edits: a document changed piece by piece must be
// the document made afresh from the same text, kinds and header index included.
#include <gtest/gtest.h>

#include <random>

#include "engine/document.h"

namespace unitpack::engine {
namespace {

// Compares an edited document with one parsed anew from its text, line by line and header by
// header, so that state left stale by an edit shows up even when the text is right. The random
// test and the table of line-end edits both go through this check after changing a document; the
// remaining test looks at parsing alone. The line counts and header counts are asserted before the
// loops, which index both documents.
void expectSameAsFresh(const Document& doc, const std::string& context) {
  Document fresh(doc.text());
  ASSERT_EQ(doc.lineCount(), fresh.lineCount()) << context;
  for (int i = 0; i < doc.lineCount(); ++i) {
    ASSERT_EQ(doc.line(i).text, fresh.line(i).text) << context << " line " << i;
    ASSERT_EQ(doc.line(i).end, fresh.line(i).end) << context << " line " << i;
    ASSERT_EQ(doc.line(i).kind, fresh.line(i).kind) << context << " line " << i;
    ASSERT_EQ(doc.line(i).quotedAfter, fresh.line(i).quotedAfter) << context << " line " << i;
  }
  ASSERT_EQ(doc.headers().size(), fresh.headers().size()) << context;
  for (size_t h = 0; h < doc.headers().size(); ++h) {
    ASSERT_EQ(doc.headers()[h].line, fresh.headers()[h].line) << context;
    ASSERT_EQ(doc.headers()[h].text, fresh.headers()[h].text) << context;
  }
}

// Random edits built from the pieces that change a line's kind: headers, keys,
// comments, triple quotes that open and close values, line ends of both kinds.
TEST(DocumentEdits, EditedDocumentsEqualFreshOnes) {
  const std::vector<std::string> pieces = {"[core]", "[turret_a]", "name: x", "text: \"\"\"", "\"\"\"",
                                           "# c",    "\n",         "\r\n",    "\r",           "  ",
                                           ":",      "v",          ""};
  // The fixed seed makes a failure repeatable with the same build; the context string then names
  // the run and edit.
  std::mt19937 random(16);
  // Gives 0 to n - 1, so n must not be zero. Callers picking a byte in a line pass its size plus
  // one, which also allows the position after the last byte.
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  for (int run = 0; run < 200; ++run) {
    Document doc("[core]\nname: a\ntext: \"\"\"\nline\n\"\"\"\n[attack]\ncanAttack: true\n");
    for (int edit = 0; edit < 30; ++edit) {
      std::string text;
      for (size_t n = pick(4); n > 0; --n) text += pieces[pick(pieces.size())];
      int a = static_cast<int>(pick(static_cast<size_t>(doc.lineCount())));
      // The edit spans at most three lines, cut off at the document's last line.
      int b = std::min(doc.lineCount() - 1, a + static_cast<int>(pick(3)));
      std::string context = "run " + std::to_string(run) + " edit " + std::to_string(edit);
      // setLine is tried only with text free of line ends, about one time in four; everything else
      // goes through replace.
      if (pick(4) == 0 && text.find_first_of("\r\n") == std::string::npos) {
        doc.setLine(a, text);
      } else {
        // When a equals b the second byte may lie before the first, so reversed ranges are tried
        // as well.
        doc.replace(a, pick(doc.line(a).text.size() + 1), b, pick(doc.line(b).text.size() + 1), text);
      }
      expectSameAsFresh(doc, context);
      // A failed ASSERT in the helper returns only from the helper, so the loops have to be left
      // here.
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

// A line ends at LF, CR or CRLF, as the game and the protocol read it; the
// bytes stay as they were.
TEST(DocumentLines, CrLfAndCrAloneEndLines) {
  struct Case {
    std::string text;
    std::vector<std::string> lines, ends;
  };
  // In the third text the first CR stands alone because another CR follows it; then come CRLF, LF
  // and CR, four ends and so five empty lines. In the last one the byte order mark is not part of
  // the first line's text, yet text() must still return it.
  const Case cases[] = {
      {"a\rb\r\nc\nd", {"a", "b", "c", "d"}, {"\r", "\r\n", "\n", ""}},
      {"a\r", {"a", ""}, {"\r", ""}},
      {"\r\r\n\n\r", {"", "", "", "", ""}, {"\r", "\r\n", "\n", "\r", ""}},
      {"\xEF\xBB\xBF[core]\rprice: 5", {"[core]", "price: 5"}, {"\r", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Document doc(c.text);
    ASSERT_EQ(doc.lineCount(), static_cast<int>(c.lines.size()));
    for (int i = 0; i < doc.lineCount(); ++i) {
      EXPECT_EQ(doc.line(i).text, c.lines[static_cast<size_t>(i)]);
      EXPECT_EQ(doc.line(i).end, c.ends[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(doc.text(), c.text);
  }
  EXPECT_EQ(Document("[core]\rname: a\rprice: 5").sectionOf(2)->text, "[core]");
}

TEST(DocumentLines, AnEditThatPutsAnLfAfterALoneCrMakesOneLineEnd) {
  struct Case {
    const char* name;
    std::string before;
    int firstLine;
    size_t firstByte;
    int lastLine;
    size_t lastByte;
    std::string text, after;
  };
  const Case cases[] = {
      {"an LF typed after the CR", "a\rb", 1, 0, 1, 0, "\n", "a\r\nb"},
      {"the text between CR and LF removed", "a\rx\nb", 1, 0, 1, 1, "", "a\r\nb"},
      {"a CR typed before an LF", "a\nb", 0, 1, 0, 1, "\r", "a\r\nb"},
      {"a CR alone typed", "ab", 0, 1, 0, 1, "\r", "a\rb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc(c.before);
    doc.replace(c.firstLine, c.firstByte, c.lastLine, c.lastByte, c.text);
    EXPECT_EQ(doc.text(), c.after);
    expectSameAsFresh(doc, c.name);
  }
}

}  // namespace
}  // namespace unitpack::engine
