#!/bin/sh
# Builds the page of `unitpack serve` into OUT (a folder of the build tree):
# installs its npm packages into NPM_DIR from the committed package-lock.json
# (again only when the lock file changed), then bundles it with esbuild.
set -eu
NPM_DIR=${1:?usage: serve-page.sh NPM_DIR OUT}
OUT=${2:?usage: serve-page.sh NPM_DIR OUT}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SRC="$ROOT/src/serve/page"
command -v npm >/dev/null || { echo "serve-page.sh: npm is missing (make deps installs it)" >&2; exit 1; }

mkdir -p "$NPM_DIR"
cp "$SRC/package.json" "$SRC/package-lock.json" "$NPM_DIR/"
if [ ! -d "$NPM_DIR/node_modules" ] || ! cmp -s "$SRC/package-lock.json" "$NPM_DIR/.installed-lock.json"; then
  (cd "$NPM_DIR" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
  cp "$SRC/package-lock.json" "$NPM_DIR/.installed-lock.json"
fi
NODE_PATH="$NPM_DIR/node_modules" node "$SRC/build.mjs" "$SRC" "$OUT"
