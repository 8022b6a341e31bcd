#!/usr/bin/env python3
"""Holds the source tree to its layout: no include cycle between folders, and
no two C++ sources with the same file name (a debugger, a profile or a build
log names a file by its name alone).

    python3 scripts/layout.py [SRC]      (SRC: the src/ folder, by default ./src)

Each `#include "…"` line is read as the compiler reads it: beside the file
first, then from SRC. An include that names no file there (a generated table)
is no edge. Exits 1 after printing every cycle and every clash, 0 when there
is none."""

import collections
import pathlib
import re
import sys

SOURCE_SUFFIXES = {".cpp", ".cc", ".c", ".h", ".hpp", ".inc"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def sources(src):
    return sorted(p for p in src.rglob("*") if p.suffix in SOURCE_SUFFIXES and p.is_file()
                  and "node_modules" not in p.parts)


def folder_of(path, src):
    return path.parent.relative_to(src).as_posix() or "."


def resolve(include, including, src):
    for base in (including.parent, src):
        target = (base / include).resolve()
        if target.is_file() and src in target.parents:
            return target
    return None


def folder_edges(src):
    """folder -> folder -> the first include line (file:line: "target") that makes the edge."""
    edges = collections.defaultdict(dict)
    for path in sources(src):
        lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            target = match and resolve(match.group(1), path, src)
            if not target:
                continue
            here, there = folder_of(path, src), folder_of(target, src)
            if here != there and there not in edges[here]:
                where = f"{path.relative_to(src).as_posix()}:{number}"
                edges[here][there] = f'{where}: #include "{match.group(1)}"'
    return edges


def strongly_connected(edges):
    """The folder groups that reach each other (Tarjan), each of two folders or more."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for next_node in sorted(edges.get(node, {})):
            if next_node not in index:
                visit(next_node)
                low[node] = min(low[node], low[next_node])
            elif next_node in on_stack:
                low[node] = min(low[node], index[next_node])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return groups


def cycle_in(group, edges):
    """One cycle through the group's first folder, as the list of folders on it."""
    start, members = group[0], set(group)
    paths, queue = {start: [start]}, collections.deque([start])
    while queue:
        node = queue.popleft()
        for next_node in sorted(edges.get(node, {})):
            if next_node == start:
                return paths[node] + [start]
            if next_node in members and next_node not in paths:
                paths[next_node] = paths[node] + [next_node]
                queue.append(next_node)
    return group  # not reached: a strongly connected group always closes


def cycle_report(src):
    edges = folder_edges(src)
    report = []
    for group in strongly_connected(edges):
        cycle = cycle_in(group, edges)
        report.append("include cycle between folders: " + " -> ".join(cycle))
        report += [f"  {edges[a][b]}" for a, b in zip(cycle, cycle[1:])]
    return report


def clash_report(src):
    by_name = collections.defaultdict(list)
    for path in sources(src):
        by_name[path.name].append(path.relative_to(src).as_posix())
    return [f"file name used more than once: {name}: {', '.join(paths)}"
            for name, paths in sorted(by_name.items()) if len(paths) > 1]


def main(argv):
    src = pathlib.Path(argv[1] if len(argv) > 1 else "src").resolve()
    if not src.is_dir():
        print(f"layout: {src}: no such folder", file=sys.stderr)
        return 2
    report = cycle_report(src) + clash_report(src)
    for line in report:
        print(line)
    if report:
        return 1
    print(f"layout: {src}: no include cycle between folders, every file name once")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
