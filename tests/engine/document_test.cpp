// The document model after edits: a document changed piece by piece must be
// the document made afresh from the same text, kinds and header index included.
#include <gtest/gtest.h>

#include <random>

#include "engine/document.h"

namespace unitpack::engine {
namespace {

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
  const std::vector<std::string> pieces = {"[core]", "[turret_a]", "name: x", "text: \"\"\"", "\"\"\"", "# c",
                                           "\n",     "\r\n",       "  ",      ":",           "v",   ""};
  std::mt19937 random(16);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  for (int run = 0; run < 200; ++run) {
    Document doc("[core]\nname: a\ntext: \"\"\"\nline\n\"\"\"\n[attack]\ncanAttack: true\n");
    for (int edit = 0; edit < 30; ++edit) {
      std::string text;
      for (size_t n = pick(4); n > 0; --n) text += pieces[pick(pieces.size())];
      int a = static_cast<int>(pick(static_cast<size_t>(doc.lineCount())));
      int b = std::min(doc.lineCount() - 1, a + static_cast<int>(pick(3)));
      std::string context = "run " + std::to_string(run) + " edit " + std::to_string(edit);
      if (pick(4) == 0 && text.find('\n') == std::string::npos) {
        doc.setLine(a, text);
      } else {
        doc.replace(a, pick(doc.line(a).text.size() + 1), b, pick(doc.line(b).text.size() + 1), text);
      }
      expectSameAsFresh(doc, context);
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace unitpack::engine
