#!/bin/sh
# The release archive on a machine that has only the C and C++ runtimes: a root
# folder holding nothing but the dynamic loader, libc (with its libm, libpthread
# and libdl), libstdc++ and libgcc_s, copied from this machine. The archive is
# unpacked into an empty folder there, and its program runs `--version`, `check`
# on a small mod and a short `lsp` exchange (initialize, shutdown, exit) under
# chroot, in mount and process namespaces of its own with their own /proc (the
# program finds its files through /proc/self/exe). Needs root; `make dist` runs it.
set -eu
TARBALL=$(cd "$(dirname "${1:?usage: dist_test.sh TARBALL}")" && pwd)/$(basename "$1")
fail() { echo "dist test: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "needs root (chroot and unshare)"
ROOT=$(mktemp -d)
trap 'rm -rf "$ROOT"' EXIT

# The runtime libraries, where this machine's loader looks for them.
for lib in ld-linux-x86-64.so.2 libc.so.6 libm.so.6 libpthread.so.0 libdl.so.2 libstdc++.so.6 libgcc_s.so.1; do
  path=$(ldconfig -p | awk -v l="$lib" '$1 == l && /x86-64/ { print $NF; exit }')
  [ -n "$path" ] || fail "no $lib on this machine"
  mkdir -p "$ROOT$(dirname "$path")"
  cp -L "$path" "$ROOT$path"
done
mkdir -p "$ROOT/lib64" "$ROOT/proc" "$ROOT/tmp" "$ROOT/home/user" "$ROOT/mod/units"
[ -e "$ROOT/lib64/ld-linux-x86-64.so.2" ] || cp -L /lib64/ld-linux-x86-64.so.2 "$ROOT/lib64/"

mkdir "$ROOT/unpacked"
tar -C "$ROOT/unpacked" -xzf "$TARBALL"
program=$(cd "$ROOT/unpacked" && ls -d */bin/unitpack)
[ -n "$program" ] || fail "no bin/unitpack in the archive"
program="/unpacked/$program"
for f in README.md share/unitpack/unitpack.zip share/unitpack/page/index.html \
         share/unitpack/editors/nvim/plugin/unitpack.lua share/unitpack/editors/vscode/*.vsix; do
  ls "$ROOT/unpacked"/*/$f >/dev/null 2>&1 || fail "the archive lacks $f"
done

CHROOT=$(command -v chroot) || fail "no chroot"
run() {  # the unpacked program in the root folder, with a home and nothing else
  unshare --mount --pid --fork --mount-proc="$ROOT/proc" \
    env -i HOME=/home/user PATH=/nothing "$CHROOT" "$ROOT" "$program" "$@"
}

out=$(run --version) || fail "--version failed: $out"
echo "$out" | grep -q '^unitpack [0-9]' || fail "--version printed: $out"

printf '[mod]\ntitle: t\n' > "$ROOT/mod/mod-info.txt"
printf '[core]\nname: t\nprice: 1\nmaxHp: 5\nmass: 1\nradius: 1\nmaxHP: 3\n\n[graphics]\nimage: NONE\n' > "$ROOT/mod/units/t.ini"
status=0
out=$(run --prefs /tmp/prefs.json check /mod --lang en --color never 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "check exited $status: $out"
echo "$out" | grep -q 'units/t.ini:7:1: .*maxHP' || fail "check did not find the near key: $out"

frame() { printf 'Content-Length: %d\r\n\r\n%s' "$(printf '%s' "$1" | wc -c)" "$1"; }
exchange=$( {
  frame '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}}'
  frame '{"jsonrpc":"2.0","id":2,"method":"shutdown"}'
  frame '{"jsonrpc":"2.0","method":"exit"}'
} | run --prefs /tmp/prefs.json lsp) || fail "lsp exited non-zero: $exchange"
echo "$exchange" | grep -q '"capabilities"' ||
  fail "lsp did not answer initialize: $exchange"
echo "$exchange" | grep -q '"id":2' || fail "lsp did not answer shutdown: $exchange"
echo "dist test: passed ($(basename "$TARBALL"))"
