#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the emulator window need, when run as
# root; otherwise prints the apt-get line to run. Then configures and builds the project, or
# only the targets named.
#   scripts/setup.sh [BUILD_DIR [TARGET...]]      (default: build, everything)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
[ $# -gt 0 ] && shift

packages="g++ cmake ninja-build pkg-config googletest libgtest-dev libbenchmark-dev \
libfreetype-dev libpng-dev libsdl2-dev fonts-wine fonts-dejavu-core llvm clang \
libclang-rt-dev g++-mingw-w64-i686 xvfb xdotool python3 faketime tzdata gcab libgcab-dev \
libmspack-dev libxml2-dev libicu-dev"

missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    if [ "$(id -u)" = 0 ]; then
        echo "Installing:$missing"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq >/dev/null 2>&1 || true
        apt-get install -y -qq $missing >/dev/null
    else
        echo "Missing packages. Run as root:" >&2
        echo "  apt-get install -y$missing" >&2
        exit 2
    fi
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ $# -gt 0 ]; then
    cmake --build "$build" -j "$(nproc)" --target "$@"
else
    cmake --build "$build" -j "$(nproc)"
fi
