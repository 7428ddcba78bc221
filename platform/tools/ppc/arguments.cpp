// ppc's command line.
#include "arguments.h"

#include "base/text.h"

#include <climits>
#include <ctime>

namespace ppc {

// Turns the words of a command line into typed values and touches no device itself. A parser
// checks the number of words, their spelling and their ranges, with numbers read through Int and
// dates through ParseTime, and answers false when the words do not fit. ParseBoot, ParseRegData,
// ParseTrace and ParsePower write their results while they read, so after false a caller must not
// use what they left. Where a zone is given, the time is taken as local and shifted to UTC here,
// so that callers handle one kind of instant.
bool Int(const std::string& s, long long* v) { return control::ParseNumber(s, v); }

// timegm reads the fields as UTC, so the host's time zone has no part in the result:
// "1970-01-02T00:00:00" gives 86400 seconds, stored as 86400000.
bool ParseTime(const std::string& s, int64_t* utcMs)
{
    struct tm t{};
    if (!strptime(s.c_str(), "%Y-%m-%dT%H:%M:%S", &t) &&
        !strptime(s.c_str(), "%Y-%m-%d %H:%M:%S", &t))
        return false;
    *utcMs = int64_t(timegm(&t)) * 1000;
    return true;
}

// When --profile is repeated the last one wins. The loop ends one word early so that a[i + 1]
// exists. The name itself is not checked here.
std::string CreateProfile(const Args& a)
{
    std::string profile = "wm6";
    for (size_t i = 0; i + 1 < a.size(); ++i)
        if (a[i] == "--profile") profile = a[i + 1];
    return profile;
}

bool ParseBoot(const Args& a, BootOptions* o)
{
    // Kept apart from zone, because 0 is a zone that can be asked for.
    bool zoned = false;
    long long zone = 0;
    // An option that takes a value skips it with the extra ++i. If its value is absent or out of
    // range, the condition fails and the word ends in the last branch, which refuses the whole
    // line.
    for (size_t i = 0; i < a.size(); ++i) {
        int64_t utc = 0;
        if (a[i] == "--virtual-time") {
            o->virtualTime = true;
        } else if (a[i] == "--window") {
            o->window = true;
        } else if (a[i] == "--time" && i + 1 < a.size() && ParseTime(a[i + 1], &utc)) {
            o->clock = control::StartClock{utc, 0};
            ++i;
        } else if (a[i] == "--zone" && i + 1 < a.size() && Int(a[i + 1], &zone) &&
                   zone >= -14 * 60 && zone <= 14 * 60) {
            zoned = true;
            ++i;
        } else {
            return false;
        }
    }
    // A zone says how to read a given time; without one there is no clock to shift.
    if (zoned && !o->clock) return false;
    if (o->clock) {   // the time given is the device's local time
        // Done after the loop, because --zone may stand before --time. With 12:00 and --zone 120
        // the clock becomes 10:00 UTC with zoneMinutes 120.
        o->clock->utcMs -= zone * 60000;
        o->clock->zoneMinutes = int(zone);
    }
    return true;
}

// The numbers stored in *t are the Win32 registry types: 1 REG_SZ, 2 REG_EXPAND_SZ, 3 REG_BINARY,
// 4 REG_DWORD, 7 REG_MULTI_SZ. FormatValue in ppc.cpp tells them apart by the same numbers.
bool ParseRegData(const std::string& type, const std::string& value, uint32_t* t,
                  std::vector<uint8_t>* out, std::string* error)
{
    std::vector<uint8_t>& data = *out;
    data.clear();
    // Appends a string as UTF-16, low byte first, with its 16-bit zero: "A" becomes 41 00 00 00.
    auto text = [&data](const std::u16string& s) {
        for (char16_t c : s) { data.push_back(uint8_t(c)); data.push_back(uint8_t(c >> 8)); }
        data.push_back(0);
        data.push_back(0);
    };
    if (type == "sz" || type == "expand_sz") {
        *t = type == "sz" ? 1 : 2;
        text(base::Utf8ToUtf16(value));
    } else if (type == "multi_sz") {
        *t = 7;
        size_t start = 0;
        for (;;) {   // items separated by '|'
            size_t bar = value.find('|', start);
            // For the last item bar is npos, and substr cuts the huge count down to what is left
            // of the value.
            text(base::Utf8ToUtf16(value.substr(start, bar - start)));
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        // One more 16-bit zero ends the list: "a|b" is stored as 61 00 00 00 62 00 00 00 00 00.
        data.push_back(0);
        data.push_back(0);
    } else if (type == "dword") {
        long long v;
        if (!Int(value, &v)) { *error = "not a number: " + value; return false; }
        // A DWORD holds 32 bits; a negative number is taken as its two's complement.
        if (v < INT32_MIN || v > int64_t(UINT32_MAX)) {
            *error = "not a 32-bit number: " + value;
            return false;
        }
        *t = 4;
        // Low byte first: 0x12345678 gives 78 56 34 12, and -1 gives four FF bytes.
        for (int i = 0; i < 4; ++i) data.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    } else if (type == "binary") {
        *t = 3;
        std::string hex;
        // Commas and blanks are separators for the eye, so "01,02 ff" and "0102ff" give the same
        // three bytes.
        for (char c : value) if (c != ',' && c != ' ') hex += c;
        if (hex.size() % 2) { *error = "binary data needs whole bytes: " + value; return false; }
        for (size_t i = 0; i < hex.size(); i += 2) {
            long long b;
            // The 0x prefix makes Int read the pair as hexadecimal; without it "10" would be ten
            // and "08" would be taken as octal.
            if (!Int("0x" + hex.substr(i, 2), &b)) { *error = "not hex: " + value; return false; }
            data.push_back(uint8_t(b));
        }
    } else {
        *error = "unknown value type " + type;
        return false;
    }
    return true;
}

bool ParseTrace(const Args& a, TraceOptions* o)
{
    long long pid = 0, hwnd = 0, count = -1;
    // Zero is refused, so that 0 for pid and hwnd and -1 for count can stand for an option that
    // was not given. The upper limit makes the casts to uint32_t below lossless.
    auto number = [&](size_t i, long long* v) {
        return i + 1 < a.size() && Int(a[i + 1], v) && *v > 0 && *v <= 0xFFFFFFFFLL;
    };
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == "--messages") o->messages = true;
        else if (a[i] == "--pid" && number(i, &pid)) ++i;
        else if (a[i] == "--hwnd" && number(i, &hwnd)) ++i;
        else if (a[i] == "--count" && number(i, &count)) ++i;
        else return false;
    }
    o->pid = uint32_t(pid);
    o->hwnd = uint32_t(hwnd);
    o->count = count;
    return true;
}

bool ParseStylus(const std::string& cmd, const Args& a, int* x, int* y, uint32_t* ms)
{
    long long vx = 0, vy = 0, vms = 0;
    // A coordinate that does not fit an int would land somewhere else on the screen.
    if (a.size() < 2 || !Int(a[0], &vx) || !Int(a[1], &vy) || vx < INT_MIN || vx > INT_MAX ||
        vy < INT_MIN || vy > INT_MAX)
        return false;
    // The third word is read for hold alone; for the other commands *ms becomes 0.
    if (cmd == "hold" && (a.size() < 3 || !Int(a[2], &vms) || vms < 0 || vms > UINT32_MAX))
        return false;
    *x = int(vx);
    *y = int(vy);
    *ms = uint32_t(vms);
    return true;
}

bool ParseKey(const Args& a, uint8_t* vk, int* direction)
{
    long long v;
    // a.empty() is tested first because the rest of the condition reads a[0]. 1 to 254 is the
    // Win32 range of virtual-key codes.
    if (a.empty() || !Int(a[0], &v) || v < 1 || v > 254 || a.size() > 2 ||
        (a.size() == 2 && a[1] != "down" && a[1] != "up"))
        return false;
    *vk = uint8_t(v);
    *direction = a.size() == 2 ? (a[1] == "down" ? 1 : 0) : -1;
    return true;
}

bool ParseRun(const Args& a, std::string* image, std::string* arguments, bool* wait)
{
    if (a.empty()) return false;
    *image = a[0];
    *wait = false;
    arguments->clear();
    for (size_t i = 1; i < a.size(); ++i) {
        // --wait is taken out wherever it stands after the image: "one --wait two" gives the
        // arguments "one two" and sets *wait.
        if (a[i] == "--wait") { *wait = true; continue; }
        if (!arguments->empty()) *arguments += ' ';
        *arguments += a[i];
    }
    return true;
}

// Fields whose option is absent keep what the record held, so a caller can fill it with the
// present state first, as Power in ppc.cpp does.
bool ParsePower(const Args& a, proto::PowerRecord* p, std::string* error)
{
    const char* usage = "power --percent 0-100|255 --ac 0|1|255 [--flag F]";
    // Words come in pairs of option and value, so an odd count means that one half is lacking.
    if (a.empty() || a.size() % 2) { *error = usage; return false; }
    for (size_t i = 0; i + 1 < a.size(); i += 2) {
        long long v;
        if (!Int(a[i + 1], &v)) { *error = "not a number: " + a[i + 1]; return false; }
        // 255 is the platform's "unknown" for the percentage and the AC line.
        if (a[i] == "--percent" && ((v >= 0 && v <= 100) || v == 255))
            p->batteryLifePercent = uint8_t(v);
        else if (a[i] == "--ac" && (v == 0 || v == 1 || v == 255)) p->acLineStatus = uint8_t(v);
        else if (a[i] == "--flag" && v >= 0 && v <= 255) p->batteryFlag = uint8_t(v);
        else { *error = usage; return false; }
    }
    return true;
}

// The shift has the same sign as in ParseBoot: 09:41 with --zone -300 is 14:41 UTC. Two or four
// words are accepted, no other number.
bool ParseTimeSet(const Args& a, int64_t* utcMs, int* zoneMinutes)
{
    int64_t utc;
    if (a.size() < 2 || a[0] != "set" || !ParseTime(a[1], &utc)) return false;
    long long zone = 0;
    if (a.size() != 2 && (a.size() != 4 || a[2] != "--zone" || !Int(a[3], &zone) ||
                          zone < -14 * 60 || zone > 14 * 60))
        return false;
    *utcMs = utc - zone * 60000;
    *zoneMinutes = int(zone);
    return true;
}

// Six digits keep the colour within 24 bits. Red and blue then change places and green stays:
// FF8000 becomes 0x000080FF.
bool ParseSysColor(const Args& a, int* index, uint32_t* colorref)
{
    long long i, rgb;
    const long long colours = proto::kSysColorCount;
    if (a.size() < 2 || !Int(a[0], &i) || i < 0 || i >= colours || a[1].size() != 6 ||
        !Int("0x" + a[1], &rgb))
        return false;
    *index = int(i);
    *colorref = uint32_t(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
    return true;
}

// A parameter left out is 0. A negative one is taken as its two's complement, so -1 sets all 64
// bits.
bool ParsePost(const Args& a, uint32_t* hwnd, uint32_t* msg, uint64_t* wParam, uint64_t* lParam)
{
    long long h, m, wp = 0, lp = 0;
    if (a.size() < 2 || !Int(a[0], &h) || !Int(a[1], &m) || (a.size() > 2 && !Int(a[2], &wp)) ||
        (a.size() > 3 && !Int(a[3], &lp)))
        return false;
    *hwnd = uint32_t(h);
    *msg = uint32_t(m);
    *wParam = uint64_t(wp);
    *lParam = uint64_t(lp);
    return true;
}

// 0 is accepted; 4294967295 is the longest step.
bool ParseAdvance(const Args& a, uint32_t* ms)
{
    long long v = 0;
    if (a.empty() || !Int(a[0], &v) || v < 0 || v > UINT32_MAX) return false;
    *ms = uint32_t(v);
    return true;
}

// Checks that the number fits, not that it is a quarter turn; the angle goes to the caller as
// given.
bool ParseRotate(const Args& a, int* degrees)
{
    long long v;
    // Degrees that do not fit an int would turn the screen to some other angle.
    if (a.size() != 1 || !Int(a[0], &v) || v < INT_MIN || v > INT_MAX) return false;
    *degrees = int(v);
    return true;
}

}  // namespace ppc
