#!/bin/sh
# A short tour of what unitpack does, run by `make demo`.
set -eu
BUILD=${1:-build}
UNITPACK="$BUILD/unitpack"
PREFS=$(mktemp -d)/preferences.json
run() { echo "\$ unitpack $*"; "$UNITPACK" --prefs "$PREFS" "$@"; echo; }
# A command that reports a fault exits 1 on purpose; any other status stops the tour.
run_reporting() {
  echo "\$ unitpack $*"
  status=0
  "$UNITPACK" --prefs "$PREFS" "$@" || status=$?
  [ "$status" -eq 1 ] || { echo "unitpack $* exited $status, not 1" >&2; exit 1; }
  echo
}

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
run_reporting diagnose examples/broken_missing_keys.ini
echo "== The same, as JSON events =="
run_reporting --json diagnose examples/broken_missing_keys.ini
echo "== Completion on an empty line of [core] (first lines) =="
printf '[core]\n\nisBio:\n' > "$(dirname "$PREFS")/unit.ini"
"$UNITPACK" --prefs "$PREFS" complete "$(dirname "$PREFS")/unit.ini:2:1" --invoked | head -8
echo
echo "== What pops up after isBio: =="
run complete "$(dirname "$PREFS")/unit.ini:3:7"
echo "== A details card =="
run details core builtFrom_2_name
echo "== An example unit in Chinese (first lines) =="
"$UNITPACK" --prefs "$PREFS" translate examples/light_tank.ini | head -12
