// The registry a new device starts from, as a device's ROM holds it: `ppc create` writes it as
// the device's registry file, and the server starts from it again when that file is missing or
// cannot be read.
#pragma once

namespace reg {

inline constexpr char kDefaultRegistry[] =
    "REGEDIT4\n\n"
    "[HKEY_CURRENT_USER\\ControlPanel\\Owner]\n\"Name\"=\"Pocket PC User\"\n\n"
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Shell]\n\"AnalogClock\"=dword:00000000\n\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Color]\n\"8\"=hex:10,55,b5,00\n\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Shell\\Taskbar]\n\"LimitedClock\"=dword:00000000\n\n"
    // Web pages open in the help viewer.
    "[HKEY_CLASSES_ROOT\\.htm]\n@=\"htmlfile\"\n\n"
    "[HKEY_CLASSES_ROOT\\.html]\n@=\"htmlfile\"\n\n"
    "[HKEY_CLASSES_ROOT\\htmlfile\\Shell\\Open\\Command]\n@=\"\\\\Windows\\\\peghelp.exe file:%1\"\n\n";

}  // namespace reg
