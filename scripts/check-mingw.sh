#!/bin/sh
# Compiles every product source, syntax only, against mingw-w64's 32-bit Win32 headers: the
# product is plain CE code, and nothing in it may depend on the simulated device's SDK.
# What exists on CE alone comes from src/ce/cecompat.h; <aygshell.h>, <pkfuncs.h> and
# <ce_setup.h>, which a desktop SDK does not have, lead to it. The resource script goes through
# mingw's windres.
#
#   scripts/check-mingw.sh [SOURCE...]     (default: every .cpp under src/)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
cxx=${MINGW_CXX:-i686-w64-mingw32-g++}
windres=${MINGW_WINDRES:-i686-w64-mingw32-windres}
if ! command -v "$cxx" >/dev/null 2>&1; then
    echo "check-mingw: $cxx not found (apt-get install g++-mingw-w64-i686)" >&2
    exit 2
fi

shim=$(mktemp -d)
trap 'rm -rf "$shim"' EXIT
for header in aygshell.h pkfuncs.h ce_setup.h; do
    printf '#include "%s/src/ce/cecompat.h"\n' "$root" > "$shim/$header"
done

if [ $# -eq 0 ]; then
    set -- $(cd "$root" && find -L src -name '*.cpp' -not -path 'src/ce/*' | sort)
fi
if [ $# -eq 0 ]; then
    echo "check-mingw: no product sources under $root/src" >&2
    exit 1
fi

status=0
count=0
for source in "$@"; do
    case $source in /*) ;; *) source=$root/$source ;; esac
    count=$((count + 1))
    if ! "$cxx" -std=c++20 -fsyntax-only -Wall -Wextra -Wno-unused-parameter \
            -DUNICODE -D_UNICODE -I"$root/src" -I"$shim" -include "$root/src/ce/cecompat.h" \
            "$source"; then
        echo "check-mingw: $source does not compile against the Win32 headers" >&2
        status=1
    fi
done

for script in $(cd "$root" && find -L src -name '*.rc' | sort); do
    if ! command -v "$windres" >/dev/null 2>&1; then
        echo "check-mingw: $windres not found; $script not checked" >&2
        continue
    fi
    count=$((count + 1))
    if ! (cd "$root/$(dirname "$script")" &&
          "$windres" -DUNICODE -i "$(basename "$script")" -O coff -o "$shim/resources.o"); then
        echo "check-mingw: $script does not compile with windres" >&2
        status=1
    fi
done

[ $status -eq 0 ] && echo "check-mingw: $count files compile against mingw-w64's Win32 headers"
exit $status
