#!/bin/sh
# Builds static archives of the libraries that Debian ships only as shared ones
# (libzip, libqrencode) for the release build (`make dist`), into DIR/prefix.
# Their sources come from Debian's archive through apt-get: the upstream
# tarballs of the very versions the installed -dev packages were built from,
# checked against the archive's signed index. Debian's patches are not needed
# (libzip's only patch keeps a removed function for the shared library's ABI).
# The features are Debian's: libzip with zlib, bzip2 and OpenSSL; qrencode's
# library without its tools. Run as root (apt-get on a private list folder);
# a second run with the same versions does nothing.
set -eu
DIR=$(mkdir -p "${1:?usage: static-deps.sh DIR}" && cd "$1" && pwd)
PREFIX="$DIR/prefix"

# "libzip 1.7.3-1": the source package and version a binary package came from.
source_of() { dpkg-query -W -f='${source:Package} ${source:Version}' "$1"; }
ZIP_SOURCE=$(source_of libzip-dev)
QR_SOURCE=$(source_of libqrencode-dev)
STAMP="$ZIP_SOURCE; $QR_SOURCE"
[ -f "$PREFIX/.built" ] && [ "$(cat "$PREFIX/.built")" = "$STAMP" ] && exit 0

# apt-get on the machine's own Debian sources, as source indexes, with lists of
# its own, so that the system's apt set-up is left as it is.
APT_DIR="$DIR/apt"
rm -rf "$APT_DIR" "$DIR/src" "$DIR/build" "$PREFIX"
mkdir -p "$APT_DIR/sources.list.d" "$APT_DIR/lists/partial" "$DIR/src"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" > "$APT_DIR/sources.list.d/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] && sed -n 's/^deb \(.*\)/deb-src \1/p' "$f" >> "$APT_DIR/sources.list.d/machine.list"
done
apt_get() {
  apt-get -q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$APT_DIR/sources.list.d" \
    -o Dir::State::Lists="$APT_DIR/lists" -o APT::Sandbox::User=root "$@"
}
apt_get update >/dev/null
(cd "$DIR/src" && apt_get source --tar-only "$(echo "$ZIP_SOURCE" | tr ' ' '=')" "$(echo "$QR_SOURCE" | tr ' ' '=')" >/dev/null)

unpack() {  # the folder an upstream tarball unpacks into
  tar -C "$DIR/src" -xf "$1"
  tar -tf "$1" | head -1 | cut -d/ -f1
}
build() {  # a CMake project from its source folder, static, into PREFIX
  name=$1; shift
  cmake -S "$DIR/src/$name" -B "$DIR/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON "$@" >/dev/null
  cmake --build "$DIR/build/$name" -j "${JOBS:-4}" >/dev/null
  cmake --install "$DIR/build/$name" >/dev/null
}
zip_dir=$(unpack "$DIR"/src/libzip_*.orig.tar.*)
build "$zip_dir" -DENABLE_OPENSSL=ON -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF \
  -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=ON -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
  -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
qr_dir=$(unpack "$DIR"/src/qrencode_*.orig.tar.*)
build "$qr_dir" -DWITH_TOOLS=NO -DWITH_TESTS=NO
echo "$STAMP" > "$PREFIX/.built"
