#!/bin/sh
# Installs the npm packages of the language server's tests and of the VS Code
# extension into DIR (a folder of the build tree), from their committed
# package-lock.json files. Runs `npm ci` again only when a lock file changed.
set -eu
DIR=${1:?usage: lsp-npm.sh DIR}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
command -v npm >/dev/null || { echo "lsp-npm.sh: npm is missing (make deps installs it)" >&2; exit 1; }

install() {  # install SOURCE DEST
  mkdir -p "$2"
  cp "$1/package.json" "$1/package-lock.json" "$2/"
  if [ ! -d "$2/node_modules" ] || ! cmp -s "$1/package-lock.json" "$2/.installed-lock.json"; then
    (cd "$2" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
    cp "$1/package-lock.json" "$2/.installed-lock.json"
  fi
}

install "$ROOT/tests/lsp/node" "$DIR/protocol"
install "$ROOT/editors/vscode" "$DIR/vscode"
rm -rf "$DIR/vscode/src"
cp -R "$ROOT/editors/vscode/src" "$ROOT/editors/vscode/tsconfig.json" "$DIR/vscode/"
