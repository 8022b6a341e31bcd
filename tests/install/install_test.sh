#!/bin/sh
# `make install` as a user runs it: installs the build BUILD under a fresh
# PREFIX, then runs the installed program from elsewhere, where it must find its
# package archive in PREFIX/share/unitpack; and the editors' files and docs are in place.
set -eu
BUILD=${1:?usage: install_test.sh BUILD}
PREFIX=$(mktemp -d)
trap 'rm -rf "$PREFIX"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null
for f in bin/unitpack share/unitpack/unitpack.zip share/unitpack/init.lua share/unitpack/update.lua \
         share/unitpack/page/index.html share/unitpack/page/app.js \
         share/unitpack/editors/nvim/plugin/unitpack.lua share/unitpack/editors/nvim/lua/unitpack/init.lua \
         share/doc/unitpack/README.md share/doc/unitpack/docs/architecture.md; do
  [ -f "$PREFIX/$f" ] || fail "$f is not installed"
done
[ -x "$PREFIX/bin/unitpack" ] || fail "bin/unitpack is not executable"
[ ! -e "$PREFIX/bin/unitpack.zip" ] || fail "a data file landed in bin/"

# The package, read from share/unitpack: a key's details card and a translation.
cd "$PREFIX"
out=$("$PREFIX/bin/unitpack" --prefs "$PREFIX/prefs.json" details core maxHp) || fail "details failed: $out"
echo "$out" | grep -q '最大生命值' || fail "details lacks the title: $out"
printf '[core]\nmaxHp: 5\n' > "$PREFIX/u.ini"
out=$("$PREFIX/bin/unitpack" --prefs "$PREFIX/prefs.json" translate "$PREFIX/u.ini" --to zh -o -) || fail "translate failed: $out"
[ "$out" = "$(printf '[核心]\n最大生命值: 5')" ] || fail "translate gave: $out"
# Linked from another folder, as a user puts it on PATH: it still finds its files.
mkdir "$PREFIX/elsewhere" && ln -s "$PREFIX/bin/unitpack" "$PREFIX/elsewhere/unitpack"
"$PREFIX/elsewhere/unitpack" --prefs "$PREFIX/prefs.json" details core maxHp >/dev/null || fail "a link to the program does not find the archive"
echo "install test: passed"
