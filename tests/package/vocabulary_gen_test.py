"""The vocabulary generator on small made-up files: what it writes, and where
and why it stops on a bad row. Run by CTest: python3 vocabulary_gen_test.py GEN.py"""

import pathlib
import subprocess
import sys
import tempfile
import textwrap
import unittest

GENERATOR = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else "src/package/vocabulary/gen.py")

CORE = """\
node = "core"
headers = [{ english = "core", chinese = "核心" }]

[[row]]
key = "price"
title = "价格"
edit = "int"
hint = "建造费用"
translates_shared = true

[[row]]
key = "isBio"
title = "生物单位"
edit = "bool"
value = "bool"
hint = ""
"""

ACTION = """\
node = "action"
headers = [{ english = "action_.*", chinese = "行为_.*" }]

[[row]]
key = "price"
title = "行为价格"
edit = "int"
value_from = "core"
hint = ""
"""


def run(files: dict[str, str]) -> tuple[int, str, str]:
    with tempfile.TemporaryDirectory() as folder:
        paths = []
        for name, text in files.items():
            path = pathlib.Path(folder, name)
            path.write_text(textwrap.dedent(text), encoding="utf-8")
            paths.append(str(path))
        out = pathlib.Path(folder, "out", "tables.inc")
        done = subprocess.run(
            [sys.executable, str(GENERATOR), "--out", str(out), *paths], capture_output=True, text=True
        )
        written = out.read_text(encoding="utf-8") if out.exists() else ""
        return done.returncode, done.stderr, written


class Generates(unittest.TestCase):
    def test_good_files_become_tables_with_the_derived_fields(self):
        code, err, out = run({"core.toml": CORE, "action.toml": ACTION})
        self.assertEqual((code, err), (0, ""))
        self.assertIn('const NodeVocabulary& coreVocabulary()', out)
        self.assertIn('.value = Elsewhere("core")', out)
        # The shared key is translated by core only.
        action = out[out.index("namespace action_data"):out.index("}  // namespace action_data")]
        self.assertIn(".translated = false", action)
        self.assertNotIn(".translated = false", out[out.index("namespace core_data"):])

    def test_texts_are_escaped_for_cpp(self):
        code, _, out = run({"core.toml": CORE.replace('hint = "建造费用"', 'hint = "a \\"b\\" \\\\ c"'),
                            "action.toml": ACTION})
        self.assertEqual(code, 0)
        self.assertIn('.hint = "a \\"b\\" \\\\ c"', out)


FACTS = """
[row.facts]
type = "enum"
accepted = ["a", "b"]
default = "a"
range_placeholder
since = "1.15p9"
related = ["price"]
"""


def with_facts(facts: str) -> dict:
    return {"core.toml": CORE + facts, "action.toml": ACTION}


ALSO_READ = """
[[also_read]]
key = "canBuild_#_name"
title = "可建造单位"
[also_read.facts]
type = "unit_refs"
status = "old"
replaced_by = "[canBuild_NAME] name"
"""


class Facts(unittest.TestCase):
    def test_facts_and_also_read_keys_become_tables(self):
        code, err, out = run({"core.toml": CORE + FACTS.replace("range_placeholder\n", "") + ALSO_READ,
                              "action.toml": ACTION})
        self.assertEqual((code, err), (0, ""))
        self.assertIn('constexpr std::string_view kFacts1Accepted[] = {"a", "b"};', out)
        self.assertIn('.facts = {.type = ValueType::Enum, .defaultValue = "a", .accepted = kFacts1Accepted, '
                      '.since = "1.15p9", .related = kFacts1Related}', out)
        self.assertIn('{.key = "canBuild_#_name", .title = "可建造单位", .facts = {.type = ValueType::UnitRefs, '
                      '.status = KeyStatus::Old, .replacedBy = "[canBuild_NAME] name"}}', out)
        self.assertIn("core_data::kAlsoRead}", out)

    def test_ranges_are_numbers(self):
        facts = '\n[row.facts]\ntype = "float"\nrange = [0, 1.5]\n'
        code, err, out = run(with_facts(facts))
        self.assertEqual((code, err), (0, ""))
        self.assertIn(".min = 0.0, .max = 1.5", out)

    CASES = [
        ("type outside the set", 'type = "number"', "fact `type` is \"number\""),
        ("default of another type", 'type = "bool"\ndefault = "yes"', "default \"yes\" is not a value of type bool"),
        ("int default", 'type = "int"\ndefault = "1.5"', "not a value of type int"),
        ("time default", 'type = "time"\ndefault = "2m"', "not a value of type time"),
        ("colour default", 'type = "colour"\ndefault = "red"', "not a value of type colour"),
        ("enum default", 'type = "enum"\naccepted = ["a"]\ndefault = "b"', "not a value of type enum"),
        ("default without type", 'default = "1"', "needs the `type`"),
        ("enum without values", 'type = "enum"', "needs the accepted values"),
        ("values without enum", 'type = "int"\naccepted = ["1"]', "`accepted` goes with type enum"),
        ("section ref without section", 'type = "section_ref"', "`section` goes with type section_ref"),
        ("version", 'since = "1.15 beta"', "`since` \"1.15 beta\" is not a game version"),
        ("status", 'status = "deprecated"', "fact `status` is \"deprecated\""),
        ("replaced_by without old", 'replaced_by = "x"', "`replaced_by` goes with status = \"old\""),
        ("range order", 'type = "float"\nrange = [2, 1]', "two numbers in order"),
        ("range on a string", 'type = "string"\nrange = [0, 1]', "goes with a number type"),
        ("unknown fact", 'typ = "int"', "unknown fact `typ`"),
    ]

    def test_each_bad_fact_names_its_row(self):
        for what, facts, words in self.CASES:
            with self.subTest(what):
                code, err, out = run(with_facts("\n[row.facts]\n" + facts + "\n"))
                self.assertEqual(code, 1, err)
                self.assertEqual(out, "")
                self.assertIn('core.toml:11: row 2 (key "isBio")', err)
                self.assertIn(words, err)

    def test_a_pattern_must_be_a_regular_expression(self):
        code, err, _ = run({"core.toml": CORE.replace('value = "bool"', 'value = "bool"\npattern = "is[Bio"'),
                            "action.toml": ACTION})
        self.assertEqual(code, 1)
        self.assertIn('row 2 (key "isBio"): `pattern` is not a regular expression', err)

    def test_a_bad_also_read_key_names_itself(self):
        code, err, _ = run({"core.toml": CORE + ALSO_READ.replace('type = "unit_refs"', 'type = "units"'),
                            "action.toml": ACTION})
        self.assertEqual(code, 1)
        self.assertIn('also_read 1 (key "canBuild_#_name")', err)
        code, err, _ = run({"core.toml": CORE + ALSO_READ.replace("canBuild_#_name", "isBio"),
                            "action.toml": ACTION})
        self.assertEqual(code, 1)
        self.assertIn('"isBio" is a row of the node already', err)


    FAMILY = '\n[[also_read]]\nkey = "action_#_KEY"\ntitle = "行为（旧写法）"\nkeys_of = "action"\n'

    def test_a_family_names_another_node_and_ends_in_key(self):
        code, err, out = run({"core.toml": CORE + self.FAMILY, "action.toml": ACTION})
        self.assertEqual((code, err), (0, ""))
        self.assertIn('.key = "action_#_KEY", .title = "行为（旧写法）", .facts = {}, .keysOf = "action"}', out)
        for what, family, words in [
            ("no such node", self.FAMILY.replace('"action"\n', '"kore"\n'), '"kore", which is not another node'),
            ("its own node", self.FAMILY.replace('"action"\n', '"core"\n'), '"core", which is not another node'),
            ("no KEY", self.FAMILY.replace("action_#_KEY", "action_#_NAME"), "ends its key in KEY"),
        ]:
            with self.subTest(what):
                code, err, _ = run({"core.toml": CORE + family, "action.toml": ACTION})
                self.assertEqual(code, 1, err)
                self.assertIn("also_read 1", err)
                self.assertIn(words, err)


class StopsOnABadRow(unittest.TestCase):
    CASES = [
        # (what, files, the file, the place and the words the message must hold)
        ("unknown field", {"core.toml": CORE.replace('hint = ""', 'hint = ""\nhnit = "x"')},
         ["core.toml:11: row 2 (key \"isBio\")", "unknown field `hnit`"]),
        ("missing field", {"core.toml": CORE.replace('edit = "bool"\n', "")},
         ["core.toml:11: row 2 (key \"isBio\")", "missing field `edit`"]),
        ("wrong type", {"core.toml": CORE.replace('value = "bool"', "value = true")},
         ["row 2 (key \"isBio\")", "`value` must be a str"]),
        ("unknown value kind", {"core.toml": CORE.replace('value = "bool"', 'value = "boolean"')},
         ["row 2", "expected one of bool, type, hint, list"]),
        ("list without values", {"core.toml": CORE.replace('value = "bool"', 'value = "list"')},
         ["row 2", "`values` goes with value = \"list\""]),
        ("hint without text", {"core.toml": CORE.replace('value = "bool"', 'value = "hint"')},
         ["row 2", "`value_hint` goes with value = \"hint\""]),
        ("bad list item", {"core.toml": CORE.replace('value = "bool"', 'value = "list"\nvalues = [{ value = "1" }]')},
         ["row 2", "`values` item 1"]),
        ("key offered twice", {"core.toml": CORE.replace('key = "isBio"', 'key = "price"')},
         ["core.toml:11: row 2 (key \"price\")", "already stands in row 1"]),
        ("file and node differ", {"core.toml": CORE.replace('node = "core"', 'node = "kore"')},
         ["core.toml", "`node` must name the file's node, \"core\""]),
        ("TOML syntax", {"core.toml": CORE.replace('title = "价格"', 'title = "价格')},
         ["core.toml:6:12: Illegal character"]),
        ("value_from names no node", {"core.toml": CORE, "action.toml": ACTION.replace('"core"', '"kore"')},
         ["action.toml:4: row 1 (key \"price\")", "\"kore\", which is not another node"]),
        ("value_from names a node without a completion",
         {"core.toml": CORE, "action.toml": ACTION.replace('key = "price"', 'key = "isLocked"')},
         ["row 1 (key \"isLocked\")", "the core vocabulary has no completion of its own for \"isLocked\""]),
        ("shared key without a server",
         {"core.toml": CORE.replace("translates_shared = true\n", ""), "action.toml": ACTION},
         ["row 1 (key \"price\")", "listed by action, core", "(found 0)"]),
        ("shared key with two servers",
         {"core.toml": CORE, "action.toml": ACTION.replace('hint = ""', 'hint = ""\ntranslates_shared = true')},
         ["(key \"price\")", "(found 2)"]),
        ("server of a key no other node lists", {"core.toml": CORE},
         ["core.toml:4: row 1 (key \"price\")", "no other node lists"]),
    ]

    def test_each_fault_names_its_place(self):
        for what, files, words in self.CASES:
            with self.subTest(what):
                code, err, out = run(files)
                self.assertEqual(code, 1, err)
                self.assertEqual(out, "", "nothing is written")
                self.assertTrue(err.startswith("error: "), err)
                for w in words:
                    self.assertIn(w, err)


if __name__ == "__main__":
    unittest.main()
