"""The game data generator on small made-up files: what it writes, and where and
why it stops. Run by CTest: python3 game_data_gen_test.py GEN.py"""

import pathlib
import subprocess
import sys
import tempfile
import textwrap
import unittest

GENERATOR = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else "src/package/game/gen.py")

FUNCTIONS = """\
[shared.greaterThan]
type = "number"
zh = "大于"
en = "greater than"

[resource_argument]
name = "资源"
type = "number"
zh = "资源"
en = "resources"

[groups]
amount = ["greaterThan"]

[[function]]
name = "hp"
kind = "unit"
arguments = ["amount", { name = "full", type = "bool", zh = "满", en = "full" }]
zh = "生命值"
en = "hit points"

[[function]]
name = "isFlying"
kind = "unit"
aliases = ["flying"]
zh = "飞行"
en = "flying"

[[function]]
name = "createMarker"
kind = "free"
returns = "unit"
arguments = [
  { name = "x", type = "number", zh = "x", en = "x" },
  { name = "dir", type = "number", optional = true, zh = "朝向", en = "direction" },
]
zh = "标记点"
en = "a marker"
"""

NAMES = """\
units = ["tank", "builder"]
build_entries = ["setrally"]
sounds = ["click"]
resources = ["credits"]
"""


def run(functions: str, names: str = NAMES) -> tuple[int, str, str]:
    with tempfile.TemporaryDirectory() as folder:
        f = pathlib.Path(folder, "logic_functions.toml")
        f.write_text(textwrap.dedent(functions), encoding="utf-8")
        n = pathlib.Path(folder, "names.toml")
        n.write_text(textwrap.dedent(names), encoding="utf-8")
        out = pathlib.Path(folder, "out", "game_tables.inc")
        done = subprocess.run([sys.executable, str(GENERATOR), "--out", str(out), str(f), str(n)],
                              capture_output=True, text=True)
        return done.returncode, done.stderr, out.read_text(encoding="utf-8") if out.exists() else ""


class Generates(unittest.TestCase):
    def test_tables_hold_the_functions_their_arguments_and_the_names(self):
        code, err, written = run(FUNCTIONS)
        self.assertEqual(code, 0, err)
        # A group and a shared argument expand in place; unit arguments are optional, free ones required.
        self.assertIn('{.name = "greaterThan", .type = ArgumentType::Number, .optional = true', written)
        self.assertIn('{.name = "x", .type = ArgumentType::Number, .optional = false', written)
        self.assertIn('{.name = "dir", .type = ArgumentType::Number, .optional = true', written)
        self.assertIn('.name = "createMarker", .kind = LogicKind::Free, .returnsUnit = true', written)
        self.assertIn('kAliases1[] = {"flying"}', written)
        self.assertIn('kUnits[] = {"tank", "builder"}', written)


class Stops(unittest.TestCase):
    def assertStops(self, functions: str, message: str, names: str = NAMES):
        code, err, written = run(functions, names)
        self.assertEqual(code, 1)
        self.assertIn(message, err)
        self.assertEqual(written, "", "nothing is written when it stops")

    def test_on_a_name_that_differs_only_in_case(self):
        self.assertStops(FUNCTIONS + '[[function]]\nname = "Hp"\nkind = "unit"\nzh = "x"\nen = "x"\n',
                         'function 4 ("Hp"): "Hp" is also function 1')

    def test_on_an_alias_that_is_another_name(self):
        self.assertStops(FUNCTIONS.replace('aliases = ["flying"]', 'aliases = ["hp"]'), '"hp" is also function 1')

    def test_on_an_argument_that_is_neither_shared_nor_a_group(self):
        self.assertStops(FUNCTIONS.replace('arguments = ["amount",', 'arguments = ["amont",'),
                         '"amont" is neither a shared argument nor a group')

    def test_on_a_required_argument_after_an_optional_one(self):
        swapped = FUNCTIONS.replace('{ name = "x", type = "number"', '{ name = "x", type = "number", optional = true')
        self.assertStops(swapped.replace(', optional = true, zh = "朝向"', ', zh = "朝向"'), "optional arguments come last")

    def test_on_unknown_fields_kinds_and_types(self):
        self.assertStops(FUNCTIONS.replace('kind = "free"', 'kind = "freee"'), 'kind "freee"')
        self.assertStops(FUNCTIONS.replace('type = "bool"', 'type = "boolean"'), 'type "boolean"')
        self.assertStops(FUNCTIONS.replace('zh = "生命值"', 'zh = "生命值"\nhint = "x"'), "unknown field `hint`")
        self.assertStops(FUNCTIONS.replace('type = "bool", zh', 'type = "bool", values = ["a"], zh'),
                         "`values` lists the texts a text argument takes")

    def test_on_a_name_list_missing_or_repeated(self):
        self.assertStops(FUNCTIONS, "missing list `resources`", NAMES.replace('resources = ["credits"]\n', ""))
        self.assertStops(FUNCTIONS, '`units` lists "tank" twice', NAMES.replace('"builder"', '"Tank"'))


if __name__ == "__main__":
    unittest.main()
