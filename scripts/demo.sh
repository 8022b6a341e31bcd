#!/bin/sh
# A short tour of what unitpack does, run by `make demo`.
set -eu
BUILD=${1:-build}
UNITPACK="$BUILD/unitpack"
PREFS=$(mktemp -d)/preferences.json
run() { echo "\$ unitpack $*"; "$UNITPACK" --prefs "$PREFS" "$@"; echo; }

echo "== What one load registers =="
"$UNITPACK" --prefs "$PREFS" dump | python3 -c '
import json, sys
d = json.load(sys.stdin)
print("stamp 1配置包版本 =", d["preferences"].get("1配置包版本"))
print("modules run after main:", len(d["modules_run"]) - 1)
print("Node registrations:", len(d["nodes"]))
print("node keyword sets:", len(d["node_keyword_sets"]))
print("global keyword sets:", len(d["global_keyword_sets"]))
print("details records:", len(d["details"]))
print("key translations:", len(d["key_translations"]))
print("value translations:", len(d["value_translations"]))
print("highlight groups:", len(d["highlight_groups"]))
print("functions:", ", ".join(d["functions"]))
'
echo
echo "== Usage help =="
run tips
echo "== Diagnosis of a complete unit =="
run diagnose examples/light_tank.ini
echo "== Diagnosis of an incomplete unit =="
run diagnose examples/broken_missing_keys.ini
echo "== The same, as JSON events =="
run --json diagnose examples/broken_missing_keys.ini
