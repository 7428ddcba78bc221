#!/usr/bin/env bash
# The main job: builds everything, creates a wm6 device, boots it, installs the product when its
# package exists, then shows the emulator window when a display is present, or else keeps the
# device running headless, writes a screenshot and prints how to drive it.
#   scripts/run-device.sh [DEVICE_DIR]     (default: ./device)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
dev=${1:-$here/device}
"$here/scripts/setup.sh" "$build"
ppc=$build/bin/ppc

if [ -e "$dev/run/ppc.sock" ] && "$ppc" -d "$dev" settle >/dev/null 2>&1; then
    "$ppc" -d "$dev" shutdown || true
fi
if [ ! -f "$dev/device.conf" ]; then
    "$ppc" create "$dev" --profile wm6
fi
if [ -n "${DISPLAY:-}" ] && [ -x "$build/bin/ppc-window" ]; then
    "$ppc" boot "$dev" &
    boot=$!
    wait $boot
else
    "$ppc" boot "$dev"
fi
pkg=$build/packages/dknob.pkg
if [ -e "$pkg" ]; then
    "$ppc" -d "$dev" install "$pkg" || echo "the product could not be installed" >&2
fi
if [ -n "${DISPLAY:-}" ] && [ -x "$build/bin/ppc-window" ]; then
    exec "$build/bin/ppc-window" "$dev"
fi
"$ppc" -d "$dev" settle
if "$ppc" -d "$dev" screenshot "$dev/screen.png" 2>/dev/null; then
    echo "Screenshot: $dev/screen.png"
fi
cat <<MSG
The device is running headless in $dev. Drive it with ppc, for example:
  $ppc -d $dev windows
  $ppc -d $dev tap 120 160
  $ppc -d $dev run '\\Windows\\notes.exe'
  $ppc -d $dev screenshot screen.png
  $ppc -d $dev shutdown
MSG
