// System colours, metrics and parameters, and the display's orientation.
#include "../client.h"

using namespace coredll;

namespace {

constexpr int kTaskbarHeight = 26;   // at 96 dpi; the shell's taskbar and the menu bar

int Scale() { return Process().dpi == 192 ? 2 : 1; }

}  // namespace

extern "C" {

DWORD WINAPI GetSysColor(int index)
{
    // CE accepts the index with or without SYS_COLOR_INDEX_FLAG.
    uint32_t i = uint32_t(index) & ~uint32_t(SYS_COLOR_INDEX_FLAG);
    static std::mutex lock;
    static uint64_t cachedGeneration = 0;
    static std::vector<uint32_t> colors;
    uint64_t generation = Generation();
    std::lock_guard guard(lock);
    if (!generation || generation != cachedGeneration) {
        colors = Call(proto::SysColors{}).colors;
        cachedGeneration = generation;
    }
    return i < colors.size() ? colors[i] : 0;
}

// The orientation as the server numbers it (quarter turns) and as DEVMODE does.
static DWORD ToDmdo(uint32_t turns)
{
    static const DWORD kDmdo[] = {DMDO_0, DMDO_90, DMDO_180, DMDO_270};
    return kDmdo[turns & 3];
}

LONG WINAPI ChangeDisplaySettingsEx(LPCWSTR device, LPDEVMODEW mode, HWND hwnd, DWORD flags,
                                    LPVOID lParam)
{
    (void)device;
    (void)hwnd;
    if (lParam) return DISP_CHANGE_BADPARAM;
    if (!mode) {
        // Back to the mode the device boots in.
        if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
        proto::Orientation req;
        req.set = 1;
        return Call(req).error ? DISP_CHANGE_FAILED : DISP_CHANGE_SUCCESSFUL;
    }
    if (mode->dmSize < offsetof(DEVMODEW, dmDisplayOrientation) + sizeof(DWORD))
        return DISP_CHANGE_BADPARAM;
    if (mode->dmFields & DM_DISPLAYQUERYORIENTATION) {
        mode->dmDisplayOrientation = DMDO_0 | DMDO_90 | DMDO_180 | DMDO_270;
        return DISP_CHANGE_SUCCESSFUL;
    }
    if (!(mode->dmFields & DM_DISPLAYORIENTATION)) return DISP_CHANGE_BADMODE;
    if (flags & CDS_TEST) {
        // CE's way to ask for the angle the screen is turned to now.
        mode->dmDisplayOrientation = ToDmdo(Call(proto::Orientation{}).orientation);
        return DISP_CHANGE_SUCCESSFUL;
    }
    uint32_t turns;
    switch (mode->dmDisplayOrientation) {
    case DMDO_0: turns = 0; break;
    case DMDO_90: turns = 1; break;
    case DMDO_180: turns = 2; break;
    case DMDO_270: turns = 3; break;
    default: return DISP_CHANGE_BADMODE;
    }
    proto::Orientation req;
    req.set = 1;
    req.orientation = turns;
    return Call(req).error ? DISP_CHANGE_FAILED : DISP_CHANGE_SUCCESSFUL;
}

// The work area as the status page has it (it changes as the screen turns), else as the
// server has it.
static RECT CurrentWorkArea()
{
    proto::ViewScreen screen;
    if (const proto::StatusPage* page = View(); page && ReadRecord(page->screen, screen) &&
                                                screen.workArea[2] > screen.workArea[0] &&
                                                screen.workArea[3] > screen.workArea[1])
        return {screen.workArea[0], screen.workArea[1], screen.workArea[2], screen.workArea[3]};
    proto::WorkArea::Reply r = Call(proto::WorkArea{});
    return {r.left, r.top, r.right, r.bottom};
}

BOOL WINAPI SystemParametersInfoW(UINT action, UINT uiParam, PVOID pvParam, UINT winIni)
{
    switch (action) {
    case SPI_GETWORKAREA:
        if (!pvParam) break;
        *static_cast<RECT*>(pvParam) = CurrentWorkArea();
        return TRUE;
    case SPI_SETWORKAREA: {
        // No rectangle: the whole screen.
        proto::WorkArea req;
        req.set = 1;
        req.sendChange = (winIni & SPIF_SENDCHANGE) ? 1 : 0;
        if (pvParam) {
            const RECT* area = static_cast<const RECT*>(pvParam);
            req.left = area->left;
            req.top = area->top;
            req.right = area->right;
            req.bottom = area->bottom;
        } else {
            req.right = GetSystemMetrics(SM_CXSCREEN);
            req.bottom = GetSystemMetrics(SM_CYSCREEN);
        }
        proto::WorkArea::Reply r = Call(req);
        if (r.error) {
            SetLastError(r.error);
            return FALSE;
        }
        return TRUE;
    }
    case SPI_GETPLATFORMTYPE: {
        // uiParam is the buffer's size; read as bytes, the smaller reading, so a count of
        // characters never lets the string run past the buffer.
        static const WCHAR kPlatform[] = TEXT("PocketPC");
        if (!pvParam) break;
        if (uiParam < sizeof kPlatform) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        std::memcpy(pvParam, kPlatform, sizeof kPlatform);
        return TRUE;
    }
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

BOOL WINAPI SetSysColors(int count, const INT* indexes, const COLORREF* values)
{
    if (count < 0 || (count && (!indexes || !values))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    proto::SetSysColors req;
    for (int i = 0; i < count; ++i) {
        req.indexes.push_back(uint32_t(indexes[i]));
        req.colors.push_back(values[i]);
    }
    proto::Status r = Call(req);
    if (r.error) {
        SetLastError(r.error);
        return FALSE;
    }
    return TRUE;
}

int WINAPI GetSystemMetrics(int index)
{
    const ProcessInfo& p = Process();
    int s = Scale();
    switch (index) {
    case SM_CXSCREEN: return p.screenWidth;
    case SM_CYSCREEN: return p.screenHeight;
    case SM_CXICON: case SM_CYICON: return 32 * s;
    case SM_CXSMICON: case SM_CYSMICON: return 16 * s;
    case SM_CYCAPTION: return kTaskbarHeight * s;
    // A menu's line: 26 pixels on a QVGA Pocket PC. From CE 5 the value is not scaled on a VGA
    // screen (programs that lay out menus scale it themselves); before CE 5 it follows the
    // screen.
    case SM_CYMENU: return p.osMajor >= 5 ? kTaskbarHeight : kTaskbarHeight * s;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 1;
    case SM_CXVSCROLL: case SM_CYHSCROLL: return 13 * s;
    case SM_CYVSCROLL: case SM_CXHSCROLL: return 13 * s;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4 * s;
    case SM_CXFULLSCREEN: return p.screenWidth;
    case SM_CYFULLSCREEN: return p.screenHeight - 2 * kTaskbarHeight * s;
    case SM_MOUSEPRESENT: return 0;
    case SM_DEBUG: return 0;
    default: return 0;
    }
}

}  // extern "C"
