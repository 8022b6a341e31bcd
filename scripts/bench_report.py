#!/usr/bin/env python3
"""The second half of make bench: times the commands as whole processes beside
their floors, reads the Google Benchmark figures, and prints the report (Markdown).

    bench_report.py BUILD INPUTS PREFS BENCH_JSON CORPUS
"""
import json
import os
import platform
import statistics
import subprocess
import sys
import time

BUILD, INPUTS, PREFS, BENCH_JSON, CORPUS = sys.argv[1:6]
UNITPACK = os.path.join(BUILD, "unitpack")
FLOOR = os.path.join(BUILD, "bench")
MB = 1 << 20


def best(cmd, runs):
    """The fastest of `runs` runs of a process, in seconds, and its peak memory in MB
    (standard output to a scratch file); (None, exit status) when the process fails
    (exit 2 and above: 1 is check's and diagnose's "found something"), so that a
    refusal is never reported as a time."""
    times, peak = [], 0
    for _ in range(runs):
        with open(os.path.join(os.path.dirname(PREFS), "out"), "wb") as sink:
            start = time.perf_counter()
            child = subprocess.Popen(cmd, stdout=sink, stderr=subprocess.DEVNULL)
            _, status, usage = os.wait4(child.pid, 0)
            times.append(time.perf_counter() - start)
            peak = max(peak, usage.ru_maxrss / 1024)
        if os.waitstatus_to_exitcode(status) not in (0, 1):
            return None, os.waitstatus_to_exitcode(status)
    return min(times), peak


def product(*args):
    return [UNITPACK, "--prefs", PREFS] + list(args)


lines = []
say = lines.append
say(f"Measured {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())} by `make bench` on {platform.node()} "
    f"({os.cpu_count()} cores), {platform.platform()}; each process figure is the fastest of several runs.")
say("")

table = os.path.join(INPUTS, "translations.tsv")
say("## Whole commands beside their floors")
say("")
say("| input | command | time | MB/s | peak memory | floor: tight loop | floor: byte copy | command / tight loop |")
say("|---|---|---|---|---|---|---|---|")
rates = {}   # (command, size, on a mod folder) → MB/s
floors = {}  # size → the floors' times over the one file of that size, and its size in MB


def row(input_label, size, label, cmd, runs, key, mod=False):
    loop, copy, floor_size = floors[key]
    t, memory = best(cmd, runs)
    if t is None:
        say(f"| {input_label} | `{label}` | fails (exit {memory}) | | | | | |")
        return
    rates[(label, key, mod)] = size / t
    say(f"| {input_label} | `{label}` | {t * 1e3:.0f} ms | {size / t:.0f} | {memory:.0f} MB ({memory / size:.1f}×) "
        f"| {loop * 1e3:.0f} ms ({floor_size / loop:.0f} MB/s) "
        f"| {copy * 1e3:.0f} ms | {t / loop:.2f}× |")


def unit_files(folder):
    """The bytes and the number of the unit and template files under a folder."""
    sizes = [os.path.getsize(os.path.join(root, n)) for root, _, names in os.walk(folder)
             for n in names if n.endswith((".ini", ".template"))]
    return sum(sizes), len(sizes)


# The same number of runs at both sizes: the fastest of fewer runs would favour the smaller input.
for key, runs in (("10mb", 5), ("100mb", 5)):
    path = os.path.join(INPUTS, f"corpus-{key}", "unit.ini")
    size = os.path.getsize(path) / MB
    loop, _ = best([os.path.join(FLOOR, "floor_translate"), table, path], runs)
    copy, _ = best([os.path.join(FLOOR, "floor_copy"), path], runs)
    floors[key] = (loop, copy, size)
    for label, cmd in (("translate", product("translate", path)),
                       ("diagnose", product("diagnose", path)),
                       ("highlight", product("highlight", path)),
                       ("check", product("check", path))):
        row(f"{size:.0f} MB", size, label, cmd, runs, key)
    # A mod of many files that hold about as much text, beside the floors of the one file.
    mod = os.path.join(INPUTS, f"mod-{key}")
    total, files = unit_files(mod)
    row(f"{total / MB:.0f} MB mod ({files:,} files)", total / MB, "check", product("check", mod), runs, key, True)
    # The large file's sections repeat, so its merged unit is small; this one's is as large as the file.
    unique = os.path.join(INPUTS, f"unique-{key}", "unit.ini")
    if os.path.exists(unique):
        size = os.path.getsize(unique) / MB
        for label in ("diagnose", "check"):
            row(f"{size:.0f} MB, no repeats", size, label, product(label, unique), runs, key, "unique")
say("")
say("Linear growth (MB/s at 100 MB against 10 MB): " + ", ".join(
    f"`{c}`{' on a mod' if m else ''} {rates[(c, '100mb', m)] / rates[(c, '10mb', m)]:.2f}"
    for c, m in (("translate", False), ("diagnose", False), ("highlight", False), ("check", False), ("check", True))
    if (c, '100mb', m) in rates and (c, '10mb', m) in rates) + ".")
say("")



def cpu(cmd, runs):
    """The least CPU time (user and system) of `runs` runs of a process, in seconds,
    and its peak memory in MB; (None, exit status) when it fails."""
    spent, peak = [], 0
    for _ in range(runs):
        with open(os.path.join(os.path.dirname(PREFS), "out"), "wb") as sink:
            child = subprocess.Popen(cmd, stdout=sink, stderr=subprocess.DEVNULL)
            _, status, usage = os.wait4(child.pid, 0)
            spent.append(usage.ru_utime + usage.ru_stime)
            peak = max(peak, usage.ru_maxrss / 1024)
        if os.waitstatus_to_exitcode(status) not in (0, 1):
            return None, os.waitstatus_to_exitcode(status)
    return min(spent), peak


# The corpus's whole mods, once and as 20 copies (made under a scratch folder now, linked, not copied byte by byte).
corpus_mods = sorted(os.path.join(CORPUS, "mods", n) for n in os.listdir(os.path.join(CORPUS, "mods"))) \
    if os.path.isdir(os.path.join(CORPUS, "mods")) else []
if corpus_mods:
    import shutil
    import tempfile
    sweep_dir = tempfile.mkdtemp(prefix="unitpack-sweep-")
    try:
        sweep = []
        for i in range(20):
            for m in corpus_mods:
                to = os.path.join(sweep_dir, f"copy{i}", os.path.basename(m))
                shutil.copytree(m, to, copy_function=os.link)
                sweep.append(to)
        say("## Checking whole mods beside a floor that reads and splits their files into lines")
        say("")
        say("| input | `check` CPU | floor CPU | check / floor | `check` peak memory |")
        say("|---|---|---|---|---|")
        memory = {}
        for label, mods in ((f"the corpus's {len(corpus_mods)} mods", corpus_mods),
                            (f"20 copies of them ({len(sweep)} mods)", sweep)):
            t, peak = cpu(product("check", *mods), 5)
            floor, _ = cpu([os.path.join(FLOOR, "floor_lines")] + mods, 5)
            if t is None or floor is None:
                say(f"| {label} | fails | | | |")
                continue
            memory[label] = peak
            say(f"| {label} | {t * 1e3:.0f} ms | {floor * 1e3:.0f} ms | {t / floor:.2f}× | {peak:.0f} MB |")
        if len(memory) == 2:
            one, many = memory.values()
            say("")
            say(f"A sweep of 20 copies in one command peaks at {many / one:.2f}× the memory of checking one copy.")
        say("")
    finally:
        shutil.rmtree(sweep_dir, ignore_errors=True)

say("## One-shot start-up beside a program that only opens the archive")
say("")
small = os.path.join(INPUTS, "lines-1000.ini")
archive, _ = best([os.path.join(FLOOR, "floor_archive"), os.path.join(BUILD, "unitpack.zip")], 30)
say("| command | time | floor (archive only) | ratio |")
say("|---|---|---|---|")
for label, cmd in (("details core maxHp", product("details", "core", "maxHp")),
                   ("complete FILE:2:1 --invoked", product("complete", small + ":2:1", "--invoked")),
                   ("complete FILE:2:1", product("complete", small + ":2:1"))):
    t, status = best(cmd, 30)
    if t is None:
        say(f"| `{label}` | fails (exit {status}) | | |")
        continue
    say(f"| `{label}` | {t * 1e3:.1f} ms | {archive * 1e3:.1f} ms | {t / archive:.1f}× |")
say("")

runs = {b["name"]: b for b in json.load(open(BENCH_JSON))["benchmarks"] if b.get("run_type", "iteration") == "iteration"}


def ms(name):
    b = runs.get(name)
    if not b or b.get("error_occurred"):
        return None
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1e3}[b["time_unit"]]
    return b["real_time"] * scale


say("## The language server at 1,000, 10,000 and 100,000 lines")
say("")
say("| path | 1,000 | 10,000 | 100,000 | growth ×10 | growth ×100 | ÷ floor pass at 100,000 |")
say("|---|---|---|---|---|---|---|")
rows = [("keystroke to diagnostics, corpus repeats", "BM_LspKeystrokeToDiagnostics/{n}/0", "BM_FloorPass/{n}/0"),
        ("keystroke to diagnostics, no repeats", "BM_LspKeystrokeToDiagnostics/{n}/1", "BM_FloorPass/{n}/1"),
        ("completion (explicit)", "BM_LspCompletion/{n}", None),
        ("semantic tokens (full)", "BM_LspSemanticTokens/{n}", None),
        ("outline", "BM_LspOutline/{n}", None),
        ("floor: single pass, corpus repeats", "BM_FloorPass/{n}/0", None),
        ("floor: single pass, no repeats", "BM_FloorPass/{n}/1", None)]
for label, pattern, floor in rows:
    t = [ms(pattern.format(n=n)) for n in (1000, 10000, 100000)]
    if None in t:
        say(f"| {label} | (not run) | | | | | |")
        continue
    ratio = f"{t[2] / ms(floor.format(n=100000)):.2f}×" if floor else ""
    say(f"| {label} | {t[0]:.2f} ms | {t[1]:.2f} ms | {t[2]:.2f} ms | {t[1] / t[0]:.1f} | {t[2] / t[1]:.1f} | {ratio} |")
say("")

c, parse = ms("BM_ModCheckCorpus"), ms("BM_ModReadAndParseCorpus")
if c and parse:
    say("## Checking a mod (in process)")
    say("")
    say(f"Checking the corpus takes {c:.0f} ms, {c / parse:.1f}× reading and parsing its files once ({parse:.0f} ms).")
    say("")

s, stock = ms("BM_PatternsSandbox"), ms("BM_PatternsStockLua")
if s and stock:
    say("## Script patterns (in process)")
    say("")
    say(f"Pattern matching in the script sandbox, every step counted against the instruction budget, takes {s:.1f} ms, {s / stock:.2f}× stock Lua's {stock:.1f} ms for the same work.")
    say("")

say("## Engine figures (in process)")
say("")
say("| benchmark | time |")
say("|---|---|")
for name in sorted(runs):
    if name.startswith("BM_Lsp") or name.startswith("BM_Floor"):
        continue
    b = runs[name]
    extra = f" ({b['bytes_per_second'] / MB:.0f} MB/s)" if b.get("bytes_per_second") else ""
    t = ms(name)
    shown = f"{t:.2f} ms" if t >= 0.1 else f"{t * 1e3:.2f} µs"
    say(f"| {name} | {shown}{extra} |")
print("\n".join(lines))
