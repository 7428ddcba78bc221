#!/bin/sh
# Compiles every product source, syntax only, against mingw-w64's 32-bit Win32 headers: the
# product is plain CE code, and nothing in it may depend on the simulated device's SDK.
# What exists on CE alone comes from src/ce/cecompat.h; <aygshell.h>, <pkfuncs.h> and
# <ce_setup.h>, which a desktop SDK does not have, lead to it. The resource script goes through
# mingw's windres.
#
#   scripts/check-mingw.sh [SOURCE...]          (default: every .cpp and .rc under src/)
#   scripts/check-mingw.sh --prepare DIR        the headers precompiled once into DIR
#   scripts/check-mingw.sh --with DIR SOURCE... each source checked on DIR's precompiled headers
#
# The Win32 headers take nearly all of the time of each source; the build precompiles them
# once (--prepare) and CTest checks each source on its own (--with), so the check spreads over
# the cores.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
cxx=${MINGW_CXX:-i686-w64-mingw32-g++}
windres=${MINGW_WINDRES:-i686-w64-mingw32-windres}
if ! command -v "$cxx" >/dev/null 2>&1; then
    echo "check-mingw: $cxx not found (apt-get install g++-mingw-w64-i686)" >&2
    exit 2
fi
flags="-std=c++20 -Wall -Wextra -Wno-unused-parameter -Winvalid-pch -DUNICODE -D_UNICODE"

# The shims and a precompiled cecompat.h (with <windows.h> and the shell headers it includes).
prepare() {
    mkdir -p "$1"
    for header in aygshell.h pkfuncs.h ce_setup.h cecompat.h; do
        printf '#include "%s/src/ce/cecompat.h"\n' "$root" > "$1/$header.new"
        if cmp -s "$1/$header.new" "$1/$header"; then rm "$1/$header.new"; else mv "$1/$header.new" "$1/$header"; fi
    done
    # Written aside and renamed, so that a check running meanwhile never reads half a file.
    "$cxx" $flags -I"$root/src" -x c++-header "$1/cecompat.h" -o "$1/cecompat.h.gch.new" \
        -MD -MF "$1/cecompat.h.d" -MT "$1/cecompat.h.gch"
    mv "$1/cecompat.h.gch.new" "$1/cecompat.h.gch"
}

case ${1:-} in
--prepare)
    [ $# -eq 2 ] || { echo "usage: check-mingw.sh --prepare DIR" >&2; exit 2; }
    prepare "$2"
    exit 0
    ;;
--with)
    [ $# -ge 3 ] || { echo "usage: check-mingw.sh --with DIR SOURCE..." >&2; exit 2; }
    headers=$2
    shift 2
    if [ ! -f "$headers/cecompat.h.gch" ]; then
        # Not prepared (the build's mingw_check_headers was not built): headers of its own.
        headers=$(mktemp -d)
        trap 'rm -rf "$headers"' EXIT
        prepare "$headers"
    fi
    ;;
*)
    headers=$(mktemp -d)
    trap 'rm -rf "$headers"' EXIT
    prepare "$headers"
    ;;
esac

if [ $# -eq 0 ]; then
    set -- $(cd "$root" && find -L src \( -name '*.cpp' -o -name '*.rc' \) -not -path 'src/ce/*' | sort)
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
    case $source in
    *.rc)
        if ! command -v "$windres" >/dev/null 2>&1; then
            echo "check-mingw: $windres not found; $source not checked" >&2
            continue
        fi
        if ! (cd "$(dirname "$source")" &&
              "$windres" -DUNICODE -i "$(basename "$source")" -O coff -o /dev/null); then
            echo "check-mingw: $source does not compile with windres" >&2
            status=1
        fi
        ;;
    *)
        if ! "$cxx" $flags -fsyntax-only -I"$root/src" -I"$headers" -include "$headers/cecompat.h" \
                "$source"; then
            echo "check-mingw: $source does not compile against the Win32 headers" >&2
            status=1
        fi
        ;;
    esac
done

[ $status -eq 0 ] && echo "check-mingw: $count files compile against mingw-w64's Win32 headers"
exit $status
