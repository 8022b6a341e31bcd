#!/usr/bin/env python3
"""Compiles the game's own data (logic functions and names, TOML files beside
this script) into the C++ tables declared in src/package/game_data.h.

    gen.py --out FILE.inc logic_functions.toml names.toml

The build runs it whenever one of the files or this script changes. A bad entry
stops it with the file, the entry and what is wrong, and a non-zero exit;
nothing is written then. README.md beside this script describes the fields.
"""

from __future__ import annotations

import argparse
import pathlib
import sys
import tomllib

sys.dont_write_bytecode = True  # no cache beside the sources
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "vocabulary"))
from gen import cpp_string, cpp_strings, write_beside_then_rename  # noqa: E402  (shared with the vocabulary generator)

KINDS = {"unit": "Unit", "free": "Free", "game": "Game"}
ARGUMENT_TYPES = {"any": "Any", "number": "Number", "bool": "Bool", "text": "Text", "unit": "Unit",
                  "resource": "Resource"}
ARGUMENT_FIELDS = {"name": str, "type": str, "optional": bool, "values": list, "zh": str, "en": str}
FUNCTION_FIELDS = {"name": str, "kind": str, "returns": str, "aliases": list, "arguments": list,
                   "resource_arguments": bool, "zh": str, "en": str}
NAME_LISTS = ("units", "build_entries", "sounds", "resources")


class BadEntry(Exception):
    """A data file that cannot be compiled; the message says where and why."""


def check_fields(where: str, item: dict, fields: dict, required: tuple) -> None:
    for name, value in item.items():
        if name not in fields:
            raise BadEntry(f"{where}: unknown field `{name}`")
        if not isinstance(value, fields[name]):
            raise BadEntry(f"{where}: `{name}` must be a {fields[name].__name__}")
    for name in required:
        if not item.get(name):
            raise BadEntry(f"{where}: missing field `{name}`")


def check_argument(where: str, argument: dict) -> dict:
    check_fields(where, argument, ARGUMENT_FIELDS, ("name", "type", "zh", "en"))
    if argument["type"] not in ARGUMENT_TYPES:
        raise BadEntry(f"{where}: type \"{argument['type']}\"; expected one of {', '.join(ARGUMENT_TYPES)}")
    if "values" in argument and (argument["type"] != "text" or not all(isinstance(v, str) and v
                                                                      for v in argument["values"])):
        raise BadEntry(f"{where}: `values` lists the texts a text argument takes")
    return argument


def arguments_of(where: str, function: dict, shared: dict, groups: dict) -> list[dict]:
    """The function's arguments in order: shared names and groups expanded, own ones as written."""
    out = []
    for item in function.get("arguments", []):
        if isinstance(item, str):
            if item in groups:
                out.extend(shared[name] for name in groups[item])
            elif item in shared:
                out.append(shared[item])
            else:
                raise BadEntry(f"{where}: \"{item}\" is neither a shared argument nor a group")
        elif isinstance(item, dict):
            out.append(check_argument(f"{where}: argument {len(out) + 1}", item))
        else:
            raise BadEntry(f"{where}: an argument is a shared name, a group or a table")
    names = [a["name"] for a in out]
    for name in names:
        if names.count(name) > 1:
            raise BadEntry(f"{where}: the argument \"{name}\" stands twice")
    if function.get("kind") == "free":
        required = [not a.get("optional", False) for a in out]
        if any(later and not earlier for earlier, later in zip(required, required[1:])):
            raise BadEntry(f"{where}: a free function's optional arguments come last")
    return out


def load_functions(path: pathlib.Path) -> tuple[list[tuple[dict, list[dict]]], dict]:
    data = tomllib.loads(path.read_text(encoding="utf-8"))
    for name in data:
        if name not in ("shared", "groups", "resource_argument", "function"):
            raise BadEntry(f"{path}: unknown top-level field `{name}`")
    shared = {}
    for name, argument in data.get("shared", {}).items():
        shared[name] = check_argument(f"{path}: shared.{name}", {"name": name, **argument})
    groups = data.get("groups", {})
    for name, members in groups.items():
        if name in shared:
            raise BadEntry(f"{path}: the group \"{name}\" is also a shared argument")
        for member in members:
            if member not in shared:
                raise BadEntry(f"{path}: the group \"{name}\" names \"{member}\", which is no shared argument")
    functions, seen = [], {}
    for number, function in enumerate(data.get("function", []), 1):
        where = f"{path}: function {number} (\"{function.get('name', '?')}\")"
        check_fields(where, function, FUNCTION_FIELDS, ("name", "kind", "zh", "en"))
        if function["kind"] not in KINDS:
            raise BadEntry(f"{where}: kind \"{function['kind']}\"; expected one of {', '.join(KINDS)}")
        if function.get("returns", "unit") != "unit":
            raise BadEntry(f"{where}: `returns` is \"unit\" or left out")
        if function.get("resource_arguments") and function.get("arguments"):
            raise BadEntry(f"{where}: a function whose arguments are resource names lists no arguments")
        for name in [function["name"], *function.get("aliases", [])]:
            if not isinstance(name, str) or not name:
                raise BadEntry(f"{where}: aliases are names")
            if name.lower() in seen:
                raise BadEntry(f"{where}: \"{name}\" is also function {seen[name.lower()]} (names differ in more than case)")
            seen[name.lower()] = number
        functions.append((function, arguments_of(where, function, shared, groups)))
    if "resource_argument" not in data:
        raise BadEntry(f"{path}: missing table `resource_argument`")
    return functions, check_argument(f"{path}: resource_argument", data["resource_argument"])


def load_names(path: pathlib.Path) -> dict[str, list[str]]:
    data = tomllib.loads(path.read_text(encoding="utf-8"))
    for name, values in data.items():
        if name not in NAME_LISTS:
            raise BadEntry(f"{path}: unknown list `{name}`")
        if not isinstance(values, list) or not all(isinstance(v, str) and v for v in values):
            raise BadEntry(f"{path}: `{name}` must be an array of names")
        lowered = [v.lower() for v in values]
        for value in values:
            if lowered.count(value.lower()) > 1:
                raise BadEntry(f"{path}: `{name}` lists \"{value}\" twice")
    for name in NAME_LISTS:
        if not data.get(name):
            raise BadEntry(f"{path}: missing list `{name}`")
    return data


def argument_fields(a: dict, free: bool) -> list[str]:
    optional = a.get("optional", not free)
    return [f".name = {cpp_string(a['name'])}", f".type = ArgumentType::{ARGUMENT_TYPES[a['type']]}",
            f".optional = {'true' if optional else 'false'}", f".zh = {cpp_string(a['zh'])}",
            f".en = {cpp_string(a['en'])}"]


def emit(functions: list[tuple[dict, list[dict]]], resource_argument: dict, names: dict[str, list[str]]) -> str:
    out = ["namespace game_data {",
           f"constexpr LogicArgument kResourceArgument = {{{', '.join(argument_fields(resource_argument, False))}}};"]
    rows = []
    for i, (function, arguments) in enumerate(functions):
        free = function["kind"] == "free"
        if arguments:
            items = []
            for j, a in enumerate(arguments):
                parts = argument_fields(a, free)
                if a.get("values"):
                    out.append(f"constexpr std::string_view kValues{i}_{j}[] = {cpp_strings(a['values'])};")
                    parts.append(f".values = kValues{i}_{j}")
                items.append("{" + ", ".join(parts) + "}")
            out.append(f"constexpr LogicArgument kArguments{i}[] = {{{', '.join(items)}}};")
        if function.get("aliases"):
            out.append(f"constexpr std::string_view kAliases{i}[] = {cpp_strings(function['aliases'])};")
        parts = [f".name = {cpp_string(function['name'])}", f".kind = LogicKind::{KINDS[function['kind']]}"]
        if function.get("returns") == "unit":
            parts.append(".returnsUnit = true")
        if function.get("resource_arguments"):
            parts.append(".resourceArguments = true")
        if arguments:
            parts.append(f".arguments = kArguments{i}")
        if function.get("aliases"):
            parts.append(f".aliases = kAliases{i}")
        parts += [f".zh = {cpp_string(function['zh'])}", f".en = {cpp_string(function['en'])}"]
        rows.append("    {" + ", ".join(parts) + "},")
    out.append("constexpr LogicFunction kFunctions[] = {")
    out.extend(rows)
    out.append("};")
    for name in NAME_LISTS:
        camel = "".join(part.capitalize() for part in name.split("_"))
        out.append(f"constexpr std::string_view k{camel}[] = {cpp_strings(names[name])};")
    out.append("}  // namespace game_data")
    return "\n".join(out)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", required=True, type=pathlib.Path, help="the C++ include to write")
    parser.add_argument("functions", type=pathlib.Path, help="logic_functions.toml")
    parser.add_argument("names", type=pathlib.Path, help="names.toml")
    args = parser.parse_args()
    try:
        functions, resource_argument = load_functions(args.functions)
        body = emit(functions, resource_argument, load_names(args.names))
    except (BadEntry, tomllib.TOMLDecodeError) as error:
        print(f"error: {error}", file=sys.stderr)
        return 1
    except OSError as error:
        print(f"error: {error.filename}: {error.strerror}", file=sys.stderr)
        return 1
    text = ("// Generated by src/package/game/gen.py from the game's data files; do not edit.\n"
            "// Included by src/package/game_data.cpp inside namespace unitpack::package.\n\n" + body + "\n")
    write_beside_then_rename(args.out, text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
