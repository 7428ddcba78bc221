#!/usr/bin/env bash
# The main job: builds the device and the product (no tests), creates a wm6 device, boots it,
# installs the product when its package exists, then shows the emulator window when a display
# is present, or else keeps the device running headless, writes a screenshot once the product
# has painted and prints how to drive it.
#   scripts/run-device.sh [--fresh] [DEVICE_DIR]     (default: ./device)
# A device folder from an earlier run is reused (its files and registry kept, its programs
# brought up to date with the build); --fresh makes a new device instead. $PPC_BUILD_DIR picks
# the build folder (default: ./build). Each stage prints one line; the build's own output goes
# to BUILD_DIR/run-device.log.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${PPC_BUILD_DIR:-$here/build}
fresh=0
if [ "${1:-}" = "--fresh" ]; then
    fresh=1
    shift
fi
dev=${1:-$here/device}
ppc=$build/bin/ppc
window=$build/bin/ppc-window
log=$build/run-device.log

stage() { printf 'run-device: %s\n' "$*"; }

stage "building the device and the product in $build (log: $log)"
mkdir -p "$build"
if ! "$here/scripts/setup.sh" "$build" device >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "run-device: the build failed; see $log" >&2
    exit 1
fi

# A device left running by an earlier run is stopped, so that it boots what was just built.
if [ -S "$dev/run/ppc.sock" ] && "$ppc" -d "$dev" settle >/dev/null 2>&1; then
    stage "stopping the device left running in $dev"
    "$ppc" -d "$dev" shutdown
fi
if [ -f "$dev/device.conf" ] && [ "$fresh" = 1 ]; then
    rm -rf "${dev:?}/fs" "$dev/run" "$dev/registry.reg" "$dev/device.conf" "$dev/screen.png"
fi
if [ -f "$dev/device.conf" ]; then
    stage "updating the programs of the device in $dev"
    cp -R "$build/device/." "$dev/fs/"
else
    stage "creating a wm6 device in $dev"
    "$ppc" create "$dev" --profile wm6
fi
stage "booting it"
"$ppc" boot "$dev"

pkg=$build/packages/dknob.cab
product=0
if [ -f "$pkg" ]; then
    stage "installing the product"
    if "$ppc" -d "$dev" install "$pkg" >/dev/null; then
        product=1
    else
        echo "run-device: the product could not be installed" >&2
    fi
else
    echo "run-device: no product package in $pkg; the device runs without it" >&2
fi

if [ -n "${DISPLAY:-}" ]; then
    stage "opening the emulator window: the mouse is the stylus, the keyboard its keys"
    echo "Closing the window leaves the device running; '$ppc -d $dev shutdown' stops it."
    if "$window" "$dev"; then
        exit 0
    fi
    echo "run-device: no emulator window on display $DISPLAY; the device keeps running headless" >&2
fi

# The installer starts the product; its smart button is placed and painted at its first
# half-second poll. Wait (up to five seconds) for its windows, then for a poll and a paint.
if [ "$product" = 1 ]; then
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        "$ppc" -d "$dev" windows 2>/dev/null | grep -q MxWndClass && break
        sleep 0.5
    done
    "$ppc" -d "$dev" advance 1500 >/dev/null 2>&1 || sleep 1.5
fi
"$ppc" -d "$dev" settle >/dev/null 2>&1 || true
if "$ppc" -d "$dev" screenshot "$dev/screen.png"; then
    stage "screenshot: $dev/screen.png"
fi
# Paths as typed from here, so that the commands below can be pasted as they are.
show() { case "$1" in "$PWD"/*) echo "${1#"$PWD"/}" ;; *) echo "$1" ;; esac; }
p=$(show "$ppc")
d=$(show "$dev")
cat <<MSG
The device is running headless in $d. Drive it with ppc, for example:
  $p -d $d hold 228 13 600        # tap and hold the smart button: the task bar shows
  $p -d $d tap 228 13             # a tap on it closes or hides the program in front
  $p -d $d run '\\Windows\\notes.exe'
  $p -d $d screenshot screen.png
  $p -d $d windows
  $p -d $d uninstall 'Deft Knob'
  $p -d $d shutdown
To watch it in a window on a desktop: $(show "$window") $d
MSG
