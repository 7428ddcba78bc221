#!/usr/bin/env bash
# The main job: builds everything, creates a wm6 device, boots it, installs the product when its
# package exists, then shows the emulator window when a display is present, or else keeps the
# device running headless, writes a screenshot and prints how to drive it.
#   scripts/run-device.sh [--fresh] [DEVICE_DIR]     (default: ./device)
# A device folder from an earlier run is reused (its files and registry kept, its programs
# brought up to date with the build); --fresh makes a new device instead. $PPC_BUILD_DIR picks
# the build folder (default: ./build).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${PPC_BUILD_DIR:-$here/build}
fresh=0
if [ "${1:-}" = "--fresh" ]; then
    fresh=1
    shift
fi
dev=${1:-$here/device}
"$here/scripts/setup.sh" "$build"
ppc=$build/bin/ppc
window=$build/bin/ppc-window

# A device left running by an earlier run is stopped, so that it boots what was just built.
if [ -S "$dev/run/ppc.sock" ] && "$ppc" -d "$dev" settle >/dev/null 2>&1; then
    "$ppc" -d "$dev" shutdown
fi
if [ -f "$dev/device.conf" ] && [ "$fresh" = 1 ]; then
    rm -rf "${dev:?}/fs" "$dev/run" "$dev/registry.reg" "$dev/device.conf" "$dev/screen.png"
fi
if [ -f "$dev/device.conf" ]; then
    cp -R "$build/device/." "$dev/fs/"
else
    "$ppc" create "$dev" --profile wm6
fi
"$ppc" boot "$dev"

pkg=$build/packages/dknob.cab
if [ -f "$pkg" ]; then
    "$ppc" -d "$dev" install "$pkg" || echo "run-device: the product could not be installed" >&2
else
    echo "run-device: no product package in $pkg; the device runs without it" >&2
fi

if [ -n "${DISPLAY:-}" ]; then
    echo "The emulator window shows the device: the mouse is the stylus, the keyboard its keys."
    echo "Closing the window leaves the device running; '$ppc -d $dev shutdown' stops it."
    if "$window" "$dev"; then
        exit 0
    fi
    echo "run-device: no emulator window on display $DISPLAY; the device keeps running headless" >&2
fi

"$ppc" -d "$dev" settle || true
if "$ppc" -d "$dev" screenshot "$dev/screen.png"; then
    echo "Screenshot: $dev/screen.png"
fi
cat <<MSG
The device is running headless in $dev. Drive it with ppc, for example:
  $ppc -d $dev windows
  $ppc -d $dev tap 120 160
  $ppc -d $dev run '\\Windows\\notes.exe'
  $ppc -d $dev screenshot screen.png
  $ppc -d $dev uninstall 'Deft Knob'
  $ppc -d $dev shutdown
To watch it in a window on a desktop: $window $dev
MSG
