// The SDK headers compile together with the C library's and the standard library's, in the
// order programs include them, and keep the layouts and values the device and its programs
// share (resources, the wire, the shell).
#include <string.h>
#include <stdlib.h>
#include <wchar.h>
#include <cwctype>
#include <cstdio>
#include <string>

#include <windows.h>
#include <aygshell.h>
#include <ce_setup.h>
#include <commctrl.h>
#include <pkfuncs.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tchar.h>
#include <windowsx.h>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include <cstddef>
#include <type_traits>

// Sizes the platform fixes (LLP64 integers, UTF-16 text).
static_assert(sizeof(WCHAR) == 2 && std::is_same_v<WCHAR, char16_t>);
// LONG and ULONG stay at 4 bytes even where the host's own long has 8, so they cannot simply be
// aliases of it on such a host.
static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(ULONG) == 4);
static_assert(sizeof(WORD) == 2 && sizeof(BYTE) == 1 && sizeof(SHORT) == 2);
static_assert(sizeof(BOOL) == 4 && sizeof(BOOLEAN) == 1 && sizeof(LONGLONG) == 8);
// Message parameters and results must be able to carry a pointer through a cast without losing
// bits.
static_assert(sizeof(WPARAM) == sizeof(void*) && sizeof(LPARAM) == sizeof(void*));
static_assert(sizeof(LRESULT) == sizeof(void*) && sizeof(UINT_PTR) == sizeof(void*));
static_assert(std::is_same_v<TCHAR, WCHAR>);
// A string literal is an lvalue, so decltype gives a reference; the 2 counts 'x' and the
// terminator.
static_assert(std::is_same_v<decltype(TEXT("x")), const char16_t (&)[2]>);
static_assert(std::is_same_v<decltype(_T("x")), const char16_t (&)[2]>);
static_assert(std::is_same_v<HINSTANCE, HMODULE>);
// Distinct handle types make passing the wrong kind of handle a compile error.
static_assert(!std::is_same_v<HWND, HMENU> && !std::is_same_v<HBRUSH, HPEN>);  // STRICT

// Records read from resources and files are 2-byte packed.
static_assert(sizeof(DLGTEMPLATE) == 18 && sizeof(DLGITEMTEMPLATE) == 18);
// Two DWORDs put cdit at 8, and five 2-byte fields end the record at 18; default alignment would
// round it up to 20 and misplace whatever follows.
static_assert(offsetof(DLGTEMPLATE, cdit) == 8 && offsetof(DLGITEMTEMPLATE, id) == 16);
// A 2-byte type, a 4-byte size and two reserved words put bfOffBits at 10. Without packing, the
// size would move to offset 4 and the header would grow to 16 bytes.
static_assert(sizeof(BITMAPFILEHEADER) == 14 && offsetof(BITMAPFILEHEADER, bfOffBits) == 10);
static_assert(sizeof(BITMAPINFOHEADER) == 40 && sizeof(RGBQUAD) == 4 && sizeof(BITMAPINFO) == 44);
static_assert(sizeof(TRIVERTEX) == 16 && sizeof(GRADIENT_RECT) == 8);
static_assert(sizeof(RECT) == 16 && sizeof(POINT) == 8 && sizeof(SIZE) == 8);
static_assert(sizeof(SYSTEMTIME) == 16 && sizeof(FILETIME) == 8);
// LOGFONTW is five LONGs, eight bytes and 32 WCHARs: 20 + 8 + 64 = 92.
static_assert(sizeof(LOGFONTW) == 92 && sizeof(TEXTMETRICW) == 60);
static_assert(sizeof(SYSTEM_POWER_STATUS_EX) == 24);
static_assert(offsetof(SYSTEM_POWER_STATUS_EX, BatteryLifePercent) == 2);
static_assert(offsetof(WIN32_FIND_DATAW, dwOID) == 36);
// The 260-unit name takes 520 bytes from offset 40 and ends the record at 560, so no alternate
// short name follows it.
static_assert(offsetof(WIN32_FIND_DATAW, cFileName) == 40 && sizeof(WIN32_FIND_DATAW) == 560);
static_assert(sizeof(OSVERSIONINFOW) == 276);
// Both sizes assume 8-byte handles: SHINITDLGINFO pads each of its two DWORDs to 8 around the
// window handle, giving 24.
static_assert(sizeof(SHINITDLGINFO) == 24 && sizeof(SHFILEINFO) == 8 + 4 + 4 + 2 * (260 + 80));

// Values the product and the device programs depend on.
static_assert(WS_VISIBLE == 0x10000000 && WS_CHILD == 0x40000000 && WS_POPUP == 0x80000000);
// Extended styles reuse the bits of ordinary ones: WS_EX_CAPTIONOKBTN equals WS_POPUP and
// WS_EX_NODRAG equals WS_CHILD. Swapping the two style arguments therefore compiles and means
// something else.
static_assert(WS_EX_CAPTIONOKBTN == 0x80000000 && WS_EX_NODRAG == 0x40000000);
static_assert(WS_EX_ABOVESTARTUP == 0x20000000 && WS_EX_INK == 0x10000000);
static_assert(WS_EX_NOACTIVATE == 0x08000000 && WS_EX_NOANIMATION == 0x04000000);
static_assert(WS_EX_TOPMOST == 0x8);
static_assert(GWL_USERDATA == -21 && GWLP_USERDATA == -21 && GWL_WNDPROC == -4);
static_assert(GWL_STYLE == -16 && GWL_EXSTYLE == -20 && GWL_ID == -12);
static_assert(DWL_MSGRESULT == 0 && DWL_DLGPROC == 4 && DWL_USER == 8);
// These slots are 8 bytes apart to hold a pointer-sized result, while the DWL_ ones above are 4
// apart. Offset 8 is DWL_USER in one set and DWLP_DLGPROC in the other, so the sets cannot be
// mixed.
static_assert(DWLP_MSGRESULT == 0 && DWLP_DLGPROC == 8 && DWLP_USER == 16);
static_assert(WM_USER == 0x400 && WM_APP == 0x8000 && WM_COPYDATA == 0x4A && WM_GETICON == 0x7F);
// WM_HIBERNATE sits one below WM_USER, just outside the range of private messages.
static_assert(WM_HIBERNATE == 0x3FF && WM_INITDIALOG == 0x110 && WM_COMMAND == 0x111);
static_assert(WM_CTLCOLORSTATIC == 0x138 && WM_CAPTURECHANGED == 0x215 && WM_NOTIFY == 0x4E);
static_assert(SYS_COLOR_INDEX_FLAG == 0x40000000 && COLOR_ACTIVECAPTION == 2);
// The number of colors is one more than the highest index, 28.
static_assert(COLOR_GRADIENTINACTIVECAPTION == 28 && C_SYS_COLOR_TYPES == 29);
static_assert(VK_OFF == 0xDF && VK_CONTROL == 0x11 && VK_F24 == 0x87 && VK_LSHIFT == 0xA0);
static_assert(IDOK == 1 && IDCANCEL == 2 && IDYES == 6 && IDNO == 7);
static_assert(STILL_ACTIVE == 259 && WAIT_TIMEOUT == 258 && INFINITE == 0xFFFFFFFF);
static_assert(ERROR_ALREADY_EXISTS == 183 && ERROR_MORE_DATA == 234 && ERROR_NO_MORE_ITEMS == 259);
static_assert(CF_UNICODETEXT == 13 && CF_TEXT == 1 && LPTR == 0x40);
// The device type fills the high 16 bits of the control code, and 0x3C is function 15 shifted left
// by two.
static_assert(IOCTL_HAL_REBOOT == 0x0101003C && FILE_DEVICE_HAL == 0x101);
static_assert(CSIDL_STARTUP == 7 && CSIDL_PROGRAMS == 2 && CSIDL_PROGRAM_FILES == 0x26);
static_assert((SHGFI_ICON | SHGFI_SMALLICON) == 0x101);
static_assert(SHIDIM_FLAGS == 1 && SHIDIF_DONEBUTTON == 1 && SHIDIF_SIZEDLGFULLSCREEN == 4);
static_assert(SHIDIF_SIPDOWN == 8 && SHCMBF_EMPTYBAR == 1);
static_assert(GRADIENT_FILL_RECT_H == 0 && GRADIENT_FILL_RECT_V == 1 && DI_NORMAL == 3);
static_assert(SRCCOPY == 0x00CC0020 && DSTINVERT == 0x00550009 && LOGPIXELSX == 88);
static_assert(HORZRES == 8 && VERTRES == 10 && BITSPIXEL == 12 && FW_BOLD == 700);
static_assert(REG_SZ == 1 && REG_DWORD == 4 && REG_BINARY == 3 && REG_MULTI_SZ == 7);
static_assert(LOCALE_ITIME == 0x23 && LOCALE_SDAYNAME1 == 0x2A && LOCALE_SMONTHNAME12 == 0x43);

// The packing macros.
static_assert(MAKELONG(0x1234, 0xABCD) == LONG(0xABCD1234) && LOWORD(0xABCD1234) == 0x1234);
// MAKEWORD takes the low byte first, so 0x12 ends up at the bottom of 0x3412.
static_assert(HIWORD(0xABCD1234) == 0xABCD && MAKEWORD(0x12, 0x34) == 0x3412);
static_assert(LOBYTE(0x1234) == 0x34 && HIBYTE(0x1234) == 0x12);
// Red is the lowest byte: 1 | 2 << 8 | 3 << 16 gives 0x030201.
static_assert(RGB(1, 2, 3) == 0x030201 && GetRValue(0x030201) == 1 && GetGValue(0x030201) == 2);
static_assert(GetBValue(0x030201) == 3);
// Coordinates can be negative, so each half is sign-extended: 0xFFFB becomes -5, where LOWORD
// would give 65531.
static_assert(GET_X_LPARAM(0x0010FFFB) == -5 && GET_Y_LPARAM(0xFFF00010) == -16);
static_assert(MAKEWPARAM(1, 2) == 0x20001 && MAKELPARAM(3, 4) == 0x40003);

// A setup library's export compiles with the platform's spelling.
__declspec(dllexport) int ExportedForTheHeaderTest() { return 1; }

namespace {

// These checks run as a test because reinterpret_cast is not allowed in the constant expression a
// static_assert needs.
TEST(Headers, HandleValuesAndResourceIds)
{
    // Predefined keys are zero-extended: their 32-bit wire value is 0x8000000n.
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(HKEY_CLASSES_ROOT), 0x80000000u);
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(HKEY_CURRENT_USER), 0x80000001u);
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(HKEY_LOCAL_MACHINE), 0x80000002u);
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(HKEY_USERS), 0x80000003u);
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(HWND_BROADCAST), 0xFFFFu);
    // Unlike the registry keys and HWND_BROADCAST, these two handles have all their bits set, so
    // they are compared as signed values.
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(HWND_TOPMOST), -1);
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(INVALID_HANDLE_VALUE), -1);
    // An integer id has no bits above the low 16. 124 passes, while the address of a literal does
    // not.
    EXPECT_TRUE(IS_INTRESOURCE(MAKEINTRESOURCE(124)));
    EXPECT_FALSE(IS_INTRESOURCE(TEXT("dialog")));
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(RT_GROUP_ICON), 14u);
    WCHAR buffer[12];
    EXPECT_EQ(_countof(buffer), 12u);
    EXPECT_EQ(ARRAYSIZE(buffer), 12u);
    EXPECT_EQ(ExportedForTheHeaderTest(), 1);
}

}  // namespace

#ifdef PPC_SDK_RESOURCE_TEST
// The two symbols bound the embedded resource bytes, with end one past the last. They are declared
// as arrays so that each name gives an address.
extern "C" const unsigned char ppc_res_crt_tests_begin[];
extern "C" const unsigned char ppc_res_crt_tests_end[];

namespace {

// The match may start at any byte offset, so it shows that the bytes occur but not in which
// record. An empty needle would always match.
bool Contains(const std::vector<unsigned char>& haystack, const std::vector<unsigned char>& needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
           haystack.end();
}

// Shifting fixes the byte order whatever the host's is: 0x50010003 becomes 03 00 01 50.
std::vector<unsigned char> LittleEndian(std::initializer_list<DWORD> values)
{
    std::vector<unsigned char> bytes;
    for (DWORD v : values)
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return bytes;
}

TEST(Headers, ResourceScriptsSeeTheConstants)
{
    std::vector<unsigned char> res(ppc_res_crt_tests_begin, ppc_res_crt_tests_end);
    // An empty range would make the searches below fail with less telling messages, so the test
    // stops here.
    ASSERT_FALSE(res.empty());
    // The dialog template starts with its style and extended style.
    EXPECT_TRUE(Contains(res, LittleEndian({0x80C800C0, 0x80000000})));
    // The check box and the drop-down list, with the WS_CHILD | WS_VISIBLE the compiler adds.
    EXPECT_TRUE(Contains(res, LittleEndian({0x50010003, 0})));
    // The second DWORD of each pair is the extended style. This style differs from the check box's
    // only by 0x00200000, the WS_VSCROLL bit.
    EXPECT_TRUE(Contains(res, LittleEndian({0x50210003, 0})));
}

}  // namespace
#endif
