#!/usr/bin/env python3
"""Compiles the node vocabularies (one TOML file a node, beside this script) into
the C++ tables declared in src/package/vocabulary.h.

    gen.py --out FILE.inc NODE.toml...

The build runs it whenever a vocabulary file or this script changes. A bad row
stops it with the file, the line of the row, the row's number and its key, and
a non-zero exit; nothing is written then.

What a file holds (README.md beside this script describes every field):
    node = "core"
    headers = [{ english = "core", chinese = "核心" }]
    [[row]]            one a key, in details order
    key = "isBio"
    title = "生物单位"
    edit = "bool"
    value = "bool"     bool | type (the default) | hint | list
    hint = "…"

Checks across the files: a node appears once; within a node a key is offered
once and a details record is made once; `value_from` names another node whose
row of the same key registers a completion of its own; every key offered by
several nodes has exactly one row marked `translates_shared`, and no other key
has one.
"""

from __future__ import annotations

import argparse
import pathlib
import re
import sys
import tomllib
from dataclasses import dataclass, field

VALUE_KINDS = {"bool": "Bool", "type": "TypeHint", "hint": "Hint", "list": "List"}

# Fields of a row, with the TOML type each must have.
ROW_FIELDS = {
    "key": str,
    "title": str,
    "edit": str,
    "value": str,
    "value_hint": str,
    "values": list,
    "value_from": str,
    "hint": str,
    "record": str,
    "regex": bool,
    "english": str,
    "offered": bool,
    "translation": str,
    "translated": bool,
    "translates_shared": bool,
    "extra": list,
    "facts": dict,
    "pattern": str,
}
REQUIRED_ROW_FIELDS = ("key", "title", "edit", "hint")
TOP_FIELDS = {"node": str, "headers": list, "row": list, "also_read": list}

# An also-read key: one the game reads in the node's sections that no row offers.
# With `keys_of`, a family: the key ends in KEY, which stands for any key of that node.
ALSO_READ_FIELDS = {"key": str, "title": str, "pattern": str, "keys_of": str, "facts": dict}

# The value types, as vocabulary.h's ValueType spells them in C++.
VALUE_TYPES = {
    "bool": "Bool", "int": "Int", "ints": "Ints", "float": "Float", "time": "Time", "string": "String", "text": "Text", "strings": "Strings",
    "colour": "Colour", "enum": "Enum", "enum_list": "EnumList", "unit_ref": "UnitRef", "unit_refs": "UnitRefs",
    "section_ref": "SectionRef", "section_refs": "SectionRefs", "file": "File", "sound": "Sound", "logic": "Logic",
    "logic_number": "LogicNumber", "logic_unit": "LogicUnit", "price": "Price", "point": "Point", "tags": "Tags", "key_values": "KeyValues", "resource_ref": "ResourceRef",
    "any": "Any",
}
STATUSES = {"read": "Read", "old": "Old", "unused": "Unused"}
FACT_FIELDS = {
    "type": str, "section": str, "default": str, "default_from": str, "unit": str, "accepted": list,
    "range": list, "since": str, "status": str, "replaced_by": str, "related": list, "note": str,
}
VERSION = re.compile(r"[0-9]{1,4}\.[0-9]{1,4}(\.[0-9]{1,4})?(p[0-9]{1,4})?")
NUMBER = re.compile(r"[-+]?([0-9]+(\.[0-9]*)?|\.[0-9]+)")


class BadRow(Exception):
    """A vocabulary file that cannot be compiled; the message says where and why."""


@dataclass
class Row:
    fields: dict
    line: int  # of its [[row]] header, 1-based
    number: int  # 1-based, in file order

    def __getitem__(self, name):
        return self.fields[name]

    def get(self, name, default=None):
        return self.fields.get(name, default)

    @property
    def details_key(self) -> str:
        return self.fields.get("record") or self.fields["key"]

    @property
    def offered(self) -> bool:
        return self.fields.get("offered", True)


@dataclass
class Vocabulary:
    path: pathlib.Path
    node: str
    headers: list
    rows: list = field(default_factory=list)
    also_read: list = field(default_factory=list)

    def where(self, row: Row) -> str:
        return f'{self.path}:{row.line}: row {row.number} (key "{row.fields.get("key", "?")}")'


def table_lines(text: str, name: str) -> list[int]:
    """The line of every [[name]] header, in order."""
    header = re.compile(r"\s*\[\[\s*" + name + r"\s*\]\]")
    return [i for i, line in enumerate(text.splitlines(), 1) if header.match(line)]


def check_pairs(where: str, name: str, value, first: str, second: str) -> None:
    if not isinstance(value, list) or not value:
        raise BadRow(f"{where}: `{name}` must be a non-empty array of {{ {first} = …, {second} = … }}")
    for i, item in enumerate(value, 1):
        if not isinstance(item, dict) or set(item) != {first, second} or not all(
            isinstance(item[k], str) for k in (first, second)
        ):
            raise BadRow(f"{where}: `{name}` item {i} must be {{ {first} = \"…\", {second} = \"…\" }}")


def is_of_type(value: str, kind: str, accepted: list) -> bool:
    """Whether a default, written as in a unit file, is a value of the type."""
    if kind == "bool":
        return value in ("true", "false")
    if kind == "int":
        return re.fullmatch(r"[-+]?[0-9]+", value) is not None
    if kind == "float":
        return NUMBER.fullmatch(value) is not None
    if kind == "ints":
        return all(re.fullmatch(r"\s*[-+]?[0-9]+\s*", part) for part in value.split(","))
    if kind == "time":
        return re.fullmatch(NUMBER.pattern + "s?", value) is not None
    if kind == "colour":
        return re.fullmatch(r"#([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})", value) is not None
    if kind == "enum":
        return value in accepted
    if kind == "enum_list":
        return all(part.strip() in accepted for part in value.split(","))
    if kind == "point":
        return re.fullmatch(NUMBER.pattern + r"\s*,\s*" + NUMBER.pattern, value) is not None
    return True


def check_facts(where: str, facts: dict) -> None:
    for name, value in facts.items():
        if name not in FACT_FIELDS:
            raise BadRow(f"{where}: unknown fact `{name}`")
        if not isinstance(value, FACT_FIELDS[name]):
            raise BadRow(f"{where}: fact `{name}` must be a {FACT_FIELDS[name].__name__}")
    kind = facts.get("type")
    if kind is not None and kind not in VALUE_TYPES:
        raise BadRow(f"{where}: fact `type` is \"{kind}\"; expected one of {', '.join(VALUE_TYPES)}")
    for name in ("accepted", "related"):
        if name in facts and not all(isinstance(v, str) and v for v in facts[name]):
            raise BadRow(f"{where}: fact `{name}` must be an array of non-empty strings")
    accepted = facts.get("accepted", [])
    if accepted and kind not in ("enum", "enum_list"):
        raise BadRow(f"{where}: fact `accepted` goes with type enum or enum_list")
    if kind in ("enum", "enum_list") and not accepted:
        raise BadRow(f"{where}: type {kind} needs the accepted values")
    if ("section" in facts) != (kind in ("section_ref", "section_refs")):
        raise BadRow(f"{where}: fact `section` goes with type section_ref or section_refs, and they need it")
    if "default" in facts:
        if "default_from" in facts:
            raise BadRow(f"{where}: a key has `default` or `default_from`, not both")
        if kind is None:
            raise BadRow(f"{where}: fact `default` needs the `type` it is a value of")
        if not is_of_type(facts["default"], kind, accepted):
            raise BadRow(f"{where}: default \"{facts['default']}\" is not a value of type {kind}")
    if "range" in facts:
        low_high = facts["range"]
        if (
            len(low_high) != 2
            or not all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in low_high)
            or low_high[0] > low_high[1]
        ):
            raise BadRow(f"{where}: fact `range` must be [low, high], two numbers in order")
        if kind not in ("int", "float", "time", "logic_number"):
            raise BadRow(f"{where}: fact `range` goes with a number type")
    if "since" in facts and not VERSION.fullmatch(facts["since"]):
        raise BadRow(f"{where}: fact `since` \"{facts['since']}\" is not a game version such as 1.13.3 or 1.15p9")
    status = facts.get("status", "read")
    if status not in STATUSES:
        raise BadRow(f"{where}: fact `status` is \"{status}\"; expected one of {', '.join(STATUSES)}")
    if "replaced_by" in facts and status != "old":
        raise BadRow(f"{where}: fact `replaced_by` goes with status = \"old\"")


def check_pattern(where: str, pattern: str) -> None:
    try:
        re.compile(pattern)
    except re.error as error:
        raise BadRow(f"{where}: `pattern` is not a regular expression: {error}") from None


def check_row(vocabulary: Vocabulary, row: Row) -> None:
    where = vocabulary.where(row)
    for name, value in row.fields.items():
        if name not in ROW_FIELDS:
            raise BadRow(f"{where}: unknown field `{name}`")
        if not isinstance(value, ROW_FIELDS[name]):
            raise BadRow(f"{where}: `{name}` must be a {ROW_FIELDS[name].__name__}")
    for name in REQUIRED_ROW_FIELDS:
        if name not in row.fields:
            raise BadRow(f"{where}: missing field `{name}`")
    for name in ("key", "title"):
        if not row[name]:
            raise BadRow(f"{where}: `{name}` is empty")
    kind = row.get("value", "type")
    if kind not in VALUE_KINDS:
        raise BadRow(f"{where}: `value` is \"{kind}\"; expected one of {', '.join(VALUE_KINDS)}")
    if "value_from" in row.fields and "value" in row.fields:
        raise BadRow(f"{where}: a row has `value` or `value_from`, not both")
    if ("value_hint" in row.fields) != (kind == "hint" and "value_from" not in row.fields):
        raise BadRow(f"{where}: `value_hint` goes with value = \"hint\" and only with it")
    if ("values" in row.fields) != (kind == "list" and "value_from" not in row.fields):
        raise BadRow(f"{where}: `values` goes with value = \"list\" and only with it")
    if "values" in row.fields:
        check_pairs(where, "values", row["values"], "value", "title")
    if "extra" in row.fields:
        check_pairs(where, "extra", row["extra"], "label", "value")
    if "facts" in row.fields:
        check_facts(where, row["facts"])
    if "pattern" in row.fields:
        check_pattern(where, row["pattern"])
    if not row.offered:
        for name in ("translation", "translated", "translates_shared"):
            if name in row.fields:
                raise BadRow(f"{where}: `{name}` concerns offered keys; this row has offered = false")


def load(path: pathlib.Path) -> Vocabulary:
    text = path.read_text(encoding="utf-8")
    try:
        data = tomllib.loads(text)
    except tomllib.TOMLDecodeError as error:
        # tomllib ends its message with "(at line L, column C)": put the place first.
        place = re.search(r"\(at line (\d+), column (\d+)\)$", str(error))
        if place:
            message = str(error)[: place.start()].rstrip()
            raise BadRow(f"{path}:{place.group(1)}:{place.group(2)}: {message}") from None
        raise BadRow(f"{path}: {error}") from None
    for name, value in data.items():
        if name not in TOP_FIELDS:
            raise BadRow(f"{path}: unknown top-level field `{name}`")
        if not isinstance(value, TOP_FIELDS[name]):
            raise BadRow(f"{path}: `{name}` must be a {TOP_FIELDS[name].__name__}")
    if data.get("node") != path.stem:
        raise BadRow(f'{path}: `node` must name the file\'s node, "{path.stem}"')
    check_pairs(str(path), "headers", data.get("headers"), "english", "chinese")
    vocabulary = Vocabulary(path, data["node"], data["headers"])
    for table, check, into in (("row", check_row, vocabulary.rows), ("also_read", check_also_read, vocabulary.also_read)):
        lines = table_lines(text, table)
        items = data.get(table, [])
        if len(lines) != len(items):
            raise BadRow(f"{path}: write every {table} as a [[{table}]] table of its own")
        for number, (fields, line) in enumerate(zip(items, lines), 1):
            if not isinstance(fields, dict):
                raise BadRow(f"{path}:{line}: [[{table}]] {number} is not a table")
            item = Row(fields, line, number)
            check(vocabulary, item)
            into.append(item)
    return vocabulary


def check_also_read(vocabulary: Vocabulary, key: Row) -> None:
    where = vocabulary.where(key).replace(": row ", ": also_read ", 1)
    for name, value in key.fields.items():
        if name not in ALSO_READ_FIELDS:
            raise BadRow(f"{where}: unknown field `{name}`")
        if not isinstance(value, ALSO_READ_FIELDS[name]):
            raise BadRow(f"{where}: `{name}` must be a {ALSO_READ_FIELDS[name].__name__}")
    for name in ("key", "title"):
        if not key.get(name):
            raise BadRow(f"{where}: missing field `{name}`")
    if "pattern" in key.fields:
        check_pattern(where, key["pattern"])
    if "keys_of" in key.fields:
        if not key["key"].endswith("KEY") or "pattern" in key.fields:
            raise BadRow(f"{where}: a family (`keys_of`) ends its key in KEY and has no `pattern`")
    check_facts(where, key.get("facts", {}))


def check_unique(vocabulary: Vocabulary) -> None:
    offered, records = {}, {}
    for row in vocabulary.rows:
        for seen, name, used in ((offered, row["key"], row.offered), (records, row.details_key, True)):
            if not used:
                continue
            if name in seen:
                raise BadRow(f"{vocabulary.where(row)}: \"{name}\" already stands in row {seen[name]}")
            seen[name] = row.number
    also = {}
    for key in vocabulary.also_read:
        where = vocabulary.where(key).replace(": row ", ": also_read ", 1)
        if key["key"] in records or key["key"] in offered:
            raise BadRow(f"{where}: \"{key['key']}\" is a row of the node already")
        if key["key"] in also:
            raise BadRow(f"{where}: \"{key['key']}\" already stands in also_read {also[key['key']]}")
        also[key["key"]] = key.number


def check_keys_of(vocabularies: dict[str, Vocabulary]) -> None:
    for vocabulary in vocabularies.values():
        for key in vocabulary.also_read:
            node = key.get("keys_of")
            if node is not None and (node not in vocabularies or node == vocabulary.node):
                where = vocabulary.where(key).replace(": row ", ": also_read ", 1)
                raise BadRow(f'{where}: `keys_of` names "{node}", which is not another node')


def check_value_from(vocabularies: dict[str, Vocabulary]) -> None:
    for vocabulary in vocabularies.values():
        for row in vocabulary.rows:
            server = row.get("value_from")
            if server is None:
                continue
            where = vocabulary.where(row)
            if server == vocabulary.node or server not in vocabularies:
                raise BadRow(f'{where}: `value_from` names "{server}", which is not another node')
            serving = [r for r in vocabularies[server].rows if r.details_key == row.details_key]
            if not serving or "value_from" in serving[0].fields:
                raise BadRow(f'{where}: the {server} vocabulary has no completion of its own for "{row.details_key}"')


def check_shared(vocabularies: dict[str, Vocabulary]) -> set[tuple[str, str]]:
    """The (node, key) pairs whose translation another node holds."""
    listed: dict[str, list[tuple[Vocabulary, Row]]] = {}
    for vocabulary in vocabularies.values():
        for row in vocabulary.rows:
            if row.offered:
                listed.setdefault(row["key"], []).append((vocabulary, row))
    elsewhere = set()
    for key, holders in listed.items():
        servers = [(v, r) for v, r in holders if r.get("translates_shared")]
        if len(holders) == 1:
            if servers:
                v, r = servers[0]
                raise BadRow(f"{v.where(r)}: `translates_shared` on a key that no other node lists")
            continue
        if len(servers) != 1:
            nodes = ", ".join(v.node for v, _ in holders)
            v, r = (servers[1] if len(servers) > 1 else holders[0])
            raise BadRow(
                f'{v.where(r)}: "{key}" is listed by {nodes}; exactly one of those rows needs '
                f"translates_shared = true (found {len(servers)})"
            )
        elsewhere.update((v.node, key) for v, r in holders if not r.get("translates_shared"))
    return elsewhere


def cpp_string(text: str) -> str:
    out = []
    for ch in text:
        if ch in '"\\':
            out.append("\\" + ch)
        elif ord(ch) < 0x20:
            out.append(f"\\x{ord(ch):02x}\"\"")
        else:
            out.append(ch)
    return '"' + "".join(out) + '"'


def function_name(node: str) -> str:
    head, *rest = node.split("_")
    return head + "".join(part[:1].upper() + part[1:] for part in rest) + "Vocabulary"


def cpp_strings(values: list) -> str:
    return "{" + ", ".join(cpp_string(v) for v in values) + "}"


def emit_fact_arrays(facts: dict, prefix: str) -> list[str]:
    out = []
    for name, suffix in (("accepted", "Accepted"), ("related", "Related")):
        if facts.get(name):
            out.append(f"constexpr std::string_view {prefix}{suffix}[] = {cpp_strings(facts[name])};")
    return out


def emit_facts(facts: dict, prefix: str) -> str:
    parts = []
    if "type" in facts:
        parts.append(f".type = ValueType::{VALUE_TYPES[facts['type']]}")
    for name, member in (("section", "section"), ("default", "defaultValue"), ("default_from", "defaultFrom"),
                         ("unit", "unit")):
        if name in facts:
            parts.append(f".{member} = {cpp_string(facts[name])}")
    if facts.get("accepted"):
        parts.append(f".accepted = {prefix}Accepted")
    if "range" in facts:
        parts.append(f".min = {float(facts['range'][0])!r}, .max = {float(facts['range'][1])!r}")
    if "since" in facts:
        parts.append(f".since = {cpp_string(facts['since'])}")
    if facts.get("status", "read") != "read":
        parts.append(f".status = KeyStatus::{STATUSES[facts['status']]}")
    if "replaced_by" in facts:
        parts.append(f".replacedBy = {cpp_string(facts['replaced_by'])}")
    if facts.get("related"):
        parts.append(f".related = {prefix}Related")
    if "note" in facts:
        parts.append(f".note = {cpp_string(facts['note'])}")
    return "{" + ", ".join(parts) + "}"


def emit_row(row: Row, index: int, translated_elsewhere: bool) -> str:
    f = row.fields
    parts = [f".key = {cpp_string(f['key'])}", f".title = {cpp_string(f['title'])}", f".edit = {cpp_string(f['edit'])}"]
    if "value_from" in f:
        parts.append(f".value = Elsewhere({cpp_string(f['value_from'])})")
    else:
        kind = f.get("value", "type")
        if kind == "hint":
            parts.append(f".value = Hint({cpp_string(f['value_hint'])})")
        elif kind == "list":
            parts.append(f".value = List(kValues{index})")
        else:
            parts.append(f".value = {VALUE_KINDS[kind]}()")
    parts.append(f".hint = {cpp_string(f['hint'])}")
    if "record" in f:
        parts.append(f".record = {cpp_string(f['record'])}")
    if f.get("regex"):
        parts.append(".regex = true")
    if "english" in f:
        parts.append(f".english = {cpp_string(f['english'])}")
    if not row.offered:
        parts.append(".offered = false")
    if "extra" in f:
        parts.append(f".extra = kExtra{index}")
    if "translation" in f:
        parts.append(f".translation = {cpp_string(f['translation'])}")
    if translated_elsewhere or f.get("translated") is False:
        parts.append(".translated = false")
    if f.get("facts"):
        parts.append(f".facts = {emit_facts(f['facts'], f'kFacts{index}')}")
    if "pattern" in f:
        parts.append(f".pattern = {cpp_string(f['pattern'])}")
    return "    {" + ", ".join(parts) + "},"


def emit(vocabulary: Vocabulary, elsewhere: set[tuple[str, str]]) -> str:
    node = vocabulary.node
    out = [f"// {vocabulary.path.name}", f"namespace {node}_data {{"]
    for i, row in enumerate(vocabulary.rows):
        if "values" in row.fields:
            items = ", ".join(f"{{{cpp_string(v['value'])}, {cpp_string(v['title'])}}}" for v in row["values"])
            out.append(f"constexpr ListValue kValues{i}[] = {{{items}}};")
        if "extra" in row.fields:
            items = ", ".join(f"{{{cpp_string(e['label'])}, {cpp_string(e['value'])}}}" for e in row["extra"])
            out.append(f"constexpr ExtraLine kExtra{i}[] = {{{items}}};")
        out.extend(emit_fact_arrays(row.get("facts", {}), f"kFacts{i}"))
    for i, key in enumerate(vocabulary.also_read):
        out.extend(emit_fact_arrays(key.get("facts", {}), f"kAlsoFacts{i}"))
    headers = ", ".join(f"{{{cpp_string(h['english'])}, {cpp_string(h['chinese'])}}}" for h in vocabulary.headers)
    out.append(f"constexpr HeaderPattern kHeaders[] = {{{headers}}};")
    out.append("constexpr KeyRow kRows[] = {")
    for i, row in enumerate(vocabulary.rows):
        out.append(emit_row(row, i, (node, row["key"]) in elsewhere and row.offered))
    out.append("};")
    also = "{}"
    if vocabulary.also_read:
        out.append("constexpr GameKey kAlsoRead[] = {")
        for i, key in enumerate(vocabulary.also_read):
            parts = [f".key = {cpp_string(key['key'])}", f".title = {cpp_string(key['title'])}",
                     f".facts = {emit_facts(key.get('facts', {}), f'kAlsoFacts{i}')}"]
            if "pattern" in key.fields:
                parts.append(f".pattern = {cpp_string(key['pattern'])}")
            if "keys_of" in key.fields:
                parts.append(f".keysOf = {cpp_string(key['keys_of'])}")
            out.append("    {" + ", ".join(parts) + "},")
        out.append("};")
        also = f"{node}_data::kAlsoRead"
    out.append(f"}}  // namespace {node}_data")
    out.append(f"const NodeVocabulary& {function_name(node)}() {{")
    out.append(
        f"  static constexpr NodeVocabulary vocabulary{{{cpp_string(node)}, {node}_data::kHeaders, {node}_data::kRows, {also}}};"
    )
    out.append("  return vocabulary;")
    out.append("}")
    return "\n".join(out)


def emit_index(vocabularies: list[Vocabulary]) -> str:
    """Every vocabulary by node name, for the module table to find its nodes in."""
    items = ", ".join(f"&{function_name(v.node)}()" for v in vocabularies)
    return "\n".join(
        [
            "std::span<const NodeVocabulary* const> compiledVocabularies() {",
            f"  static const NodeVocabulary* const all[] = {{{items}}};",
            "  return all;",
            "}",
        ]
    )


def generate(paths: list[pathlib.Path]) -> str:
    vocabularies: dict[str, Vocabulary] = {}
    for path in sorted(paths):
        vocabulary = load(path)
        if vocabulary.node in vocabularies:
            raise BadRow(f"{path}: node {vocabulary.node} is also defined in {vocabularies[vocabulary.node].path}")
        check_unique(vocabulary)
        vocabularies[vocabulary.node] = vocabulary
    check_value_from(vocabularies)
    check_keys_of(vocabularies)
    elsewhere = check_shared(vocabularies)
    body = "\n\n".join(emit(v, elsewhere) for v in vocabularies.values())
    body += "\n\n" + emit_index(list(vocabularies.values()))
    return (
        "// Generated by src/package/vocabulary/gen.py from the vocabulary files; do not edit.\n"
        "// Included by src/package/vocabulary.cpp inside namespace unitpack::package.\n\n" + body + "\n"
    )


def write_beside_then_rename(out: pathlib.Path, text: str) -> None:
    """Writes the include whole: a failed run never leaves half a file behind."""
    out.parent.mkdir(parents=True, exist_ok=True)
    temporary = out.with_suffix(out.suffix + ".tmp")
    temporary.write_text(text, encoding="utf-8")
    temporary.replace(out)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", required=True, type=pathlib.Path, help="the C++ include to write")
    parser.add_argument("files", nargs="+", type=pathlib.Path, help="the vocabulary files, one a node")
    args = parser.parse_args()
    try:
        text = generate(args.files)
    except BadRow as error:
        print(f"error: {error}", file=sys.stderr)
        return 1
    except OSError as error:
        print(f"error: {error.filename}: {error.strerror}", file=sys.stderr)
        return 1
    write_beside_then_rename(args.out, text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
