// Device information: version, power, locale and the hardware control call.
#include "../client.h"

#include <pkfuncs.h>

#include <algorithm>
#include <cstring>

using namespace coredll;

extern "C" {

BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW info)
{
    if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const ProcessInfo& p = Process();
    info->dwMajorVersion = p.osMajor;
    info->dwMinorVersion = p.osMinor;
    info->dwBuildNumber = p.osBuild;
    info->dwPlatformId = VER_PLATFORM_WIN32_CE;
    info->szCSDVersion[0] = 0;
    return TRUE;
}

BOOL WINAPI GetSystemPowerStatusEx(PSYSTEM_POWER_STATUS_EX status, BOOL update)
{
    if (!status) return FALSE;
    // The server always has the current reading, so fUpdate changes nothing here.
    proto::PowerStatus::Reply r = Call(proto::PowerStatus{});
    status->ACLineStatus = r.power.acLineStatus;
    status->BatteryFlag = r.power.batteryFlag;
    status->BatteryLifePercent = r.power.batteryLifePercent;
    status->Reserved1 = 0;
    status->BatteryLifeTime = r.power.batteryLifeTime;
    status->BatteryFullLifeTime = r.power.batteryFullLifeTime;
    status->Reserved2 = 0;
    status->BackupBatteryFlag = r.power.backupFlag;
    status->BackupBatteryLifePercent = r.power.backupPercent;
    status->Reserved3 = 0;
    status->BackupBatteryLifeTime = BATTERY_LIFE_UNKNOWN;
    status->BackupBatteryFullLifeTime = BATTERY_LIFE_UNKNOWN;
    return TRUE;
}

DWORD WINAPI GetSystemPowerStatusEx2(PSYSTEM_POWER_STATUS_EX2 status, DWORD length, BOOL update)
{
    SYSTEM_POWER_STATUS_EX basic;
    if (!status || !GetSystemPowerStatusEx(&basic, update)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    SYSTEM_POWER_STATUS_EX2 full = {};
    std::memcpy(&full, &basic, sizeof basic);
    full.BatteryChemistry = BATTERY_CHEMISTRY_UNKNOWN;
    const DWORD filled = std::min<DWORD>(length, sizeof full);
    std::memcpy(status, &full, filled);
    return filled;
}

BOOL WINAPI KernelIoControl(DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                            LPDWORD returned)
{
    if (returned) *returned = 0;
    if (code == IOCTL_HAL_REBOOT) {
        Call(proto::SoftReset{0});
        return TRUE;
    }
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

int WINAPI GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size)
{
    bool clock24 = Call(proto::Locale{}).clock24;
    static const char16_t* days[] = {u"Monday", u"Tuesday", u"Wednesday", u"Thursday",
                                     u"Friday", u"Saturday", u"Sunday"};
    static const char16_t* months[] = {u"January", u"February", u"March", u"April", u"May",
                                       u"June", u"July", u"August", u"September", u"October",
                                       u"November", u"December"};
    std::u16string value;
    LCTYPE t = type & 0xFFFF;
    switch (t) {
    case LOCALE_ITIME: value = clock24 ? u"1" : u"0"; break;
    case LOCALE_STIMEFORMAT: value = clock24 ? u"HH:mm:ss" : u"h:mm:ss tt"; break;
    case LOCALE_S1159: value = u"AM"; break;
    case LOCALE_S2359: value = u"PM"; break;
    case LOCALE_STIME: value = u":"; break;
    case LOCALE_SDATE: value = u"/"; break;
    case LOCALE_SSHORTDATE: value = u"M/d/yy"; break;
    case LOCALE_SLONGDATE: value = u"dddd, MMMM dd, yyyy"; break;
    case LOCALE_SYEARMONTH: value = u"MMMM, yyyy"; break;
    case LOCALE_IDATE: value = u"0"; break;
    case LOCALE_ITLZERO: value = clock24 ? u"1" : u"0"; break;
    case LOCALE_SDECIMAL: value = u"."; break;
    case LOCALE_STHOUSAND: value = u","; break;
    case LOCALE_SENGLANGUAGE: value = u"English"; break;
    case LOCALE_SENGCOUNTRY: value = u"United States"; break;
    default:
        if (t >= LOCALE_SDAYNAME1 && t <= LOCALE_SDAYNAME7) value = days[t - LOCALE_SDAYNAME1];
        else if (t >= LOCALE_SMONTHNAME1 && t <= LOCALE_SMONTHNAME12)
            value = months[t - LOCALE_SMONTHNAME1];
        else if (t >= LOCALE_SABBREVDAYNAME1 && t <= LOCALE_SABBREVDAYNAME7)
            value = std::u16string(days[t - LOCALE_SABBREVDAYNAME1]).substr(0, 3);
        else if (t >= LOCALE_SABBREVMONTHNAME1 && t <= LOCALE_SABBREVMONTHNAME12)
            value = std::u16string(months[t - LOCALE_SABBREVMONTHNAME1]).substr(0, 3);
        else {
            SetLastError(ERROR_INVALID_FLAGS);
            return 0;
        }
    }
    if (size == 0) return int(value.size() + 1);
    if (!data || size < int(value.size() + 1)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    CopyOut(value, data, size);
    return int(value.size() + 1);
}

LCID WINAPI GetUserDefaultLCID(void) { return 0x0409; }
LCID WINAPI GetSystemDefaultLCID(void) { return 0x0409; }

}  // extern "C"
