"""Keeps the code map of docs/architecture.md true to the tree.

Every file under src/ must be named in the part of the map whose heading names
its top folder (`src/host/` for src/host/script/patterns.cpp), and every .h or
.cpp the map names must exist, so that a file added, moved or renamed without
its line in the map fails here. Run by CTest: python3 architecture_map_test.py ROOT

A file is named by a `backticked` text that is, or ends in "/" and, one of:
its path from its part's folder (`script/patterns.cpp`), its path from src/ or
the repository, or its own name (`patterns.cpp`) when no other file of that
folder has the name. A header and its .cpp name each other (`mod.h`,
mod.cpp), and a text with * names what it matches, a * within one folder
(`vocabulary/*.toml`). Dot files (.gitignore) need no line. A .h or .cpp that
is not the project's (Lua's lualib.h) is written without backticks."""

import os
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
MAP = ROOT / "docs" / "architecture.md"
HEADING = re.compile(r"^#{2,4} .*?`src/([^`/]+)/`", re.MULTILINE)
ANY_HEADING = re.compile(r"^#{1,4} ", re.MULTILINE)
# A code span may run over a line end, as Markdown's do.
TICKED = re.compile(r"`([^`]+)`")


def ticked(text: str) -> list[str]:
    return [" ".join(t.split()) for t in TICKED.findall(text)]


def files_under(folder: pathlib.Path) -> list[str]:
    """The files of a folder, as paths from it; dot files and folders left out."""
    out = []
    for dirpath, dirnames, filenames in os.walk(folder):
        dirnames[:] = [d for d in dirnames if not d.startswith(".") and d != "node_modules"]
        for name in filenames:
            if not name.startswith("."):
                out.append((pathlib.Path(dirpath) / name).relative_to(folder).as_posix())
    return sorted(out)


def parts(text: str) -> dict[str, str]:
    """Each top folder of src/ with the text of the part its heading opens."""
    starts = [m.start() for m in ANY_HEADING.finditer(text)] + [len(text)]
    out = {}
    for m in HEADING.finditer(text):
        end = next(s for s in starts if s > m.start())
        out[m.group(1)] = out.get(m.group(1), "") + text[m.start() : end]
    return out


def glob_regex(pattern: str) -> re.Pattern:
    return re.compile("".join("[^/]*" if c == "*" else re.escape(c) for c in pattern))


def module(path: str) -> str:
    """A header and its .cpp are one module: the path without the extension."""
    return re.sub(r"\.(h|cpp)$", "", path)


def names(path: str) -> list[str]:
    """The path and, for a header or a .cpp, its other half: the texts that may name it."""
    if module(path) == path:
        return [path]
    return [module(path) + ".h", module(path) + ".cpp"]


def is_named(path: str, folder: str, spans: list[str], unique: set[str]) -> bool:
    for form in names(path):
        base = form.rsplit("/", 1)[-1]
        whole = [form, f"{folder}/{form}", f"src/{folder}/{form}"]
        for t in spans:
            if any(t == w or t.endswith("/" + w) for w in whole):
                return True
            if base in unique and (t == base or t.endswith("/" + base)) and "*" not in t:
                return True
            if "*" in t and any(glob_regex(t).fullmatch(w) for w in whole):
                return True
    return False


def unnamed(text: str, src: pathlib.Path) -> list[str]:
    problems = []
    found = parts(text)
    for top in sorted(p.name for p in src.iterdir() if p.is_dir()):
        if top not in found:
            problems.append(f"src/{top}/ has no part of its own in the code map (a heading naming `src/{top}/`)")
            continue
        files = files_under(src / top)
        owners: dict[str, set[str]] = {}
        for f in files:
            for form in names(f):
                owners.setdefault(form.rsplit("/", 1)[-1], set()).add(module(f))
        unique = {base for base, modules in owners.items() if len(modules) == 1}
        spans = ticked(found[top])
        for f in files:
            if not is_named(f, top, spans, unique):
                problems.append(f"src/{top}/{f} is not named in the part of `src/{top}/`")
    for f in files_under(src):
        if "/" not in f and f"`src/{f}`" not in text:
            problems.append(f"src/{f} is not named in the code map")
    return problems


def missing(text: str) -> list[str]:
    """The .h and .cpp files the map names that are nowhere in the tree."""
    everything = [f"{top}/{f}" for top in ("src", "tests", "bench") for f in files_under(ROOT / top)]
    bases = {f.rsplit("/", 1)[-1] for f in everything}
    problems = []
    for t in sorted(set(ticked(text))):
        if not re.fullmatch(r"[\w./-]+\.(h|cpp)", t):
            continue
        # A name alone may be any file's; a path must be the end of one.
        known = any(p == t or p.endswith("/" + t) for p in everything) if "/" in t else t in bases
        if not known:
            problems.append(f"`{t}` is named in the code map but no such file exists")
    return problems


def main() -> int:
    text = MAP.read_text(encoding="utf-8")
    problems = unnamed(text, ROOT / "src") + missing(text)
    for p in problems:
        print(f"docs/architecture.md: {p}", file=sys.stderr)
    if problems:
        print("Name each file in docs/architecture.md's code map with a line on what it holds.", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
