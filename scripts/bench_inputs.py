#!/usr/bin/env python3
"""Makes the benchmark inputs from the shared corpus of unit files, at bench time.

    bench_inputs.py CORPUS_DIR OUT_DIR [DUMP_JSON]

Writes into OUT_DIR (nothing of it is committed):
  corpus-10mb/unit.ini, corpus-100mb/unit.ini
                                      the corpus files concatenated in path order,
                                      repeated until the size is reached (each in a
                                      folder of its own: the checks read a file's
                                      folder as its mod)
  unique-100mb/unit.ini               the 100 MB text with every repeated header renamed
                                      and every repeated key dropped, as the -unique
                                      lines below: a unit whose merged unit is as large
                                      as the file
  lines-N.ini, lines-N-unique.ini     the first N lines of that text (N = 1,000,
                                      10,000, 100,000); the -unique form renames
                                      every repeated header and drops every repeated
                                      key, so that the file holds no repeats
  mod-10mb/, mod-100mb/               a mod of many files at about that size: mod-info.txt
                                      and numbered folders 001/, 002/…, each a copy of the
                                      corpus's mods as they are (the UTF-8 unit and template
                                      files, in their folders), as many copies as reach the size
  translations.tsv                    (with DUMP_JSON, the output of `unitpack dump`)
                                      the key and value translations for the
                                      floor program: "K  regex  english  chinese"
                                      and "V  keyRegex  valueWords  keys  pairs",
                                      fields split by tabs, list items by \x1f
Inputs that are already there as they would be written are kept.
"""
import json
import os
import shutil
import sys

MB = 1 << 20
SIZES = {"corpus-10mb": 10 * MB, "corpus-100mb": 100 * MB}
MOD_SIZES = {"mod-10mb": 10 * MB, "mod-100mb": 100 * MB}
UNIQUE_SIZES = {"unique-100mb": 100 * MB}
LINE_COUNTS = (1000, 10000, 100000)


def corpus_files(corpus):
    """The corpus's unit and template files that are UTF-8 (the commands refuse
    any other text), in path order: (path relative to the corpus, bytes)."""
    paths = []
    for root, _, names in os.walk(corpus):
        for name in names:
            if name.endswith((".ini", ".template")):
                paths.append(os.path.join(root, name))
    files = []
    for path in sorted(paths):
        with open(path, "rb") as f:
            data = f.read()
        try:
            data.decode("utf-8")
        except UnicodeDecodeError:
            continue
        files.append((os.path.relpath(path, corpus), data))
    return files


def corpus_bytes(files):
    out = bytearray()
    for _, data in files:
        if data.startswith(b"\xef\xbb\xbf"):
            data = data[3:]
        if data and not data.endswith(b"\n"):
            data += b"\n"
        out += data
    return bytes(out)


def repeated(unit, size):
    copies = size // len(unit) + 1
    return (unit * copies)[:size].rsplit(b"\n", 1)[0] + b"\n"


def first_lines(unit, count):
    lines = []
    while len(lines) < count:
        lines += unit.split(b"\n")[:-1]
    return lines[:count]


def without_repeats(lines):
    out, headers, keys, quoted = [], set(), set(), False
    for n, line in enumerate(lines):
        t = line.strip(b" \t\r")
        if quoted:  # inside a value in triple quotes
            quoted = b'"""' not in t
            out.append(line)
            continue
        if t.startswith(b"[") and t.endswith(b"]"):
            name = t
            if name in headers:
                name = t[:-1] + b"_%d]" % n
            headers.add(name)
            keys = set()
            out.append(name)
            continue
        colon = t.find(b":")
        if colon > 0 and not t.startswith(b"#"):
            key = t[:colon].strip()
            if key in keys:
                continue
            keys.add(key)
            value = t[colon + 1:].strip()
            quoted = value.startswith(b'"""') and b'"""' not in value[3:]
        out.append(line)
    return out


def write(path, data):
    if os.path.exists(path) and os.path.getsize(path) == len(data):
        if len(data) > 10 * MB:
            return  # the large inputs are the same corpus repeated
        with open(path, "rb") as f:
            if f.read() == data:
                return
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def write_mod(path, files, size):
    """A mod of copies of the corpus's files, kept when it was made alike before."""
    total = sum(len(data) for _, data in files)
    copies = -(-size // total)
    made = f"{copies} copies of {len(files)} files, {total} bytes\n"
    stamp = os.path.join(path, ".made")
    if os.path.exists(stamp):
        with open(stamp) as f:
            if f.read() == made:
                return
    shutil.rmtree(path, ignore_errors=True)
    for copy in range(1, copies + 1):
        for relative, data in files:
            target = os.path.join(path, f"{copy:03d}", relative)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as f:
                f.write(data)
    with open(os.path.join(path, "mod-info.txt"), "w") as f:
        f.write("[mod]\ntitle: corpus copies\n")
    with open(stamp, "w") as f:
        f.write(made)


def translation_table(dump):
    rows = []
    for k in dump["key_translations"]:
        rows.append("\t".join(["K", "1" if k["regex"] else "0", k["english"], k["chinese"]]))
    for v in dump["value_translations"]:
        rows.append("\t".join(["V", "1" if v.get("key_regex") else "0", "1" if v.get("value_regex") else "0",
                               "\x1f".join(v["keys"]), "\x1f".join(v["pairs"])]))
    return ("\n".join(rows) + "\n").encode("utf-8")


def main():
    corpus, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    files = corpus_files(corpus)
    unit = corpus_bytes(files)
    if not unit:
        sys.exit(f"bench_inputs.py: no unit files under {corpus}")
    for name, size in SIZES.items():
        os.makedirs(os.path.join(out_dir, name), exist_ok=True)
        write(os.path.join(out_dir, name, "unit.ini"), repeated(unit, size))
    for name, size in UNIQUE_SIZES.items():
        os.makedirs(os.path.join(out_dir, name), exist_ok=True)
        lines = without_repeats(repeated(unit, size).split(b"\n")[:-1])
        write(os.path.join(out_dir, name, "unit.ini"), b"\n".join(lines) + b"\n")
    for name, size in MOD_SIZES.items():
        write_mod(os.path.join(out_dir, name), files, size)
    for count in LINE_COUNTS:
        lines = first_lines(unit, count)
        write(os.path.join(out_dir, f"lines-{count}.ini"), b"\n".join(lines) + b"\n")
        write(os.path.join(out_dir, f"lines-{count}-unique.ini"), b"\n".join(without_repeats(lines)) + b"\n")
    if len(sys.argv) > 3:
        with open(sys.argv[3], encoding="utf-8") as f:
            write(os.path.join(out_dir, "translations.tsv"), translation_table(json.load(f)))


if __name__ == "__main__":
    main()
