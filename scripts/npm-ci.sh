#!/bin/sh
# Installs the npm packages of SOURCE (a folder with package.json and its
# committed package-lock.json) into DEST (a folder of the build tree) with
# `npm ci`, again only when the lock file changed since the last install.
set -eu
SOURCE=${1:?usage: npm-ci.sh SOURCE DEST}
DEST=${2:?usage: npm-ci.sh SOURCE DEST}
command -v npm >/dev/null || { echo "npm-ci.sh: npm is missing (make deps installs it)" >&2; exit 1; }
mkdir -p "$DEST"
cp "$SOURCE/package.json" "$SOURCE/package-lock.json" "$DEST/"
if [ ! -d "$DEST/node_modules" ] || ! cmp -s "$SOURCE/package-lock.json" "$DEST/.installed-lock.json"; then
  (cd "$DEST" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
  cp "$SOURCE/package-lock.json" "$DEST/.installed-lock.json"
fi
