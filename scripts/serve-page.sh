#!/bin/sh
# Builds the page of `unitpack serve` into OUT (a folder of the build tree):
# its npm packages go into NPM_DIR from the committed package-lock.json, then
# esbuild bundles the page.
set -eu
NPM_DIR=${1:?usage: serve-page.sh NPM_DIR OUT}
OUT=${2:?usage: serve-page.sh NPM_DIR OUT}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SRC="$ROOT/src/serve/page"
sh "$ROOT/scripts/npm-ci.sh" "$SRC" "$NPM_DIR"
NODE_PATH="$NPM_DIR/node_modules" node "$SRC/build.mjs" "$SRC" "$OUT"
