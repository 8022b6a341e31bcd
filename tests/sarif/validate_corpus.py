"""The SARIF of `unitpack check --sarif` over each mod of the shared corpus,
validated by the SARIF Multitool (`validate`): no result of level error. Also
one report of every mod at once, against a baseline that holds all their
findings and one more that is not found, so that the base ids of several
roots and every baselineState are validated too.

usage: validate_corpus.py UNITPACK MULTITOOL CORPUS_DIR
Exits 77 (skipped) when the corpus or the Multitool is not there.
"""

import json
import os
import subprocess
import sys
import tempfile

SKIP = 77


def validate(multitool, sarif, folder):
    """The Multitool's results for one SARIF file, read from the log it writes."""
    log = os.path.join(folder, "validation.sarif")
    run = subprocess.run(
        [multitool, "validate", sarif, "--output", log, "--log", "ForceOverwrite", "--threads", "2"],
        capture_output=True, text=True, timeout=600)
    if run.returncode != 0 or not os.path.exists(log):
        sys.exit(f"the Multitool failed on {sarif} ({run.returncode}):\n{run.stdout}{run.stderr}")
    with open(log, encoding="utf-8") as f:
        return [r for run_ in json.load(f)["runs"] for r in run_.get("results", [])]


def check_sarif(unitpack, args, out, cwd):
    run = subprocess.run([unitpack, "check", "--sarif", *args], capture_output=True, cwd=cwd, timeout=600)
    if run.returncode not in (0, 1):
        sys.exit(f"unitpack check --sarif {' '.join(args)} exited {run.returncode}:\n{run.stderr.decode()}")
    with open(out, "wb") as f:
        f.write(run.stdout)
    return json.loads(run.stdout)


def report(name, results):
    """Prints what the Multitool says; returns the number of errors."""
    errors = [r for r in results if r.get("level") == "error"]
    for r in results:
        print(f"{name}: {r.get('level', 'warning')} {r['ruleId']}: {r['message'].get('text', '')[:300]}")
    print(f"{name}: {len(errors)} errors, {len(results) - len(errors)} other results")
    return len(errors)


def main():
    unitpack, multitool, corpus = sys.argv[1:4]
    # Found as the other corpus tests find it (tests/support/corpus.h).
    candidates = [os.environ.get("UNITPACK_CORPUS") or corpus, "/work/shared/corpus"]
    mods_dir = next((os.path.join(c, "mods") for c in candidates if os.path.isdir(os.path.join(c, "mods"))), None)
    if not mods_dir:
        print(f"skipped: no corpus of mods in {' or '.join(candidates)}")
        return SKIP
    if not os.access(multitool, os.X_OK):
        print(f"skipped: no SARIF Multitool at {multitool} (scripts/lsp-npm.sh installs it)")
        return SKIP
    mods = sorted(m for m in os.listdir(mods_dir) if os.path.isdir(os.path.join(mods_dir, m)))
    errors = 0
    with tempfile.TemporaryDirectory() as tmp:
        for i, mod in enumerate(mods):
            sarif = os.path.join(tmp, f"mod{i}.sarif")
            log = check_sarif(unitpack, [mod], sarif, mods_dir)
            print(f"{mod}: {len(log['runs'][0]['results'])} results")
            errors += report(mod, validate(multitool, sarif, tmp))

        baseline = os.path.join(tmp, "baseline.json")
        update = subprocess.run([unitpack, "check", "--baseline", baseline, "--update", *mods],
                                capture_output=True, cwd=mods_dir, timeout=600)
        if update.returncode != 0:
            sys.exit(f"check --update exited {update.returncode}:\n{update.stderr.decode()}")
        with open(baseline, encoding="utf-8") as f:
            text = json.load(f)
        gone = dict(text["findings"][0], fingerprint="0" * 32, count=1)
        text["findings"].append(gone)
        with open(baseline, "w", encoding="utf-8") as f:
            json.dump(text, f, ensure_ascii=False)
        sarif = os.path.join(tmp, "all.sarif")
        log = check_sarif(unitpack, ["--baseline", baseline, *mods], sarif, mods_dir)
        states = {}
        for r in log["runs"][0]["results"]:
            states[r["baselineState"]] = states.get(r["baselineState"], 0) + 1
        print(f"every mod against the baseline: {states}")
        if states.get("new", 0) != 0 or states.get("absent", 0) != 1:
            sys.exit(f"against a baseline of all its findings and one more, expected no new and 1 absent: {states}")
        errors += report("every mod", validate(multitool, sarif, tmp))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
