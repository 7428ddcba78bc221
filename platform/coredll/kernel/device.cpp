// Device information: version, power and the hardware control call.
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
    // The server always has the current reading, so fUpdate changes nothing here; the status
    // page shows it.
    proto::PowerStatus::Reply r;
    proto::ViewPower shown;
    if (const proto::StatusPage* view = View(); view && ReadRecord(view->power, shown)) {
        r.power.acLineStatus = shown.acLineStatus;
        r.power.batteryFlag = shown.batteryFlag;
        r.power.batteryLifePercent = shown.batteryLifePercent;
        r.power.batteryLifeTime = shown.batteryLifeTime;
        r.power.batteryFullLifeTime = shown.batteryFullLifeTime;
        r.power.backupFlag = shown.backupFlag;
        r.power.backupPercent = shown.backupPercent;
    } else {
        r = Call(proto::PowerStatus{});
    }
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

}  // extern "C"
