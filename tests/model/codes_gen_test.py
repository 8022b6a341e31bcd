"""The check-code generator: the docs it writes between their markers, the
check that finds a stale doc, and how it stops on a bad row. Run by CTest:
python3 codes_gen_test.py GEN.py"""

import pathlib
import subprocess
import sys
import tempfile
import unittest

GENERATOR = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else "src/model/codes/gen.py").resolve()

ROW = """
[[code]]
id = "{id}"
severity = "{severity}"
certain_fix = {certain}
zh = "中文 | 一行"
en = "one line"
why_zh = "为什么"
why_en = "why"
example = "[core]\\nx: 1"
fixed = ""
fix_zh = "改"
fix_en = "fix"
"""


def codes(*rows: str) -> str:
    return 'home = "https://example.org/p/"\n' + "".join(rows)


class Generator(unittest.TestCase):
    def setUp(self) -> None:
        self.dir = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.dir.name)

    def tearDown(self) -> None:
        self.dir.cleanup()

    def run_gen(self, text: str, *args: str) -> subprocess.CompletedProcess:
        (self.root / "codes.toml").write_text(text, encoding="utf-8")
        return subprocess.run([sys.executable, str(GENERATOR), *args, str(self.root / "codes.toml")],
                              capture_output=True, text=True, cwd=self.root)

    def test_docs_between_markers_and_the_check_of_a_stale_one(self) -> None:
        readme = self.root / "README.md"
        readme.write_text("before\n<!-- codes:begin -->\nold\n<!-- codes:end -->\nafter\n", encoding="utf-8")
        text = codes(ROW.format(id="a-b", severity="error", certain="true"))
        self.assertEqual(self.run_gen(text, "--check", "--readme", "README.md").returncode, 1)
        self.assertEqual(self.run_gen(text, "--readme", "README.md").returncode, 0)
        written = readme.read_text(encoding="utf-8")
        self.assertIn("| [`a-b`](docs/checks.md#a-b) | one line | error | yes |\n<!-- codes:end -->\nafter\n", written)
        self.assertTrue(written.startswith("before\n<!-- codes:begin -->\n| code |"))
        self.assertEqual(self.run_gen(text, "--check", "--readme", "README.md").returncode, 0)

    def test_header_names_each_code_as_a_constant(self) -> None:
        text = codes(ROW.format(id="missing-key", severity="note", certain="false"))
        self.assertEqual(self.run_gen(text, "--header", "out.inc").returncode, 0)
        header = (self.root / "out.inc").read_text(encoding="utf-8")
        self.assertIn("  MissingKey,  // missing-key", header)
        self.assertIn('{"missing-key", Severity::Note, false, "中文 | 一行", "one line"', header)

    def test_bad_rows_stop_it_with_nothing_written(self) -> None:
        cases = [
            (codes(ROW.format(id="a", severity="fatal", certain="true")), "severity is error, warning or note"),
            (codes(ROW.format(id="Bad_Id", severity="error", certain="true")), "lower-case words"),
            (codes(ROW.format(id="a", severity="error", certain="true"),
                   ROW.format(id="a", severity="error", certain="true")), "code 2 (a): the id is given twice"),
            (codes(ROW.format(id="a", severity="error", certain='"yes"')), "certain_fix must be a bool"),
            (codes(ROW.format(id="a", severity="error", certain="true").replace('fix_en = "fix"\n', "")),
             "fix_en is missing"),
            (codes(ROW.format(id="a", severity="error", certain="true") + 'colour = "red"\n'),
             "colour is no field"),
        ]
        for text, message in cases:
            with self.subTest(message=message):
                result = self.run_gen(text, "--header", "bad.inc")
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, result.stderr)
                self.assertFalse((self.root / "bad.inc").exists())


if __name__ == "__main__":
    unittest.main()
