// A recording stand-in for the platform calls the product's logic makes, linked into the unit
// tests in place of the device's: a test sets the scene (registry values, the foreground window,
// the time, the taskbar's size) and then sees what the product read, moved, painted and
// repainted. Calls it does not stand in for go to the real client library, which ends a process
// that no device started.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace fake {

inline HWND Window(uintptr_t id) { return reinterpret_cast<HWND>(id); }

// Moves and invalidations count in one sequence, so that a test sees which came first.
struct Move {
    HWND hwnd;
    int x, y, width, height;
    BOOL repaint;
    int order;
};

struct Invalidation {
    HWND hwnd;
    bool whole;
    BOOL erase;
    RECT rect;   // when not whole
    int order;
};

struct Posted {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    bool operator==(const Posted&) const = default;
};

struct Fill {
    TRIVERTEX left, right;
    ULONG mode;
};

inline SYSTEM_POWER_STATUS_EX PowerReading(BYTE ac, BYTE flag, BYTE percent)
{
    SYSTEM_POWER_STATUS_EX status = {};
    status.ACLineStatus = ac;
    status.BatteryFlag = flag;
    status.BatteryLifePercent = percent;
    return status;
}

struct Platform {
    // Registry: "root\key" (lower case) -> value name (lower case) -> type and bytes.
    struct Value {
        DWORD type;
        std::vector<BYTE> data;
    };
    std::map<std::u16string, std::map<std::u16string, Value>> registry;
    int keysOpened = 0;

    // Windows and the screen.
    HWND foreground = nullptr;
    HWND desktop = Window(0xD0);
    HWND taskbar = Window(0x7B);
    RECT taskbarClient = {0, 0, 240, 26};
    int screenWidth = 240;
    int dpi = 96;
    DWORD osMajor = 5, osMinor = 2;
    std::map<HWND, LONG_PTR> userData;
    std::map<HWND, BOOL> enabled;

    // Time and text: every character measures charWidth pixels.
    bool clock24 = false;
    WORD hour = 9, minute = 5;
    int charWidth = 7;
    std::vector<std::u16string> measured;

    // System colours by index (without the index flag) and the flags they were asked with.
    std::map<int, COLORREF> sysColors;
    std::vector<int> sysColorIndexes;

    // Power: what GetSystemPowerStatusEx reports, unless it fails; how often it was asked.
    SYSTEM_POWER_STATUS_EX power = PowerReading(AC_LINE_ONLINE, BATTERY_FLAG_HIGH, 100);
    bool powerFails = false;
    int powerPolls = 0;
    BOOL powerUpdateAsked = FALSE;      // fUpdate of the last poll

    // What the product did.
    std::vector<Move> moves;
    std::vector<Invalidation> invalidations;
    int windowCalls = 0;                    // moves and invalidations so far
    std::vector<Fill> fills;
    std::vector<HBRUSH> rectFills;          // FillRect's brushes
    std::vector<COLORREF> brushesCreated;
    std::vector<HGDIOBJ> objectsDeleted;
    std::vector<std::pair<HWND, UINT_PTR>> timersSet, timersKilled;
    std::vector<UINT> timerPeriods;         // SetTimer's periods, in the order set
    std::vector<Posted> posted;
    HWND capture = nullptr;
    std::vector<HWND> destroyed;
    std::vector<UINT> defaultHandled;       // messages given to DefWindowProcW
    std::vector<std::pair<HWND, int>> shown;   // ShowWindow
};

// The scene, reset by Reset() to the defaults above.
Platform& Device();
void Reset();

// Sets a value as RegSetValueExW would store it.
void SetValue(HKEY root, const std::u16string& key, const std::u16string& name, DWORD type,
              const std::vector<BYTE>& data);
void SetDword(HKEY root, const std::u16string& key, const std::u16string& name, DWORD value);

}  // namespace fake
