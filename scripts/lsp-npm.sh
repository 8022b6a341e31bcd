#!/bin/sh
# Installs the npm packages of the language server's tests, of the VS Code
# extension, of the browser test of `unitpack serve`, of the MCP client test and the SARIF Multitool
# into DIR (a folder of the build tree), from their committed package-lock.json files.
set -eu
DIR=${1:?usage: lsp-npm.sh DIR}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
sh "$ROOT/scripts/npm-ci.sh" "$ROOT/tests/lsp/node" "$DIR/protocol"
sh "$ROOT/scripts/npm-ci.sh" "$ROOT/editors/vscode" "$DIR/vscode"
sh "$ROOT/scripts/npm-ci.sh" "$ROOT/tests/serve/browser" "$DIR/serve-browser"
rm -rf "$DIR/vscode/src"
cp -R "$ROOT/editors/vscode/src" "$ROOT/editors/vscode/tsconfig.json" "$DIR/vscode/"
sh "$ROOT/scripts/npm-ci.sh" "$ROOT/tests/mcp" "$DIR/mcp"
sh "$ROOT/scripts/npm-ci.sh" "$ROOT/tests/sarif" "$DIR/sarif"
# The Multitool's own install script only makes its program executable; npm-ci.sh runs no
# install scripts, so that is done here.
chmod u+x "$DIR/sarif/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool"
