// SIPPREF: an invisible control that a dialog carries so that the input panel rises while an
// edit field has the focus and goes down when the focus moves elsewhere. It watches its parent's
// edit notifications by subclassing the parent for as long as it lives.
#include "controls.h"

#include "../../client.h"
#include "base/text.h"

#include <unordered_map>

namespace coredll::ui {

namespace {

struct Hook {
    HWND pref = nullptr;
    WNDPROC previous = nullptr;
};

std::mutex g_hookLock;
std::unordered_map<uint32_t, Hook> g_hooks;   // parent window -> its SIPPREF

bool IsEdit(HWND hwnd)
{
    WCHAR name[16] = {};
    return hwnd && GetClassNameW(hwnd, name, 16) && base::EqualsNoCase(std::u16string(name), u"EDIT");
}

void Unhook(HWND parent, HWND pref)
{
    Hook hook;
    {
        std::lock_guard lock(g_hookLock);
        auto it = g_hooks.find(Wire(parent));
        if (it == g_hooks.end() || (pref && it->second.pref != pref)) return;
        hook = it->second;
        g_hooks.erase(it);
    }
    SetWindowLongPtrW(parent, GWL_WNDPROC, LONG_PTR(hook.previous));
}

LRESULT CALLBACK ParentHook(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    Hook hook;
    {
        std::lock_guard lock(g_hookLock);
        auto it = g_hooks.find(Wire(hwnd));
        if (it == g_hooks.end()) return DefWindowProcW(hwnd, msg, wp, lp);
        hook = it->second;
    }
    if (msg == WM_COMMAND) {
        UINT code = HIWORD(wp);
        auto control = reinterpret_cast<HWND>(lp);
        if (code == EN_SETFOCUS) {
            ShowInputPanel(true);
        } else if (code == EN_KILLFOCUS) {
            // The focus has already moved on: the panel stays up only for another edit field.
            HWND focus = GetFocus();
            if (focus != control && !IsEdit(focus)) ShowInputPanel(false);
        }
    }
    if (msg == WM_DESTROY) {
        Unhook(hwnd, nullptr);
        ShowInputPanel(false);
    }
    return CallWindowProcW(hook.previous, hwnd, msg, wp, lp);
}

LRESULT CALLBACK SipPrefProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE: {
        HWND parent = GetParent(hwnd);
        if (!parent || !IsOwnThreadWindow(parent)) return 0;
        {
            std::lock_guard lock(g_hookLock);
            if (g_hooks.count(Wire(parent))) return 0;   // one per dialog is enough
        }
        auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(parent, GWL_WNDPROC));
        {
            std::lock_guard lock(g_hookLock);
            g_hooks[Wire(parent)] = Hook{hwnd, previous};
        }
        SetWindowLongPtrW(parent, GWL_WNDPROC, LONG_PTR(ParentHook));
        // An edit field that already has the focus wants the panel now.
        if (IsEdit(GetFocus()) && IsChild(parent, GetFocus())) ShowInputPanel(true);
        return 0;
    }
    case WM_DESTROY: {
        HWND parent = GetParent(hwnd);
        if (parent) Unhook(parent, hwnd);
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

void RegisterSipPrefClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSW wc{};
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = SipPrefProc;
        wc.lpszClassName = u"SIPPREF";
        RegisterClassW(&wc);
    });
}

}  // namespace coredll::ui
