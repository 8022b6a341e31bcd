"""The layout check (scripts/layout.py) on small made-up trees: the cycles and
name clashes it reports, with the include lines that make them, and the
includes it does not count. Run by CTest: python3 layout_test.py LAYOUT.py"""

import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else "scripts/layout.py")


def run(files):
    """Writes {path: text} under a fresh src/ and runs the check on it: (exit code, output)."""
    with tempfile.TemporaryDirectory() as root:
        src = pathlib.Path(root) / "src"
        for path, text in files.items():
            (src / path).parent.mkdir(parents=True, exist_ok=True)
            (src / path).write_text(text, encoding="utf-8")
        done = subprocess.run([sys.executable, str(CHECK), str(src)], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


class LayoutTest(unittest.TestCase):
    def test_layers_that_include_only_downwards_pass(self):
        code, out = run({
            "a/low.h": "#pragma once\n",
            "b/mid.h": '#include "a/low.h"\n',
            "c/top.cpp": '#include "b/mid.h"\n#include "a/low.h"\n#include <vector>\n',
            "c/top.h": '#include "top_detail.h"\n',
            "c/top_detail.h": "",
        })
        self.assertEqual(code, 0, out)

    def test_a_cycle_is_reported_with_the_include_of_each_step(self):
        code, out = run({
            "lsp/server/server.cpp": '#include "lsp/features/features.h"\n',
            "lsp/features/features.h": "",
            "lsp/features/diagnostics.cpp": '// the mods\n#include "lsp/server/workspace.h"\n',
            "lsp/server/workspace.h": "",
        })
        self.assertEqual(code, 1)
        self.assertIn("include cycle between folders: lsp/features -> lsp/server -> lsp/features", out)
        self.assertIn('lsp/features/diagnostics.cpp:2: #include "lsp/server/workspace.h"', out)
        self.assertIn('lsp/server/server.cpp:1: #include "lsp/features/features.h"', out)

    def test_a_long_cycle_and_a_parent_folder_count(self):
        code, out = run({
            "x/a.h": '#include "x/y/b.h"\n',
            "x/y/b.h": '#include "z/c.h"\n',
            "z/c.h": '  #  include "x/a.h"\n',
        })
        self.assertEqual(code, 1)
        self.assertIn("x -> x/y -> z -> x", out)

    def test_an_include_beside_the_file_is_read_from_its_folder(self):
        # "sub/b.h" from p/a.cpp is p/sub/b.h: there is no src/sub/.
        code, out = run({
            "p/a.cpp": '#include "sub/b.h"\n',
            "p/a.h": "",
            "p/sub/b.h": '#include "p/a.h"\n',
        })
        self.assertEqual(code, 1)
        self.assertIn("include cycle between folders: p -> p/sub -> p", out)

    def test_includes_of_no_file_in_the_tree_and_comments_are_no_edges(self):
        code, out = run({
            "m/a.cpp": '#include "generated_table.inc"\n// #include "n/b.h"\n',
            "n/b.h": '#include "m/a.h"\n',
            "m/a.h": "",
        })
        self.assertEqual(code, 0, out)

    def test_two_sources_with_one_name_are_reported_and_other_files_are_not(self):
        code, out = run({
            "model/navigation.cpp": "",
            "lsp/features/navigation.cpp": "",
            "lsp/features/navigation.h": "",
            "model/README.md": "",
            "lsp/README.md": "",
            "serve/page/node_modules/x/navigation.cpp": "",
        })
        self.assertEqual(code, 1)
        self.assertEqual(out.strip(), "file name used more than once: navigation.cpp: "
                         "lsp/features/navigation.cpp, model/navigation.cpp")


if __name__ == "__main__":
    unittest.main()
