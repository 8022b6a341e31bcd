// The diagnosis of an open unit file: one dialog, one toast, or silence.
#include <gtest/gtest.h>

#include "package/other/diagnosis.h"
#include "package/package.h"
#include "support/loaded_package.h"

namespace unitpack::package {
namespace {

// The baseline that yields the "no problem" toast. Other cases are cut from it with without(), so
// each line ends in a newline and can be removed whole without joining its neighbours.
constexpr const char* kComplete =
    "[core]\nname: tank\nprice: 100\nmaxHp: 300\nmass: 1000\nradius: 12\n"
    "[graphics]\nimage: tank.png\n[attack]\ncanAttack: true\n[movement]\nmovementType: LAND\n";

// One row of the table: the text to open and what the user should see. The name becomes part of
// the test's name, so it must be unique and consist of letters, digits and underscores.
struct Case {
  const char* name;
  std::string text;
  // Only Dialog rows have their content compared. The other rows leave it empty.
  enum { Toast, Dialog, Nothing } shown;
  std::string content;  // dialog content
};

// Works on its own copy and removes the first occurrence only. The line must be present: otherwise
// find() gives npos and erase() throws std::out_of_range.
std::string without(std::string text, const std::string& line) {
  auto at = text.find(line);
  return text.erase(at, line.size());
}

// Empty on purpose: it only gives the parameterised test its Case type.
class Diagnosis : public ::testing::TestWithParam<Case> {};

TEST_P(Diagnosis, ShowsWhatIsMissing) {
  const Case& c = GetParam();
  testing::LoadedPackage p(60, c.text);
  // Goes through the global that the package defines, so the test covers the path from the call to
  // the recorded dialog or toast.
  p.host->globals().call("diagnosis");
  const auto& events = p.ui.events();
  switch (c.shown) {
    case Case::Toast:
      // Exactly one event is allowed, so a toast that followed a dialog would fail too. The
      // assertion also guards the access to events[0].
      ASSERT_EQ(events.size(), 1u);
      EXPECT_FALSE(events[0].isDialog);
      EXPECT_EQ(events[0].toast, "没有问题");
      break;
    case Case::Dialog:
      ASSERT_EQ(events.size(), 1u);
      ASSERT_TRUE(events[0].isDialog);
      EXPECT_EQ(events[0].dialog.title, "文件报错");
      EXPECT_EQ(events[0].dialog.content, c.content);
      EXPECT_TRUE(events[0].dialog.buttons.empty());
      break;
    // Both duplicate rows expect silence. The duplicate header text also lacks three sections, and
    // even so no dialog reports them.
    case Case::Nothing: EXPECT_TRUE(events.empty()); break;
  }
}

// Each finding in a dialog starts with a line break, so the expected contents begin with "\n". A
// missing section yields one line and no lines for its keys: the empty file gives four lines in
// all.
INSTANTIATE_TEST_SUITE_P(
    Cases, Diagnosis,
    ::testing::Values(
        Case{"complete", kComplete, Case::Toast, ""},
        Case{"no_sections", "[turret_a]\nx: 1\n", Case::Dialog,
             "\n缺少 [core] 节点\n缺少 [graphics] 节点\n缺少 [attack] 节点\n缺少 [movement] 节点"},
        Case{"empty_file", "", Case::Dialog,
             "\n缺少 [core] 节点\n缺少 [graphics] 节点\n缺少 [attack] 节点\n缺少 [movement] 节点"},
        Case{"core_with_name_only",
             "[core]\nname: a\n[graphics]\nimage: a.png\n[attack]\ncanAttack: false\n[movement]\nmovementType: AIR\n",
             Case::Dialog,
             "\n[core] 节点缺少 price 参数\n[core] 节点缺少 maxHp 参数\n[core] 节点缺少 mass 参数\n[core] "
             "节点缺少 radius 参数"},
        Case{"missing_keys_in_later_rows", without(without(kComplete, "image: tank.png\n"), "movementType: LAND\n"),
             Case::Dialog, "\n[graphics] 节点缺少 image 参数\n[movement] 节点缺少 movementType 参数"},
        Case{"missing_section_suppresses_only_its_keys", without(kComplete, "[attack]\ncanAttack: true\n"),
             Case::Dialog, "\n缺少 [attack] 节点"},
        Case{"duplicate_header_is_silent", std::string("[core]\nname: a\n[core]\n"), Case::Nothing, ""},
        Case{"duplicate_key_is_silent", std::string(kComplete) + "[turret_a]\nx: 1\nx: 2\n", Case::Nothing, ""},
        Case{"chinese_header_is_not_looked_for",
             "[核心]\nname: a\nprice: 1\nmaxHp: 1\nmass: 1\nradius: 1\n"
             "[graphics]\nimage: a\n[attack]\ncanAttack: true\n"
             "[movement]\nmovementType: LAND\n",
             Case::Dialog, "\n缺少 [core] 节点"},
        Case{"crlf_bom_and_blanks",
             "\xEF\xBB\xBF" +
                 [] {
                   // Rewrites the baseline with a blank and CRLF at each line end, so "mass:
                   // 1000\n" becomes "mass: 1000 \r\n". With the byte order mark in front, the
                   // result must still count as complete.
                   std::string crlf;
                   for (char ch : std::string(kComplete))
                     crlf += ch == '\n' ? std::string(" \r\n") : std::string(1, ch);
                   return crlf;
                 }(),
             Case::Toast, ""}),
    [](const auto& test) { return std::string(test.param.name); });

// The first call sees an empty text and opens a dialog. The second sees the completed text and
// shows the toast, so no finding may be carried over.
TEST(DiagnosisModule, RunsAnewAtEachCall) {
  testing::LoadedPackage p(60, "");
  p.host->globals().call("diagnosis");
  p.host->editor().setText(kComplete);
  p.host->globals().call("diagnosis");
  ASSERT_EQ(p.ui.events().size(), 2u);
  EXPECT_TRUE(p.ui.events()[0].isDialog);
  EXPECT_EQ(p.ui.events()[1].toast, "没有问题");
  // The module is absent from the load list, so the two runs counted here come from the two calls.
  auto runs = std::count(p.host->modulesRun().begin(), p.host->modulesRun().end(), "其他/诊断");
  EXPECT_EQ(runs, 2);
}

TEST(DiagnosisFindings, SayWhichSectionOrWhichKeyOfASectionIsMissing) {
  // This text has name and mass but lacks the other three [core] keys, and it has no [graphics] or
  // [movement] at all.
  auto ini = host::IniArray::parse("[core]\nname: a\nmass: 1\n[attack]\ncanAttack: true\n");
  ASSERT_TRUE(ini);
  const auto found = findMissing(*ini);
  // An empty key means that the section itself is missing. Findings come section by section, so
  // the keys missing from [core] precede the missing [graphics].
  const std::vector<Missing> expected = {
      {"[core]", "price"}, {"[core]", "maxHp"}, {"[core]", "radius"}, {"[graphics]", ""}, {"[movement]", ""},
  };
  EXPECT_EQ(found, expected);
  EXPECT_TRUE(found[3].isSection());
  EXPECT_EQ(message(found[0]), "[core] 节点缺少 price 参数");
  EXPECT_EQ(message(found[3]), "缺少 [graphics] 节点");
  // report() puts a line break before each message, the first one included, and gives an empty
  // string when there is nothing to tell.
  EXPECT_EQ(report({found[0], found[3]}), "\n[core] 节点缺少 price 参数\n缺少 [graphics] 节点");
  EXPECT_EQ(report({}), "");
}

TEST(DiagnosisFindings, OfATextAreThoseOfItsParse) {
  // Read without keeping the file, the text must lack what its parse lacks.
  const std::vector<std::string> texts = {
      kComplete,
      without(kComplete, "radius: 12\n"),
      "name: before any header\n[core]\nprice: 1\n",
      "[core]\nname: a\nmass: \"\"\"\nprice: 1\nmaxHp: 2\n\"\"\"\nradius: 1\n",  // keys inside a block are none
      "\xEF\xBB\xBF[core]\r\nname: a\r\n[graphics]\rimage: a.png\r[attack]\n  canAttack :true\n",
      "[CORE]\nname: a\n[ core ]\n",
      "",
      "[core]\nname: a\n[graphics]\n[core]\n",
      "[graphics]\nimage: a\nimage: b\n",
  };
  // Compares the two overloads of findMissing: one takes a parsed file, the other takes the text
  // directly. Both must agree on accepting a text, on its findings and on the details of a
  // failure.
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    host::IniArray::Failure parsed{}, read{};
    auto ini = host::IniArray::parse(text, &parsed);
    auto found = findMissing(text, &read);
    // Must hold before the branch below, which reads *found on the strength of ini alone.
    ASSERT_EQ(found.has_value(), ini.has_value());
    if (ini) {
      EXPECT_EQ(*found, findMissing(*ini));
    } else {
      // When both refuse the text, they must also agree on the line, the first line and the kind
      // of failure.
      EXPECT_EQ(std::tie(read.line, read.firstLine, read.what), std::tie(parsed.line, parsed.firstLine, parsed.what));
    }
  }
}

}  // namespace
}  // namespace unitpack::package
