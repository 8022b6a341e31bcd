#!/bin/sh
# The VS Code extension as a package, OUT (a .vsix for Linux x86-64), built with
# esbuild and @vscode/vsce from the extension's committed lock file in WORK (a folder of the
# build tree), carrying the program and its data files from STAGE (an install
# prefix) in server/, where the extension looks first.
set -eu
WORK=${1:?usage: vsix.sh WORK STAGE OUT}
STAGE=${2:?usage: vsix.sh WORK STAGE OUT}
OUT=${3:?usage: vsix.sh WORK STAGE OUT}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SOURCE="$ROOT/editors/vscode"
sh "$ROOT/scripts/npm-ci.sh" "$SOURCE" "$WORK"
rm -rf "$WORK/src" "$WORK/out" "$WORK/server"
cp -R "$SOURCE/src" "$SOURCE/tsconfig.json" "$SOURCE/README.md" "$SOURCE/.vscodeignore" "$WORK/"
mkdir "$WORK/server"
cp "$STAGE/bin/unitpack" "$WORK/server/"
cp "$STAGE/share/unitpack/unitpack.zip" "$STAGE/share/unitpack/init.lua" "$STAGE/share/unitpack/update.lua" "$WORK/server/"
# Type-checked by tsc, then bundled by esbuild into one file with its
# dependencies, so that the package holds no node_modules.
(cd "$WORK" && npm run --silent compile && npm run --silent bundle >/dev/null &&
  npm run --silent package -- --out "$OUT" >/dev/null)
echo "vsix: $OUT"
