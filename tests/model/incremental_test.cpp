// A file checked edit by edit, as the language server checks it: updated
// after each edit (its unchanged sections carried over with their findings),
// it must come out exactly as a fresh read and check of the same text.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <sstream>

#include "mod_fixture.h"
#include "model/checks.h"
#include "model/mod.h"

namespace unitpack::model {
namespace {

void describeSpan(std::ostream& out, const Span& p) { out << ' ' << p.line << ':' << p.begin << '-' << p.end; }

std::string describeFindings(const std::vector<Finding>& found) {
  std::ostringstream out;
  auto span = [&](const Span& p) { describeSpan(out, p); };
  for (const auto& x : found) {
    out << x.code << ' ' << severityName(x.severity);
    span(x.span);
    out << ' ' << x.en;
    if (x.related) {
      out << " related";
      span(*x.related);
    }
    for (const auto& fix : x.fixes) {
      out << " fix";
      span(fix.range);
      out << ' ' << fix.text;
    }
    out << '\n';
  }
  return out.str();
}

// The parse, the references and the findings, written out: two checks agree when these agree.
std::string describe(const ModFile& f, const std::vector<Finding>& found) {
  std::ostringstream out;
  const SourceFile& s = f.source;
  auto span = [&](const Span& p) { describeSpan(out, p); };
  auto key = [&](const KeyLine& k) {
    out << "  " << k.key << " = " << k.value;
    span(k.keySpan);
    span(k.valueSpan);
    out << " to " << k.lastLine << " sep " << static_cast<int>(k.separator) << (k.tripleQuoted ? " quoted" : "")
        << (k.unterminated ? " open" : "") << '\n';
  };
  out << s.lineCount() << " lines, bom " << s.bom << '\n';
  for (int i = 0; i < s.lineCount(); ++i) out << '|' << s.line(i) << '\n';
  for (const auto& k : s.preamble) key(k);
  for (const auto& sec : s.sections) {
    out << '[' << sec.name << "] " << sec.headerLine << " to " << sec.lastLine;
    span(sec.nameSpan());
    out << '\n';
    for (const auto& k : sec.keys) key(k);
  }
  for (const auto& o : s.oddities) {
    out << "oddity " << static_cast<int>(o.kind);
    span(o.span);
    out << '\n';
  }
  for (const auto& r : f.references) {
    out << "ref " << static_cast<int>(r.kind) << ' ' << r.text << " -> " << r.target() << " in " << r.sectionName(s)
        << '.' << r.key(s);
    span(r.span);
    out << '\n';
  }
  return out.str() + describeFindings(found);
}

// A whole mod (its root holds mod-info.txt), so that unit and resource names are judged too.
struct WholeMod {
  explicit WholeMod(KeptReferences kept = KeptReferences::All) : mod(fixture.root(), ModOptions{kept}) { mod.scan(2); }
  testing::ModFixture fixture;
  std::filesystem::path unit = fixture.root() / "unit.ini";
  Mod mod;
};

std::string freshCheck(const std::string& text, KeptReferences kept = KeptReferences::All) {
  WholeMod m(kept);
  const ModFile& f = m.mod.update(m.unit, text);
  return describe(f, checkFile(m.mod, f));
}

// Lines a unit file may hold, right and wrong: repeated headers and keys,
// values of the wrong type, triple quotes that open and close, oddities,
// directives, ${…} names, Chinese headers and keys, references.
const std::vector<std::string> kPieces = {
    "[core]",
    "[core]",
    "name: tank",
    "strictLevel: 1",
    "maxHp: abc",
    "maxHp: 100",
    "price: 5",
    "isBio: maybe",
    "tecLevel: 1",
    "[turret_main]",
    "projectile: shell",
    "[projectile_shell]",
    "directDamage: 5",
    "[graphics]",
    "image: missing.png",
    "[comment_x]",
    "free text",
    "x=1",
    "y\uFF1A2",
    "no separator",
    "[unclosed",
    "opened]",
    "<<<<<<< HEAD",
    "# comment",
    "",
    "   ",
    "updateUnitMemory: \"\"\"",
    "\"\"\"",
    "text: \"\"\"one\"\"\"",
    "@define hp: 5",
    "maxHp: ${hp}",
    "mass: ${missing}",
    "@copyFromSection: template_t",
    "[template_t]",
    "[attack]",
    "canAttack: true",
    "[\xE6\xA0\xB8\xE5\xBF\x83]",
    "\xE5\x90\x8D\xE7\xA7\xB0: x",
    "[action_go]",
    "text: hi",
    "copyFrom: other.ini",
    "dont_load: true",
    "[movement]",
    "movementType: TANK",
    "[leg_1]",
    "@nonsense: 1",
    "[wrongSection]",
    "turret: main",
    "actions: go, stop",
    "price: gold=5, credits=1",
    "generation_active: if self.resource.gold > 1 and self.resource(type=\"ore\") < 2",
    "[resource_gold]",
    "[global_resource_ore]",
    "generation_active: if self.nonsense(x=1)"};

std::string piece(std::mt19937& random) {
  static const std::vector<std::string> kEnds = {"\n", "\n", "\n", "\r\n", "\r"};
  return kPieces[random() % kPieces.size()] + kEnds[random() % kEnds.size()];
}

// One random edit: pieces or single characters put in, bytes taken out.
// Returns the lengths of the text's unchanged beginning and end, as an editor
// knows them (no longer than they are: an edit may put back what it took).
CommonEnds edit(std::string& text, std::mt19937& random) {
  const size_t was = text.size(), at = text.empty() ? 0 : random() % (text.size() + 1);
  size_t taken = 0;
  switch (random() % 5) {
    case 0:
    case 1: text.insert(at, piece(random)); break;
    case 2: {
      static const std::string kChars = "[]:\"\n\r#= a\xEF";
      text.insert(at, 1, kChars[random() % kChars.size()]);
      break;
    }
    case 3: taken = std::min<size_t>(random() % 12, was - at); break;
    default: taken = std::min<size_t>(random() % 80, was - at); break;
  }
  text.erase(at, taken);
  return {at, was - at - taken};
}

// Under either set of kept references; the checks find the same whichever the mod keeps.
TEST(IncrementalCheck, EveryEditGivesWhatAFreshCheckGives) {
  for (unsigned seed = 1; seed <= 24; ++seed) {
    std::mt19937 random(seed);
    std::string text = seed % 3 == 0 ? "\xEF\xBB\xBF" : "";
    for (int i = 0; i < 60; ++i) text += piece(random);
    // Every fifth seed keeps only the references the inheritance reads, as a one-shot check does.
    const KeptReferences kept = seed % 5 == 1 ? KeptReferences::Inheritance : KeptReferences::All;
    WholeMod m(kept);
    // Every other seed tells the parse where the edits fell, as the language server does.
    const bool told = seed % 2 == 0;
    std::optional<CommonEnds> known;
    for (int step = 0; step < 150; ++step) {
      const ModFile& f = m.mod.update(m.unit, text, told && known ? &*known : nullptr);
      std::vector<Finding> found = checkFile(m.mod, f);
      std::string carried = describe(f, found);
      ASSERT_EQ(carried, freshCheck(text, kept)) << "seed " << seed << ", edit " << step;
      if (kept == KeptReferences::Inheritance) {
        WholeMod all;
        const ModFile& g = all.mod.update(all.unit, text);
        ASSERT_EQ(describeFindings(found), describeFindings(checkFile(all.mod, g)))
            << "seed " << seed << ", edit " << step;
      }
      known = edit(text, random);
      if (random() % 4 == 0) {  // two edits before the next check: what both left unchanged
        CommonEnds second = edit(text, random);
        known = CommonEnds{std::min(known->prefix, second.prefix), std::min(known->suffix, second.suffix)};
      }
      if (random() % 5 == 0) {  // told less than is unchanged
        known = CommonEnds{random() % (known->prefix + 1), random() % (known->suffix + 1)};
      }
    }
  }
}

// What the reuse is for: an edit reads the sections it touches again, and only
// those, unless it opens or closes a triple quote, which changes what follows.
TEST(IncrementalCheck, AnEditReadsOnlyTheSectionsItTouches) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "[turret_" + std::to_string(i) + "]\nx: 1\nmaxHp: abc\n";
  WholeMod m;
  m.mod.update(m.unit, text);
  struct Case {
    const char* what;
    std::string from, to;  // replaced in the text of the case before
    size_t read;
  };
  const Case cases[] = {
      {"a value", "[turret_100]\nx: 1", "[turret_100]\nx: 2", 1},
      {"a line at a section's end", "[turret_100]", "y: 3\n[turret_100]", 1},
      {"a triple quote opened", "[turret_100]\n", "[turret_100]\nz: \"\"\"\n", 1},
      {"the quote closed again", "z: \"\"\"\n", "", 100},
      {"nothing", "", "", 1},
  };
  for (const Case& c : cases) {
    text.replace(text.find(c.from), c.from.size(), c.to);
    const ModFile& f = m.mod.update(m.unit, text);
    EXPECT_EQ(f.source.sectionsRead(), c.read) << c.what;
    EXPECT_EQ(describe(f, checkFile(m.mod, f)), freshCheck(text)) << c.what;
  }
}

}  // namespace
}  // namespace unitpack::model
