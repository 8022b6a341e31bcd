#!/bin/sh
# make dist: the release archive BUILD/unitpack-VERSION-linux-x86_64.tar.gz,
# built in its own folder BUILD (Release, every library but the C and C++
# runtimes linked statically), laid out as `make install` lays out a prefix,
# with the VS Code extension package in it and the README at its top; then the
# archive is tried on a root folder that has only those runtimes (tests/dist).
set -eu
BUILD=${1:?usage: dist.sh BUILD [JOBS]}
JOBS=${2:-4}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$BUILD"
BUILD=$(cd "$BUILD" && pwd)

JOBS=$JOBS sh "$ROOT/scripts/static-deps.sh" "$BUILD/static"
PKG_CONFIG_PATH="$BUILD/static/prefix/lib/pkgconfig" cmake -S "$ROOT" -B "$BUILD" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DUNITPACK_STATIC_DEPS=ON -DUNITPACK_TESTS=OFF -DUNITPACK_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target unitpack

VERSION=$("$BUILD/unitpack" --version | awk '{ print $2 }')
NAME="unitpack-$VERSION-linux-x86_64"
STAGE="$BUILD/stage/$NAME"
rm -rf "$BUILD/stage"
cmake --install "$BUILD" --prefix "$STAGE" --strip >/dev/null
sh "$ROOT/scripts/vsix.sh" "$BUILD/vscode" "$STAGE" "$BUILD/unitpack-$VERSION.vsix"
cmake --install "$BUILD" --prefix "$STAGE" --strip >/dev/null  # now with the .vsix
cp "$ROOT/README.md" "$STAGE/README.md"
tar -C "$BUILD/stage" --sort=name --owner=0 --group=0 --numeric-owner -czf "$BUILD/$NAME.tar.gz" "$NAME"
echo "dist: $BUILD/$NAME.tar.gz ($(du -h "$BUILD/$NAME.tar.gz" | cut -f1)); the program $(du -h "$STAGE/bin/unitpack" | cut -f1)"
sh "$ROOT/tests/dist/dist_test.sh" "$BUILD/$NAME.tar.gz"
