// The product builds against a desktop Win32 SDK with src/ce/cecompat.h supplying what only CE
// has; the device build uses the platform's SDK headers instead. This file holds the two to each
// other wherever both declare a name: a macro cecompat.h spells otherwise is redefined (an error
// here), a function declared otherwise conflicts, and the structs, enumerations and function
// types must agree field by field.
#include <windows.h>
#include <aygshell.h>
#include <ce_setup.h>
#include <pkfuncs.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstddef>
#include <type_traits>

// The SDK's macros cecompat.h defines too, kept by value and undefined, so that cecompat.h's
// spelling of each is compared by what it means rather than by its text.
constexpr unsigned long long sdk_WS_EX_CAPTIONOKBTN = WS_EX_CAPTIONOKBTN;
constexpr unsigned long long sdk_SYS_COLOR_INDEX_FLAG = SYS_COLOR_INDEX_FLAG;
constexpr unsigned long long sdk_VK_OFF = VK_OFF;
constexpr unsigned long long sdk_IOCTL_HAL_REBOOT = IOCTL_HAL_REBOOT;
constexpr unsigned long long sdk_SHIDIM_FLAGS = SHIDIM_FLAGS;
constexpr unsigned long long sdk_SHIDIF_DONEBUTTON = SHIDIF_DONEBUTTON;
constexpr unsigned long long sdk_SHIDIF_SIZEDLG = SHIDIF_SIZEDLG;
constexpr unsigned long long sdk_SHIDIF_SIZEDLGFULLSCREEN = SHIDIF_SIZEDLGFULLSCREEN;
constexpr unsigned long long sdk_SHIDIF_SIPDOWN = SHIDIF_SIPDOWN;
constexpr unsigned long long sdk_SHIDIF_FULLSCREENNOMENUBAR = SHIDIF_FULLSCREENNOMENUBAR;
constexpr unsigned long long sdk_SHCMBF_EMPTYBAR = SHCMBF_EMPTYBAR;
constexpr unsigned long long sdk_SHCMBF_HIDDEN = SHCMBF_HIDDEN;
constexpr unsigned long long sdk_SHCMBF_HIDESIPBUTTON = SHCMBF_HIDESIPBUTTON;
constexpr auto& sdk_WC_SIPPREF = WC_SIPPREF;
constexpr auto& sdk_szINSTALL_INIT = szINSTALL_INIT;
constexpr auto& sdk_szINSTALL_EXIT = szINSTALL_EXIT;
constexpr auto& sdk_szUNINSTALL_INIT = szUNINSTALL_INIT;
constexpr auto& sdk_szUNINSTALL_EXIT = szUNINSTALL_EXIT;
#undef WS_EX_CAPTIONOKBTN
#undef SYS_COLOR_INDEX_FLAG
#undef VK_OFF
#undef IOCTL_HAL_REBOOT
#undef SHIDIM_FLAGS
#undef SHIDIF_DONEBUTTON
#undef SHIDIF_SIZEDLG
#undef SHIDIF_SIZEDLGFULLSCREEN
#undef SHIDIF_SIPDOWN
#undef SHIDIF_FULLSCREENNOMENUBAR
#undef SHCMBF_EMPTYBAR
#undef SHCMBF_HIDDEN
#undef SHCMBF_HIDESIPBUTTON
#undef WC_SIPPREF
#undef szINSTALL_INIT
#undef szINSTALL_EXIT
#undef szUNINSTALL_INIT
#undef szUNINSTALL_EXIT

// cecompat.h's structs land in a namespace of their own; the functions that take them are
// renamed so that they can be declared beside the SDK's.
#define GetSystemPowerStatusEx cecompat_GetSystemPowerStatusEx
#define SHInitDialog cecompat_SHInitDialog
#define SHCreateMenuBar cecompat_SHCreateMenuBar
namespace cecompat {
#include "ce/cecompat.h"
}
#undef GetSystemPowerStatusEx
#undef SHInitDialog
#undef SHCreateMenuBar

namespace {

#define SAME_FIELD(type, field)                                                                    \
    static_assert(offsetof(cecompat::type, field) == offsetof(::type, field) &&                    \
                      std::is_same_v<decltype(cecompat::type::field), decltype(::type::field)>,    \
                  #type "." #field " is the SDK's")
#define SAME_SIZE(type) static_assert(sizeof(cecompat::type) == sizeof(::type), #type " is the SDK's size")

SAME_SIZE(SYSTEM_POWER_STATUS_EX);
SAME_FIELD(SYSTEM_POWER_STATUS_EX, ACLineStatus);
SAME_FIELD(SYSTEM_POWER_STATUS_EX, BatteryFlag);
SAME_FIELD(SYSTEM_POWER_STATUS_EX, BatteryLifePercent);
SAME_FIELD(SYSTEM_POWER_STATUS_EX, Reserved1);
SAME_FIELD(SYSTEM_POWER_STATUS_EX, BatteryLifeTime);
SAME_FIELD(SYSTEM_POWER_STATUS_EX, BatteryFullLifeTime);
SAME_FIELD(SYSTEM_POWER_STATUS_EX, Reserved2);
SAME_FIELD(SYSTEM_POWER_STATUS_EX, BackupBatteryFlag);
SAME_FIELD(SYSTEM_POWER_STATUS_EX, BackupBatteryLifePercent);
SAME_FIELD(SYSTEM_POWER_STATUS_EX, Reserved3);
SAME_FIELD(SYSTEM_POWER_STATUS_EX, BackupBatteryLifeTime);
SAME_FIELD(SYSTEM_POWER_STATUS_EX, BackupBatteryFullLifeTime);

SAME_SIZE(SHINITDLGINFO);
SAME_FIELD(SHINITDLGINFO, dwMask);
SAME_FIELD(SHINITDLGINFO, hDlg);
SAME_FIELD(SHINITDLGINFO, dwFlags);

SAME_SIZE(SHMENUBARINFO);
SAME_FIELD(SHMENUBARINFO, cbSize);
SAME_FIELD(SHMENUBARINFO, hwndParent);
SAME_FIELD(SHMENUBARINFO, dwFlags);
SAME_FIELD(SHMENUBARINFO, nToolBarId);
SAME_FIELD(SHMENUBARINFO, hInstRes);
SAME_FIELD(SHMENUBARINFO, nBmpId);
SAME_FIELD(SHMENUBARINFO, cBmpImages);
SAME_FIELD(SHMENUBARINFO, hwndMB);
SAME_FIELD(SHMENUBARINFO, clrBk);

// The renamed functions: the same result, and arguments that differ only by the structs above.
static_assert(std::is_same_v<decltype(cecompat::cecompat_GetSystemPowerStatusEx(nullptr, FALSE)),
                             decltype(::GetSystemPowerStatusEx(nullptr, FALSE))>);
static_assert(std::is_same_v<decltype(cecompat::cecompat_SHInitDialog(nullptr)), decltype(::SHInitDialog(nullptr))>);
static_assert(std::is_same_v<decltype(cecompat::cecompat_SHCreateMenuBar(nullptr)),
                             decltype(::SHCreateMenuBar(nullptr))>);

#define SAME_ENUMERATOR(name) static_assert(int(cecompat::name) == int(::name), #name " is the SDK's")
SAME_ENUMERATOR(codeINSTALL_INIT_CONTINUE);
SAME_ENUMERATOR(codeINSTALL_INIT_CANCEL);
SAME_ENUMERATOR(codeINSTALL_EXIT_DONE);
SAME_ENUMERATOR(codeINSTALL_EXIT_UNINSTALL);
SAME_ENUMERATOR(codeUNINSTALL_INIT_CONTINUE);
SAME_ENUMERATOR(codeUNINSTALL_INIT_CANCEL);
SAME_ENUMERATOR(codeUNINSTALL_EXIT_DONE);
static_assert(sizeof(cecompat::codeINSTALL_INIT) == sizeof(::codeINSTALL_INIT));
static_assert(sizeof(cecompat::codeINSTALL_EXIT) == sizeof(::codeINSTALL_EXIT));
static_assert(sizeof(cecompat::codeUNINSTALL_INIT) == sizeof(::codeUNINSTALL_INIT));
static_assert(sizeof(cecompat::codeUNINSTALL_EXIT) == sizeof(::codeUNINSTALL_EXIT));

// The same code units, whatever the character type each side's literals have.
template <class A, size_t N, class B, size_t M> constexpr bool SameText(const A (&a)[N], const B (&b)[M])
{
    if (N != M) return false;
    for (size_t i = 0; i < N; ++i)
        if (static_cast<unsigned long>(a[i]) != static_cast<unsigned long>(b[i])) return false;
    return true;
}

#define SAME_NUMBER(name) static_assert((unsigned long long)(name) == sdk_##name, #name " is the SDK's")
SAME_NUMBER(WS_EX_CAPTIONOKBTN);
SAME_NUMBER(SYS_COLOR_INDEX_FLAG);
SAME_NUMBER(VK_OFF);
SAME_NUMBER(IOCTL_HAL_REBOOT);
SAME_NUMBER(SHIDIM_FLAGS);
SAME_NUMBER(SHIDIF_DONEBUTTON);
SAME_NUMBER(SHIDIF_SIZEDLG);
SAME_NUMBER(SHIDIF_SIZEDLGFULLSCREEN);
SAME_NUMBER(SHIDIF_SIPDOWN);
SAME_NUMBER(SHIDIF_FULLSCREENNOMENUBAR);
SAME_NUMBER(SHCMBF_EMPTYBAR);
SAME_NUMBER(SHCMBF_HIDDEN);
SAME_NUMBER(SHCMBF_HIDESIPBUTTON);
#define SAME_TEXT(name) static_assert(SameText(name, sdk_##name), #name " is the SDK's")
SAME_TEXT(WC_SIPPREF);
SAME_TEXT(szINSTALL_INIT);
SAME_TEXT(szINSTALL_EXIT);
SAME_TEXT(szUNINSTALL_INIT);
SAME_TEXT(szUNINSTALL_EXIT);

}  // namespace
