// The conformance suite. The device program \Tests\conform.exe runs every case once on a fresh
// device and leaves, per case, what its window procedures received in order ("A:changing(...)" is
// window A's WM_WINDOWPOSCHANGING with the flags named) or what its calls returned
// ("name=value", "name.err=" the last error after it). Each row below says what the platform
// documents for the case, and where Windows CE differs from desktop Windows, how.
#include "base/text.h"
#include "harness.h"

#include <gtest/gtest.h>


namespace {

using harness::TestDevice;

const std::u16string kReport = u"HKEY_CURRENT_USER\\Software\\Conformance";

struct Case {
    const char* name;
    const char* expected;
    const char* documented;   // the CE 5.0 / Windows Mobile 6 API pages the case follows
    const char* ceDiffers;    // how desktop Windows behaves otherwise, or "" where it agrees
};

const Case kCases[] = {
    // ---- creation ----
    {"create.toplevel.hidden", "A:create,A:size(100,80),A:move(10,40)",
     "CreateWindowEx: WM_CREATE, then WM_SIZE and WM_MOVE with the client area's size and origin",
     "no WM_NCCREATE, WM_NCCALCSIZE or WM_GETMINMAXINFO: CE has no non-client messages"},
    {"create.toplevel.visible",
     "A:create,A:size(100,80),A:move(10,40),A:showwindow(1),A:changing(NOSIZE|NOMOVE|SHOWWINDOW),"
     "A:activate(1),A:setfocus,A:changed(NOSIZE|NOMOVE|NOZORDER|SHOWWINDOW)",
     "CreateWindowEx with WS_VISIBLE shows the window as ShowWindow(SW_SHOW): WM_SHOWWINDOW, "
     "WM_WINDOWPOSCHANGING, activation (WM_ACTIVATE, WM_SETFOCUS), WM_WINDOWPOSCHANGED",
     "no WM_NCACTIVATE or WM_ACTIVATEAPP"},
    {"create.child",
     "A:create,A:size(48,38),A:move(11,21),A:showwindow(1),"
     "A:changing(NOSIZE|NOMOVE|NOZORDER|NOACTIVATE|SHOWWINDOW),"
     "A:changed(NOSIZE|NOMOVE|NOZORDER|NOACTIVATE|SHOWWINDOW)",
     "WM_MOVE: the client area's upper-left corner, in the parent's client coordinates for a "
     "child; a child is shown without activation",
     "no WM_PARENTNOTIFY to the parent"},
    {"create.child.style", "child=1,parent=1",
     "CreateWindow (CE): a window with a parent and without WS_POPUP is a child window",
     "desktop Windows makes it an owned top-level window unless WS_CHILD is given"},
    {"createwindow.noclass", "hwnd=0,hwnd.err=1407",
     "CreateWindowEx: NULL, ERROR_CANNOT_FIND_WND_CLASS for a class not registered", ""},

    // ---- moving and sizing ----
    {"move.child",
     "A:changing(NOZORDER|NOACTIVATE),A:changed(NOZORDER|NOACTIVATE),A:move(6,7),A:size(58,28)",
     "MoveWindow sends WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED; DefWindowProc's "
     "WM_WINDOWPOSCHANGED sends WM_MOVE (client origin in the parent) and WM_SIZE (client size)",
     ""},
    {"move.toplevel",
     "A:changing(NOZORDER|NOACTIVATE),A:changed(NOSIZE|NOZORDER|NOACTIVATE),A:move(21,51)",
     "WM_MOVE: screen coordinates of the client area for a top-level window; WM_SIZE only when "
     "the size changed", ""},
    {"move.unchanged", "A:changing(NOZORDER|NOACTIVATE)",
     "SetWindowPos to the window's own place: WM_WINDOWPOSCHANGING, no WM_WINDOWPOSCHANGED", ""},
    {"setwindowpos.nomove",
     "A:changing(NOMOVE|NOZORDER|NOACTIVATE),A:changed(NOMOVE|NOZORDER|NOACTIVATE),A:size(70,30)",
     "SetWindowPos SWP_NOMOVE keeps the position (the x and y given are ignored)", ""},
    {"windowposchanging.changes",
     "A:changing(NOMOVE|NOZORDER|NOACTIVATE),A:changed(NOMOVE|NOZORDER|NOACTIVATE),A:size(77,40),"
     "width=77",
     "WM_WINDOWPOSCHANGING: changing the WINDOWPOS changes the window's new size and position",
     ""},
    {"windowposchanged.handled", "A:changing(NOZORDER|NOACTIVATE),A:changed(NOZORDER|NOACTIVATE)",
     "WM_WINDOWPOSCHANGED: WM_SIZE and WM_MOVE are not sent if the application handles it "
     "without calling DefWindowProc", ""},

    // ---- showing and hiding ----
    {"showwindow.child",
     "A:showwindow(0),A:changing(NOSIZE|NOMOVE|NOZORDER|NOACTIVATE|HIDEWINDOW),"
     "A:changed(NOSIZE|NOMOVE|NOZORDER|NOACTIVATE|HIDEWINDOW),hide=1,again=0,"
     "A:showwindow(1),A:changing(NOSIZE|NOMOVE|NOZORDER|NOACTIVATE|SHOWWINDOW),"
     "A:changed(NOSIZE|NOMOVE|NOZORDER|NOACTIVATE|SHOWWINDOW),show=0,shown=1",
     "ShowWindow: nonzero if the window was visible; WM_SHOWWINDOW, then the position messages; "
     "nothing for a window already in the asked state", ""},
    {"showwindow.showna",
     "A:showwindow(1),A:changing(NOSIZE|NOMOVE|NOZORDER|NOACTIVATE|SHOWWINDOW),"
     "A:changed(NOSIZE|NOMOVE|NOZORDER|NOACTIVATE|SHOWWINDOW),"
     "A:showwindow(1),A:changing(NOSIZE|NOMOVE|NOZORDER|NOACTIVATE|SHOWWINDOW)",
     "ShowWindow SW_SHOWNA: shown in its current state, the active window stays active", ""},
    {"setwindowpos.showhide",
     "A:changing(NOSIZE|NOMOVE|NOZORDER|NOACTIVATE|SHOWWINDOW),"
     "A:changed(NOSIZE|NOMOVE|NOZORDER|NOACTIVATE|SHOWWINDOW),style=1,"
     "A:changing(NOSIZE|NOMOVE|NOZORDER|NOACTIVATE|HIDEWINDOW),"
     "A:changed(NOSIZE|NOMOVE|NOZORDER|NOACTIVATE|HIDEWINDOW),hidden=1",
     "SetWindowPos SWP_SHOWWINDOW / SWP_HIDEWINDOW show and hide without WM_SHOWWINDOW", ""},

    // ---- activation and focus ----
    {"showwindow.activates",
     "B:showwindow(1),B:changing(NOSIZE|NOMOVE|SHOWWINDOW),A:activate(0),B:activate(1),"
     "A:killfocus,B:setfocus,B:changed(NOSIZE|NOMOVE|NOZORDER|SHOWWINDOW),foreground=1",
     "ShowWindow SW_SHOW activates the window: WM_ACTIVATE (WA_INACTIVE) to the one losing "
     "activation, WM_ACTIVATE (WA_ACTIVE) to the one gaining it, then the focus moves",
     "no WM_NCACTIVATE or WM_ACTIVATEAPP"},
    {"showwindow.noactivate",
     "B:showwindow(1),B:changing(NOSIZE|NOMOVE|NOZORDER|NOACTIVATE|SHOWWINDOW),"
     "B:changed(NOSIZE|NOMOVE|NOZORDER|NOACTIVATE|SHOWWINDOW),foreground=1",
     "ShowWindow SW_SHOWNOACTIVATE: shown, the active window stays active", ""},
    {"showwindow.hide.active",
     "B:showwindow(0),B:changing(NOSIZE|NOMOVE|HIDEWINDOW),B:activate(0),A:activate(1),"
     "B:killfocus,A:setfocus,B:changed(NOSIZE|NOMOVE|NOZORDER|HIDEWINDOW),foreground=1",
     "ShowWindow SW_HIDE hides the window and activates another window", ""},
    {"setfocus.children",
     "P:killfocus,A:setfocus,A:killfocus,B:setfocus,previous=1,focus=1",
     "SetFocus: WM_KILLFOCUS to the window losing the focus, WM_SETFOCUS to the one gaining it; "
     "returns the window that had it", ""},

    // ---- state ----
    {"destroy.tree", "P:destroy,A:destroy,C:destroy,B:destroy,ret=1,child=0",
     "DestroyWindow: WM_DESTROY to the window, then its children, which are destroyed with it",
     "no WM_NCDESTROY"},
    {"enablewindow", "A:enable(0),first=0,again=1,enabled=0,A:enable(1),back=1",
     "EnableWindow: WM_ENABLE when the state changes; nonzero if the window was disabled", ""},
    {"setwindowtext", "A:settext,ret=1,same=1",
     "SetWindowText sends WM_SETTEXT to a window of the caller", ""},
    {"setwindowlong.style",
     "A:stylechanging(-16),A:stylechanged(-16),old=1,kept=1,A:stylechanging(-20),"
     "A:stylechanged(-20)",
     "SetWindowLong GWL_STYLE / GWL_EXSTYLE: WM_STYLECHANGING (the procedure may change the new "
     "styles), WM_STYLECHANGED; returns the previous value", ""},

    {"otherthread",
     "A:changing(NOZORDER|NOACTIVATE),A:changed(NOZORDER|NOACTIVATE),A:move(5,6),A:size(60,30),"
     "A:showwindow(0),A:changing(NOSIZE|NOMOVE|NOZORDER|NOACTIVATE|HIDEWINDOW),"
     "A:changed(NOSIZE|NOMOVE|NOZORDER|NOACTIVATE|HIDEWINDOW),A:stylechanging(-16),"
     "A:stylechanged(-16),moved=1,wasvisible=1,oldstyle=1,onowner=1",
     "MoveWindow, ShowWindow and SetWindowLong on another thread's window: the messages reach the "
     "window's procedure on its own thread, the same as for the thread's own calls", ""},

    // ---- z-order ----
    {"zorder.children",
     "created=ABC,enum=ABC,hit=A,point=A,last=C,ctop=CAB,cbottom=ABC,cafter=ACB",
     "A new child goes below its siblings: the first created is GW_CHILD and on top; "
     "EnumChildWindows, GW_HWNDNEXT, GW_HWNDLAST and hit-testing follow the z-order; "
     "SetWindowPos HWND_TOP, HWND_BOTTOM and an hwndInsertAfter restack", ""},
    {"setwindowpos.restack",
     "B:changing(NOSIZE|NOMOVE|NOACTIVATE),B:changed(NOSIZE|NOMOVE|NOACTIVATE),"
     "B:changing(NOSIZE|NOMOVE|NOACTIVATE)",
     "SetWindowPos HWND_TOP: WM_WINDOWPOSCHANGED only when the place in the z-order changed", ""},

    // ---- calls and errors ----
    {"unregisterclass",
     "with=0,with.err=1412,without=1,without.err=0,gone=0,gone.err=1411",
     "UnregisterClass fails with ERROR_CLASS_HAS_WINDOWS while a window of the class exists", ""},
    {"lstrcmp",
     "lstrcmp.a.B=-1,lstrcmp.a.A=-1,lstrcmpi.a.B=-1,lstrcmpi.abc.ABC=0,wcscmp.a.B=1,"
     "compare.a.B=1,compare.badflags=0,compare.badflags.err=1004",
     "lstrcmp / lstrcmpi compare as CompareString with the user locale (linguistic, lower case "
     "first); wcscmp compares code units; CompareString refuses unknown flags "
     "(ERROR_INVALID_FLAGS)", ""},
    {"filetime",
     "feb29.leap=1,feb29.leap.err=0,feb30=0,feb30.err=87,feb29.common=0,feb29.common.err=87,"
     "apr31=0,apr31.err=87,month13=0,month13.err=87,hour24=0,hour24.err=87,minute60=0,"
     "minute60.err=87,ms1000=0,ms1000.err=87,year1600=0,year1600.err=87,highbit=0,"
     "highbit.err=87,largest=1,largest.err=0,largest.year=30828",
     "SystemTimeToFileTime fails for a SYSTEMTIME that is not a valid date and time; "
     "FileTimeToSystemTime accepts values below 0x8000000000000000 only", ""},
    {"memorydc",
     "start.bpp=1,start.width=1,start.height=1,fresh.bpp=1,screen.bpp=1,colour.bpp=1,"
     "tomono.key=1,tomono.other=1,tocolour.white=1,tocolour.black=1,fill=1",
     "CreateCompatibleDC: a memory DC holds a 1 x 1 monochrome bitmap; CreateCompatibleBitmap "
     "on it gives a monochrome bitmap, on a DC with a colour bitmap a colour one; BitBlt to a "
     "monochrome bitmap turns the source's background colour white and the rest black, and "
     "from one uses the destination's background (white bits) and text colour (black bits)",
     ""},
    {"clipboard",
     "get=0,get.err=1418,empty=0,empty.err=1418,set=0,set.err=1418,enum=0,enum.err=1418,"
     "close=0,close.err=1418,open=1,unicode=1,ansi=0",
     "GetClipboardData, EmptyClipboard, SetClipboardData, EnumClipboardFormats and "
     "CloseClipboard need the clipboard open (ERROR_CLIPBOARD_NOT_OPEN)",
     "CE synthesises no formats: CF_UNICODETEXT is not also offered as CF_TEXT"},
    {"regdeletekey", "delete=0,gone=1",
     "RegDeleteKey (CE) deletes the key with all its subkeys",
     "desktop Windows NT fails for a key that has subkeys"},
};

// One device runs the whole table; each case is checked on its own.
TEST(Conformance, EveryCaseBehavesAsDocumented)
{
    TestDevice device;
    uint32_t pid = device.run(u"\\Tests\\conform.exe");
    ASSERT_EQ(device.waitExit(pid, std::chrono::milliseconds(60000)), 0u)
        << "the conformance program did not finish";
    for (const Case& c : kCases) {
        std::optional<std::u16string> seen = device.regString(kReport, base::Utf8ToUtf16(c.name));
        if (!seen) {
            ADD_FAILURE() << c.name << " left no result";
            continue;
        }
        EXPECT_EQ(base::Utf16ToUtf8(*seen), c.expected)
            << c.name << "\n  documented: " << c.documented
            << (c.ceDiffers[0] ? "\n  CE differs from desktop Windows: " : "") << c.ceDiffers;
    }
}

}  // namespace
