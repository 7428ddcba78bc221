// ppc's command line, read apart from what it does: each function takes the words after the
// command's name and says whether they are good, with what they ask for.
#pragma once

#include "control.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ppc {

using Args = std::vector<std::string>;

bool Int(const std::string& s, long long* v);   // decimal, 0x hex or 0 octal
// "YYYY-MM-DDTHH:MM:SS" (or with a blank for the T) as UTC milliseconds.
bool ParseTime(const std::string& s, int64_t* utcMs);

// create DIR [--profile P]: the words after DIR; the profile asked for, "wm6" by default.
std::string CreateProfile(const Args& a);

// boot DIR [--virtual-time] [--window] [--time T [--zone MINUTES]]: the words after DIR.
struct BootOptions {
    bool virtualTime = false;
    bool window = false;
    std::optional<control::StartClock> clock;   // the device's local time, as UTC and zone
};
bool ParseBoot(const Args& a, BootOptions* options);

// reg set KEY NAME TYPE DATA: the value's type and bytes; error says what is wrong.
bool ParseRegData(const std::string& type, const std::string& value, uint32_t* regType,
                  std::vector<uint8_t>* data, std::string* error);

struct TraceOptions {
    uint32_t pid = 0, hwnd = 0;
    bool messages = false;
    long long count = -1;   // lines to print; -1 until the device stops
};
bool ParseTrace(const Args& a, TraceOptions* options);

// tap|down|move|up X Y, hold X Y MS: coordinates within int, a hold's length within 32 bits.
bool ParseStylus(const std::string& cmd, const Args& a, int* x, int* y, uint32_t* ms);

// key VK [down|up]: down is 1, up 0, a press (both) -1.
bool ParseKey(const Args& a, uint8_t* vk, int* direction);

// run CEPATH [ARGS...] [--wait]: the arguments joined by blanks.
bool ParseRun(const Args& a, std::string* image, std::string* arguments, bool* wait);

// power --percent N --ac A [--flag F] ...: sets what is given in record.
bool ParsePower(const Args& a, proto::PowerRecord* record, std::string* error);

// time set T [--zone MINUTES]: the UTC instant and the zone.
bool ParseTimeSet(const Args& a, int64_t* utcMs, int* zoneMinutes);

// syscolor INDEX RRGGBB: the index and the colour as a COLORREF (0x00BBGGRR).
bool ParseSysColor(const Args& a, int* index, uint32_t* colorref);

// post HWND MSG [WPARAM [LPARAM]].
bool ParsePost(const Args& a, uint32_t* hwnd, uint32_t* msg, uint64_t* wParam, uint64_t* lParam);

// advance MS (up to 32 bits); rotate DEGREES (within int).
bool ParseAdvance(const Args& a, uint32_t* ms);
bool ParseRotate(const Args& a, int* degrees);

}  // namespace ppc
