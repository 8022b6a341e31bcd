#!/bin/sh
# Installs the Debian packages that unitpack needs to build and test.
# As root it runs apt-get itself; otherwise it prints the one command to run and fails.
set -eu
PACKAGES="g++ cmake ninja-build pkg-config zip python3 \
  libre2-dev nlohmann-json3-dev libzip-dev libcurl4-openssl-dev libsodium-dev \
  liblua5.4-dev libcli11-dev libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev neovim \
  libboost-dev libqrencode-dev zlib1g-dev chromium fonts-wqy-microhei graphviz libicu72"
# libicu72: the SARIF Multitool of the tests (npm) is a .NET program that reads Unicode from it.
# With --tools, also the formatter and the linter (make format, format-check, tidy).
[ "${1:-}" = "--tools" ] && PACKAGES="$PACKAGES clang-format-14 clang-tidy-14"
# With --dist, also what the release build links statically and unpacks (make dist).
[ "${1:-}" = "--dist" ] && PACKAGES="$PACKAGES libbz2-dev libssl-dev xz-utils bzip2 util-linux"
# With --fuzz, also clang and its libFuzzer and sanitizer runtimes (make fuzz).
[ "${1:-}" = "--fuzz" ] && PACKAGES="$PACKAGES clang libclang-rt-14-dev"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
# Node.js and npm (the language server's tests and the VS Code extension), unless
# some other install already provides them.
command -v node >/dev/null 2>&1 || missing="$missing nodejs"
command -v npm >/dev/null 2>&1 || missing="$missing npm"
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "unitpack needs these Debian packages; run:" >&2
  echo "  sudo apt-get install -y$missing" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq || true
apt-get install -y -qq --no-install-recommends $missing
