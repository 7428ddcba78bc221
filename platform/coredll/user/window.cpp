// Window classes and windows: creation, destruction, the server's records and the local table
// of window procedures.
#include "../client.h"
#include "base/text.h"
#include "controls/controls.h"

#include <map>
#include <memory>

namespace coredll {

namespace {

// Guards the two maps and the atom counter below. It is not recursive, and window procedures call
// back into functions that take it, so a procedure is called only after the lock is released.
std::mutex g_lock;
// Each class sits on the heap, so the raw pointers that FindClass returns and LocalWindow::cls
// keeps stay good while the map changes, until UnregisterClassW erases the class.
std::map<std::u16string, std::unique_ptr<WindowClass>> g_classes;   // folded name
// Keyed by wire handle. The tid in an entry, not its mere presence, says which thread owns the
// window.
std::unordered_map<uint32_t, LocalWindow> g_windows;
ATOM g_nextAtom = 0xC000;

std::u16string ClassKey(LPCWSTR name)
{
    if (IS_INTRESOURCE(name)) {
        // An atom from RegisterClassW: find the class it names.
        for (auto& [key, cls] : g_classes)
            if (uintptr_t(cls->wc.lpszClassName) == uintptr_t(name)) return key;
        return u"#" + std::u16string(1, char16_t(uintptr_t(name)));
    }
    // Register folds names the same way for its keys. The two must agree, or a registered class
    // would not be found.
    return base::FoldedKey(name);
}

}  // namespace

// Lends the lock to code that calls FindLocalWindow, which does not lock by itself.
std::mutex& WindowLock() { return g_lock; }

// Call with the lock held, and drop the pointer before releasing it, since another thread may then
// erase the entry. An entry marked destroyed counts as absent.
LocalWindow* FindLocalWindow(HWND hwnd)
{
    auto it = g_windows.find(Wire(hwnd));
    return it == g_windows.end() || it->second.destroyed ? nullptr : &it->second;
}

// False for a null or unknown window and for one of another thread; proc is written only when the
// answer is true. It takes the lock itself, so the caller must not hold it.
bool IsOwnThreadWindow(HWND hwnd, WNDPROC* proc)
{
    std::lock_guard lock(g_lock);
    LocalWindow* w = FindLocalWindow(hwnd);
    if (!w || w->tid != CurrentThreadId()) return false;
    if (proc) *proc = w->proc;
    return true;
}

// The pointer is used after the lock is gone. It holds until the class is unregistered, which
// UnregisterClassW refuses while a recorded window still uses it.
const WindowClass* FindClass(LPCWSTR name)
{
    std::lock_guard lock(g_lock);
    auto it = g_classes.find(ClassKey(name));
    return it == g_classes.end() ? nullptr : it->second.get();
}

// Runs the procedure directly on the calling thread, whichever thread owns the window, so a caller
// checks ownership first where it matters. A window not in the table gives 0.
LRESULT CallLocalWindow(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    WNDPROC proc = nullptr;
    {
        // The procedure is copied out under the lock and called after it, because it may create,
        // destroy or subclass windows, and each of those takes the lock again.
        std::lock_guard lock(g_lock);
        if (LocalWindow* w = FindLocalWindow(hwnd)) proc = w->proc;
    }
    return proc ? proc(hwnd, msg, wp, lp) : 0;
}

void ForgetLocalWindow(HWND hwnd)
{
    // Timers are kept per thread, so this drops those of the calling thread. If the owner is
    // another thread, its timers go when timers::Take next picks one and finds the window is not
    // its own.
    timers::DropWindow(hwnd);
    std::lock_guard lock(g_lock);
    g_windows.erase(Wire(hwnd));
}

namespace {

// Puts a server record into the fixed-size shape of the status page, so that ReadWindow's callers
// see one form wherever the data came from.
void ToView(const proto::WindowRecord& r, proto::ViewWindow& v)
{
    v = proto::ViewWindow{};
    v.hwnd = r.hwnd;
    v.parent = r.parent;
    v.owner = r.owner;
    v.pid = r.pid;
    v.tid = r.tid;
    v.style = r.style;
    v.exStyle = r.exStyle;
    v.classStyle = r.classStyle;
    v.id = r.id;
    v.userData = r.userData;
    v.window[0] = r.window.left, v.window[1] = r.window.top;
    v.window[2] = r.window.right, v.window[3] = r.window.bottom;
    v.client[0] = r.client.left, v.client[1] = r.client.top;
    v.client[2] = r.client.right, v.client[3] = r.client.bottom;
    v.visible = r.visible;
    v.enabled = r.enabled;
    // The lengths are the true ones, capped at 65535, while the copies below stop at the size of
    // the arrays. A length above kViewClassChars or kViewTextChars therefore tells a reader that
    // the name is cut.
    v.classLength = uint16_t(std::min<size_t>(r.className.size(), 0xFFFF));
    v.textLength = uint16_t(std::min<size_t>(r.text.size(), 0xFFFF));
    memcpy(v.className, r.className.data(),
           std::min<size_t>(r.className.size(), proto::kViewClassChars) * 2);
    memcpy(v.text, r.text.data(), std::min<size_t>(r.text.size(), proto::kViewTextChars) * 2);
}

// A round trip to the server. On failure it sets the last error and leaves record untouched.
bool AskServer(HWND hwnd, proto::WindowRecord& record)
{
    proto::QueryWindow::Reply r = Call(proto::QueryWindow{Wire(hwnd)});
    if (r.error) {
        SetLastError(r.error);
        return false;
    }
    record = std::move(r.window);
    return true;
}

// The status page's slot where a window's record is kept, if it is there.
const proto::ViewWindow* Slot(const proto::StatusPage* view, uint32_t hwnd)
{
    // Different windows can share a slot: 0x12 and 0x13 both shift to 9, as do handles further
    // apart by a multiple of the table size. The caller must compare the slot's hwnd with the one
    // it wants.
    return &view->windows[(hwnd >> 1) % proto::kViewWindows];
}

}  // namespace

// Reads a window's record from the status page when it can, and asks the server otherwise. A null
// handle gives false without setting an error; other failures set one.
bool ReadWindow(HWND hwnd, proto::ViewWindow& record)
{
    if (!hwnd) return false;
    const proto::StatusPage* view = View();
    // A handle that its wire form does not give back unchanged could match some other window's
    // slot, so it is left to the server.
    if (view && uintptr_t(hwnd) == Wire(hwnd)) {
        if (ReadRecord(*Slot(view, Wire(hwnd)), record)) {
            if (record.hwnd == Wire(hwnd)) return true;
            // Another window in the slot proves the handle dead only while unpublished is 0.
            // Otherwise the window may exist without being on the page, and the server has to say.
            if (!__atomic_load_n(&view->unpublished, __ATOMIC_ACQUIRE)) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return false;
            }
        }
    }
    proto::WindowRecord full;
    if (!AskServer(hwnd, full)) return false;
    ToView(full, record);
    return true;
}

// Like ReadWindow, but with the class name and text whole. Use ReadWindow where the names don't
// matter, as it copies no strings into the record and skips the second look at the server.
bool QueryWindow(HWND hwnd, proto::WindowRecord& record)
{
    proto::ViewWindow v;
    if (!ReadWindow(hwnd, v)) return false;
    // The lengths exceed the arrays, so what v holds is cut and the full record must come from the
    // server.
    if (v.textLength > proto::kViewTextChars || v.classLength > proto::kViewClassChars)
        return AskServer(hwnd, record);
    record.hwnd = v.hwnd;
    record.parent = v.parent;
    record.owner = v.owner;
    record.pid = v.pid;
    record.tid = v.tid;
    record.className.assign(v.className, v.classLength);
    record.text.assign(v.text, v.textLength);
    record.style = v.style;
    record.exStyle = v.exStyle;
    record.classStyle = v.classStyle;
    record.id = v.id;
    record.userData = v.userData;
    record.window = proto::Rect{v.window[0], v.window[1], v.window[2], v.window[3]};
    record.client = proto::Rect{v.client[0], v.client[1], v.client[2], v.client[3]};
    record.visible = v.visible;
    record.enabled = v.enabled;
    return true;
}

// The top left of the client area in the parent's client coordinates, or the screen's for a
// top-level window. A client area at 110,170 in a parent whose own starts at 10,50 gives 100,120.
// If the parent can't be read, the screen position stands; if the window can't, origin is left as
// it was.
bool ClientOrigin(HWND hwnd, POINT& origin)
{
    proto::WindowRecord w;
    if (!QueryWindow(hwnd, w)) return false;
    origin = POINT{w.client.left, w.client.top};
    proto::WindowRecord parent;
    if (w.parent && QueryWindow(FromWire<HWND>(w.parent), parent)) {
        origin.x -= parent.client.left;
        origin.y -= parent.client.top;
    }
    return true;
}

namespace {

// The window's rectangle in its parent's client coordinates (the screen's for a top-level one).
bool WindowRectInParent(const proto::WindowRecord& w, RECT& rect)
{
    rect = RECT{w.window.left, w.window.top, w.window.right, w.window.bottom};
    proto::WindowRecord parent;
    // Both records are in screen coordinates, so the parent's client origin is taken off: 30,80 to
    // 130,120 in a parent whose client area starts at 10,50 becomes 20,30 to 120,70.
    if (w.parent && QueryWindow(FromWire<HWND>(w.parent), parent))
        OffsetRect(&rect, -parent.client.left, -parent.client.top);
    return true;
}

}  // namespace

// The owning thread's half of a change to its window: WM_WINDOWPOSCHANGING (which may change
// the WINDOWPOS), the change, the messages the change sent (activation, focus), then
// WM_WINDOWPOSCHANGED with the change as made, when there was one.
bool MoveOwnWindow(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags, int show,
                   bool* wasVisible)
{
    // Call this on the window's own thread, as SetWindowPos and ShowWindow make sure of.
    proto::WindowRecord record;
    if (!QueryWindow(hwnd, record)) return false;
    RECT current;
    WindowRectInParent(record, current);
    WINDOWPOS pos{hwnd, insertAfter, x, y, cx, cy, flags};
    // With SWP_NOMOVE or SWP_NOSIZE the arguments mean nothing (ShowWindow passes zeros), so the
    // current values go in for the WM_WINDOWPOSCHANGING handler to see. A window from 20,30 to
    // 120,70 gets cx 100 and cy 40.
    if (flags & SWP_NOMOVE) pos.x = current.left, pos.y = current.top;
    if (flags & SWP_NOSIZE) pos.cx = current.right - current.left, pos.cy = current.bottom - current.top;
    if (!(flags & SWP_NOSENDCHANGING)) {
        SendMessageW(hwnd, WM_WINDOWPOSCHANGING, 0, LPARAM(&pos));
        // The handler may have destroyed the window, and then there is nothing left to move.
        if (!IsWindow(hwnd)) return false;
    }
    // Built from pos and not from the arguments, so that what the handler changed takes effect.
    proto::SetWindowPos req{Wire(hwnd), Wire(pos.hwndInsertAfter), pos.x, pos.y, pos.cx, pos.cy,
                            pos.flags, show};
    proto::SetWindowPos::Reply r = Call(req);
    if (r.error) {
        SetLastError(r.error);
        return false;
    }
    if (wasVisible) *wasVisible = r.wasVisible;
    DrainSentMessages();
    if (r.changed) {
        // Position, size and flags come from the reply, since the server's result may differ from
        // the request.
        WINDOWPOS done{hwnd, pos.hwndInsertAfter, r.window.left, r.window.top,
                       r.window.right - r.window.left, r.window.bottom - r.window.top, r.flags};
        SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, LPARAM(&done));
    }
    return true;
}

namespace {
// Each thread keeps up to eight WindowWalks for reuse, made when first needed. t_walkDepth counts
// the leases in use: a nested walk needs one of its own, because the outer one's list is still
// being read.
constexpr int kPooledWalks = 8;
thread_local std::unique_ptr<WindowWalk> t_walks[kPooledWalks];
thread_local int t_walkDepth = 0;
}  // namespace

// Depths 0 to 7 use the pooled walk of that number; a ninth nested lease allocates its own and
// frees it at the end. Leases must end in reverse order on the thread that made them, which local
// variables do by themselves.
WalkLease::WalkLease() : walk_(nullptr), owned_(t_walkDepth >= kPooledWalks)
{
    if (owned_) {
        walk_ = new WindowWalk;
    } else {
        std::unique_ptr<WindowWalk>& pooled = t_walks[t_walkDepth];
        if (!pooled) pooled = std::make_unique<WindowWalk>();
        walk_ = pooled.get();
    }
    // Raised only after the allocation, so that one that throws leaves the count right: the
    // destructor would not run to lower it.
    ++t_walkDepth;
}

WalkLease::~WalkLease()
{
    --t_walkDepth;
    if (owned_) delete walk_;
}

// Lists the direct children of parent, or the top-level windows for null, from the status page
// without a call to the server. False means the page cannot tell and the caller must ask the
// server. True with a count of 0 can also mean that parent is not a window, in which case
// walk.error is set.
bool WalkWindows(HWND parent, WindowWalk& walk, bool withDestroying)
{
    walk.count = 0;
    const proto::StatusPage* view = View();
    if (!view || uintptr_t(parent) != Wire(parent)) return false;
    // The page can change while it is read, so its fields are loaded atomically. Relaxed loads are
    // enough, as the checks of windowsSeq decide whether the values belong together.
    auto field = [](const uint32_t& f) { return __atomic_load_n(&f, __ATOMIC_RELAXED); };
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // An odd number means a change is under way. The same even number before and after the
        // walk means that nothing changed in between; with 6 before and 8 after, the list is
        // thrown away and read again.
        const uint32_t before = __atomic_load_n(&view->windowsSeq, __ATOMIC_ACQUIRE);
        if (before & 1) continue;
        if (field(view->unpublished)) return false;
        walk.count = 0;
        walk.error = 0;
        uint32_t h = field(view->firstTopLevel);
        if (parent) {
            const proto::ViewWindow* p = Slot(view, Wire(parent));
            // The parent's slot holds another window, so the parent is gone. This still goes
            // through the sequence check below before it counts as an answer.
            if (field(p->hwnd) != Wire(parent)) walk.error = ERROR_INVALID_WINDOW_HANDLE;
            h = walk.error ? 0 : field(p->child);
        }
        bool torn = false;
        for (uint32_t steps = 0; h && !torn; ++steps) {
            const proto::ViewWindow* w = Slot(view, h);
            // Links read during a change may lead to a reused slot or round in a circle. A handle
            // that does not match its slot, or more steps than the table has slots, ends the pass;
            // the limit also keeps the list to kViewWindows entries.
            if (field(w->hwnd) != h || steps >= proto::kViewWindows) { torn = true; break; }
            if (withDestroying || !__atomic_load_n(&w->destroying, __ATOMIC_RELAXED))
                walk.windows[walk.count++] = h;
            h = field(w->next);
        }
        // Keeps the loads above from being ordered after the second read of windowsSeq, without
        // which an unchanged number would prove nothing.
        __atomic_thread_fence(__ATOMIC_ACQUIRE);
        if (!torn && __atomic_load_n(&view->windowsSeq, __ATOMIC_RELAXED) == before) return true;
    }
    // A thousand passes met a change each time; the caller turns to the server instead of spinning
    // on.
    return false;
}

// GetWindow's step from the status page; false if the page cannot tell.
bool StepInView(HWND hwnd, UINT cmd, uint32_t* found, uint32_t* error)
{
    *found = 0;
    *error = 0;
    // True means that the page gave an answer, and an error in *error is one too. Only false sends
    // GetWindow to the server.
    const proto::StatusPage* view = View();
    if (!view || !hwnd || uintptr_t(hwnd) != Wire(hwnd)) return false;
    auto field = [](const uint32_t& f) { return __atomic_load_n(&f, __ATOMIC_RELAXED); };
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // The same protocol as in WalkWindows: an even number, the reads, a fence, then the same
        // number again.
        const uint32_t before = __atomic_load_n(&view->windowsSeq, __ATOMIC_ACQUIRE);
        if (before & 1) continue;
        if (field(view->unpublished)) return false;
        *found = 0;
        *error = 0;
        const proto::ViewWindow* w = Slot(view, Wire(hwnd));
        if (field(w->hwnd) != Wire(hwnd)) {
            *error = ERROR_INVALID_WINDOW_HANDLE;
        } else {
            const uint32_t parent = field(w->parent);
            const proto::ViewWindow* p = parent ? Slot(view, parent) : nullptr;
            // The head of the window's own sibling list: its parent's first child, or the first
            // top-level window when it has no parent.
            const uint32_t first = p ? field(p->child) : field(view->firstTopLevel);
            switch (cmd) {
            case GW_HWNDFIRST: *found = first; break;
            case GW_HWNDLAST:
                if (p) {
                    *found = field(p->lastChild);
                } else {
                    // The top-level list is followed to its end, since only a parent's slot is
                    // read for a last child. The step limit ends the loop if links changed during
                    // the walk form a circle.
                    for (uint32_t h = first, steps = 0; h && steps < proto::kViewWindows; ++steps) {
                        *found = h;
                        h = field(Slot(view, h)->next);
                    }
                }
                break;
            case GW_HWNDNEXT: *found = field(w->next); break;
            case GW_HWNDPREV: *found = field(w->prev); break;
            case GW_OWNER: *found = field(w->owner); break;
            case GW_CHILD: *found = field(w->child); break;
            default: *error = ERROR_INVALID_PARAMETER; break;
            }
        }
        __atomic_thread_fence(__ATOMIC_ACQUIRE);
        // The result, an error included, stands only if nothing changed during the reads;
        // otherwise the next pass starts from zero.
        if (__atomic_load_n(&view->windowsSeq, __ATOMIC_RELAXED) == before) return true;
    }
    return false;
}

}  // namespace coredll

using namespace coredll;

namespace {

// Checks and copies a class into g_classes. The name must be a string and not an atom, a procedure
// is required, and the extra bytes must be 0 to 4096. It returns 0 with the last error set on
// failure, a name already taken included.
ATOM Register(const WNDCLASSW* wc)
{
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || IS_INTRESOURCE(wc->lpszClassName) ||
        wc->cbWndExtra < 0 || wc->cbWndExtra > 4096) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard lock(g_lock);
    std::u16string key = base::FoldedKey(wc->lpszClassName);
    if (g_classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto cls = std::make_unique<WindowClass>();
    // The caller's strings may go away after the call, so the class keeps copies and its WNDCLASSW
    // points at them. Moving the unique_ptr into the map leaves the object where it is, so those
    // pointers stay right.
    cls->name = wc->lpszClassName;
    cls->wc = *wc;
    cls->wc.lpszClassName = cls->name.c_str();
    // A menu given as a resource number is no string and stays as it was copied.
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) {
        cls->menuName = wc->lpszMenuName;
        cls->wc.lpszMenuName = cls->menuName.c_str();
    }
    g_classes[key] = std::move(cls);
    return g_nextAtom++;
}

// For messages sent during creation whose result does not matter.
void CallCreateHook(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { CallLocalWindow(hwnd, msg, wp, lp); }

// The children of parent (the top-level windows for null) in z-order, gathered page by page
// when there are more than one reply holds.
std::vector<uint32_t> ListChildren(HWND parent)
{
    std::vector<uint32_t> all;
    proto::Relatives::Reply r;
    do {
        // The number gathered so far is the offset of the next page. With 150 windows and 64 to a
        // reply, the calls ask from 0, 64 and 128.
        r = Call(proto::Relatives{Wire(parent), proto::Relation::Children, 0,
                                  uint32_t(all.size())});
        all.insert(all.end(), r.windows.begin(), r.windows.end());
    } while (!r.error && !r.windows.empty() && all.size() < r.total);
    return all;
}

// GWL_STYLE and GWL_EXSTYLE: the window's own thread changes them, between WM_STYLECHANGING (which
// may change the new styles) and WM_STYLECHANGED.
LONG_PTR SetWindowStyle(HWND hwnd, int index, DWORD value)
{
    // Another thread's window gets the change as a message, so that the style messages below are
    // sent on the thread that owns it.
    if (!IsOwnThreadWindow(hwnd)) {
        if (!IsWindow(hwnd)) return 0;
        // The call may return 0 as a valid previous style, so the last error is cleared for the
        // caller to tell that from a failure.
        SetLastError(0);
        return LONG_PTR(LONG(SendMessageW(hwnd, kWmSysSetWindowLong, WPARAM(index), LPARAM(value))));
    }
    proto::WindowRecord w;
    if (!QueryWindow(hwnd, w)) return 0;
    STYLESTRUCT ss{index == GWL_STYLE ? w.style : w.exStyle, value};
    SendMessageW(hwnd, WM_STYLECHANGING, WPARAM(index), LPARAM(&ss));
    proto::SetWindowLong req;
    req.hwnd = Wire(hwnd);
    req.field = index == GWL_STYLE ? proto::LongField::Style : proto::LongField::ExStyle;
    req.value = ss.styleNew;
    proto::SetWindowLong::Reply r = Call(req);
    if (r.error) {
        SetLastError(r.error);
        return 0;
    }
    // The previous style as the server had it when it made the change; the one read above may have
    // been out of date by then.
    ss.styleOld = DWORD(r.previous);
    SendMessageW(hwnd, WM_STYLECHANGED, WPARAM(index), LPARAM(&ss));
    SetLastError(0);   // a previous style of 0 is no failure
    // Through LONG, so that bit 31 becomes the sign as in a 32-bit GetWindowLong: a style of
    // 0x80000000 comes back as -2147483648.
    return LONG_PTR(LONG(DWORD(r.previous)));
}

}  // namespace

extern "C" {

ATOM WINAPI RegisterClassW(const WNDCLASSW* wc) { return Register(wc); }

BOOL WINAPI UnregisterClassW(LPCWSTR name, HINSTANCE instance)
{
    std::lock_guard lock(g_lock);
    // A null name is treated as an unknown class.
    auto it = name ? g_classes.find(ClassKey(name)) : g_classes.end();
    if (it == g_classes.end()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // A class stays while a window of it exists.
    for (const auto& [hwnd, w] : g_windows)
        if (!w.destroyed && w.cls == it->second.get()) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
    g_classes.erase(it);
    return TRUE;
}

// The name and menu strings in the copy are the class's own, so they last only while the class
// stays registered.
BOOL WINAPI GetClassInfoW(HINSTANCE instance, LPCWSTR name, LPWNDCLASSW out)
{
    const WindowClass* cls = FindClass(name);
    if (!cls || !out) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *out = cls->wc;
    return TRUE;
}

// The server makes the window first, then the local record is entered, and only then does the
// procedure get WM_CREATE, WM_SIZE and WM_MOVE. The handler can therefore use the new handle with
// the other functions here.
HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param)
{
    const WindowClass* cls = className ? FindClass(className) : nullptr;
    if (!cls && className) {
        // The system's control classes exist in every process, as on CE.
        ui::RegisterSystemClasses();
        cls = FindClass(className);
    }
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // On CE a window created with a parent and without WS_POPUP is a child window.
    if (parent && !(style & WS_POPUP)) style |= WS_CHILD;
    proto::CreateWindow req;
    req.className = cls->name;
    req.text = ToText(windowName);
    req.style = style;
    req.exStyle = exStyle;
    req.classStyle = cls->wc.style;
    req.x = x;
    req.y = y;
    req.width = width;
    req.height = height;
    req.parent = Wire(parent);
    // For a child window the menu argument carries its control id, which GetDlgItem later looks
    // for; other windows get 0.
    req.id = (style & WS_CHILD) ? int32_t(uintptr_t(menu)) : 0;
    proto::CreateWindow::Reply r = Call(req);
    if (r.error) {
        SetLastError(r.error);
        return nullptr;
    }
    HWND hwnd = FromWire<HWND>(r.window.hwnd);
    {
        // Must come before WM_CREATE, because CallLocalWindow finds the procedure in this entry.
        std::lock_guard lock(g_lock);
        LocalWindow& w = g_windows[r.window.hwnd];
        // The map may still hold an entry under this handle value, so it is cleared before being
        // filled in. The extra bytes start as zeros.
        w = LocalWindow{};
        w.proc = cls->wc.lpfnWndProc;
        w.cls = cls;
        w.tid = CurrentThreadId();
        w.extra.assign(size_t(cls->wc.cbWndExtra), 0);
    }
    CREATESTRUCTW cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    // The size is the one that the server gave the window, while the position and style are those
    // of the call, with WS_CHILD added where it applies.
    cs.cy = r.window.window.bottom - r.window.window.top;
    cs.cx = r.window.window.right - r.window.window.left;
    cs.y = y;
    cs.x = x;
    cs.style = LONG(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // An answer of -1 refuses the window. It is destroyed like any other, so its procedure gets
    // WM_DESTROY too, and the error is set afterwards because DestroyWindow may leave one of its
    // own.
    if (CallLocalWindow(hwnd, WM_CREATE, 0, LPARAM(&cs)) == -1) {
        DestroyWindow(hwnd);
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    if (!IsWindow(hwnd)) return nullptr;   // destroyed during its own creation
    const proto::Rect& c = r.window.client;
    // Width goes in the low word and height in the high one: 240 by 100 is 0x006400F0.
    CallCreateHook(hwnd, WM_SIZE, SIZE_RESTORED,
                   MAKELPARAM(c.right - c.left, c.bottom - c.top));
    POINT origin{};
    ClientOrigin(hwnd, origin);
    CallCreateHook(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    // Showing comes last, so the procedure has had WM_CREATE, WM_SIZE and WM_MOVE before the
    // messages that ShowWindow sends.
    if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

HWND WINAPI CreateWindowW(LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                          int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                          LPVOID param)
{
    return CreateWindowExW(0, className, windowName, style, x, y, width, height, parent, menu,
                           instance, param);
}

BOOL WINAPI DestroyWindow(HWND hwnd)
{
    // The destruction takes two calls. This one returns the windows that are to go; FinishDestroy
    // below ends it, once this thread's windows among them have had WM_DESTROY and left the local
    // table.
    proto::DestroyWindow::Reply r = Call(proto::DestroyWindow{Wire(hwnd)});
    if (r.error) {
        SetLastError(r.error);
        return FALSE;
    }
    DWORD tid = CurrentThreadId();
    // WM_DESTROY goes to the window first, then to its children, while all of them still exist.
    for (uint32_t h : r.windows) {
        // Looked up afresh for each window, since an earlier WM_DESTROY handler may have destroyed
        // one further down the list. The lock is released before the procedure runs.
        bool mine;
        {
            std::lock_guard lock(g_lock);
            LocalWindow* w = FindLocalWindow(FromWire<HWND>(h));
            mine = w && w->tid == tid;
        }
        if (mine) CallLocalWindow(FromWire<HWND>(h), WM_DESTROY, 0, 0);
    }
    {
        std::lock_guard lock(g_lock);
        for (uint32_t h : r.windows) {
            auto it = g_windows.find(h);
            // Entries of other threads are left alone; their timers could not be reached from here
            // anyway.
            if (it == g_windows.end() || it->second.tid != tid) continue;
            g_windows.erase(it);
            // Fine to call with the lock held, as it touches only this thread's timer list and
            // takes no lock.
            timers::DropWindow(FromWire<HWND>(h));
        }
    }
    // Must follow the WM_DESTROY round, whose handlers may still ask about the windows and their
    // children.
    Call(proto::FinishDestroy{r.windows});
    DrainSentMessages();
    return TRUE;
}

// Goes by the shared records and not by g_windows, so it answers for windows of other threads and
// processes too. For a dead handle the last error is set.
BOOL WINAPI IsWindow(HWND hwnd)
{
    proto::ViewWindow w;
    return ReadWindow(hwnd, w);
}

BOOL WINAPI IsWindowVisible(HWND hwnd)
{
    proto::ViewWindow w;
    return ReadWindow(hwnd, w) && w.visible;
}

BOOL WINAPI IsWindowEnabled(HWND hwnd)
{
    proto::ViewWindow w;
    return ReadWindow(hwnd, w) && w.enabled;
}

// Turns a show command into SetWindowPos flags and lets MoveOwnWindow do the work. The result says
// whether the window was visible before, so FALSE may mean either hidden or failed.
BOOL WINAPI ShowWindow(HWND hwnd, int cmd)
{
    // Another thread's window is shown by its own thread, which gets the messages.
    if (!IsOwnThreadWindow(hwnd)) {
        if (!IsWindow(hwnd)) return FALSE;
        return BOOL(SendMessageW(hwnd, kWmSysShowWindow, WPARAM(cmd), 0));
    }
    proto::WindowRecord w;
    if (!QueryWindow(hwnd, w)) return FALSE;
    // The WS_VISIBLE style bit, and not the record's visible field that IsWindowVisible reports.
    const bool wasVisible = (w.style & WS_VISIBLE) != 0;
    const bool child = (w.style & WS_CHILD) != 0;
    UINT swp = SWP_NOMOVE | SWP_NOSIZE;
    bool show = true;
    switch (cmd) {
    case SW_HIDE:
        if (!wasVisible) return FALSE;
        swp |= SWP_HIDEWINDOW;
        // Showing or hiding a child neither activates it nor changes its place among its siblings.
        if (child) swp |= SWP_NOACTIVATE | SWP_NOZORDER;
        show = false;
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        // Pocket PC has no minimized state: the window keeps its visibility and goes behind.
        swp |= SWP_NOACTIVATE;
        show = wasVisible;
        break;
    case SW_SHOWNA:
        swp |= SWP_SHOWWINDOW | SWP_NOACTIVATE;
        if (child) swp |= SWP_NOZORDER;
        break;
    case SW_SHOW:
        // Already visible: no message is sent, and the window is neither raised nor activated.
        // SW_SHOWNORMAL goes on in the same case.
        if (wasVisible) return TRUE;
        swp |= SWP_SHOWWINDOW;
        if (child) swp |= SWP_NOACTIVATE | SWP_NOZORDER;
        break;
    case SW_SHOWNOACTIVATE:
        swp |= SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER;
        break;
    default:   // SW_SHOWNORMAL, SW_RESTORE and the others: shown and activated
        swp |= SWP_SHOWWINDOW;
        if (child) swp |= SWP_NOACTIVATE | SWP_NOZORDER;
        break;
    }
    // WM_SHOWWINDOW goes out when the visibility is about to change, and for SW_SHOWNA in either
    // case. SW_SHOWNORMAL on a visible window sends none but still reaches MoveOwnWindow.
    if (show != wasVisible || cmd == SW_SHOWNA) {
        SendMessageW(hwnd, WM_SHOWWINDOW, show, 0);
        if (!IsWindow(hwnd)) return wasVisible;
    }
    bool before = wasVisible;
    // The command goes to the server along with the flags; SetWindowPos passes -1 in its place.
    // The server's own word on the earlier visibility replaces the value in before.
    if (!MoveOwnWindow(hwnd, HWND_TOP, 0, 0, 0, 0, swp, cmd, &before)) return FALSE;
    return before;
}

// The result is whether the window was disabled before, not whether the call worked; after a
// failure it is FALSE with the last error set.
BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable)
{
    proto::EnableWindow::Reply r = Call(proto::EnableWindow{Wire(hwnd), uint8_t(enable ? 1 : 0)});
    if (r.error) {
        SetLastError(r.error);
        return FALSE;
    }
    // Delivers the messages that the change has sent to this thread before the caller goes on.
    DrainSentMessages();
    return r.wasDisabled;
}

BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    if (!IsOwnThreadWindow(hwnd)) {
        if (!IsWindow(hwnd)) return FALSE;
        // Two message parameters have to carry seven values. The rectangle is packed into wParam;
        // lParam has the flags in its upper 32 bits and the handle in the lower. Flags 0x14 and
        // handle 0x12 make 0x0000001400000012.
        return BOOL(SendMessageW(hwnd, kWmSysSetWindowPos, PackWindowPos(x, y, cx, cy),
                                 LPARAM((uint64_t(flags) << 32) | Wire(insertAfter))));
    }
    return MoveOwnWindow(hwnd, insertAfter, x, y, cx, cy, flags, -1, nullptr);
}

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    // The null insertAfter has no effect, because SWP_NOZORDER keeps the window's place.
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL WINAPI BringWindowToTop(HWND hwnd)
{
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

int WINAPI GetWindowTextW(HWND hwnd, LPWSTR buffer, int size)
{
    if (!buffer || size <= 0) return 0;
    // Ended before anything can fail, so the caller finds an empty string even when 0 is returned.
    buffer[0] = 0;
    // The procedure is asked for its own thread's window, since it may answer WM_GETTEXT with
    // something other than the server's copy.
    if (IsOwnThreadWindow(hwnd)) return int(SendMessageW(hwnd, WM_GETTEXT, WPARAM(size), LPARAM(buffer)));
    // Another thread's window: the server's copy, without asking the window.
    proto::ViewWindow v;
    if (!ReadWindow(hwnd, v)) return 0;
    if (v.textLength <= proto::kViewTextChars) {
        // size counts the closing null: a text of 20 in a buffer of 8 gives 7 characters, and 7 is
        // returned.
        const int n = std::min(int(v.textLength), size - 1);
        memcpy(buffer, v.text, size_t(n) * sizeof(WCHAR));
        buffer[n] = 0;
        return n;
    }
    // The text is longer than the page holds, so the whole of it is fetched.
    proto::WindowRecord w;
    if (!QueryWindow(hwnd, w)) return 0;
    return CopyOut(w.text, buffer, size);
}

// For another thread's window the length is a 16-bit field, so it reads 65535 at most.
int WINAPI GetWindowTextLengthW(HWND hwnd)
{
    if (IsOwnThreadWindow(hwnd)) return int(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
    proto::ViewWindow w;
    return ReadWindow(hwnd, w) ? int(w.textLength) : 0;
}

BOOL WINAPI SetWindowTextW(HWND hwnd, LPCWSTR text)
{
    // Sent to the window whichever thread owns it, unlike GetWindowTextW, which reads another
    // thread's text from the records.
    return BOOL(SendMessageW(hwnd, WM_SETTEXT, 0, LPARAM(text)));
}

int WINAPI GetClassNameW(HWND hwnd, LPWSTR buffer, int size)
{
    proto::ViewWindow v;
    if (!ReadWindow(hwnd, v)) return 0;
    // As in GetWindowTextW, a name that fits the page is copied from there, and a longer one takes
    // the full record.
    if (v.classLength <= proto::kViewClassChars) {
        if (!buffer || size <= 0) return 0;
        const int n = std::min(int(v.classLength), size - 1);
        memcpy(buffer, v.className, size_t(n) * sizeof(WCHAR));
        buffer[n] = 0;
        return n;
    }
    proto::WindowRecord w;
    if (!QueryWindow(hwnd, w)) return 0;
    return CopyOut(w.className, buffer, size);
}

LONG_PTR WINAPI GetWindowLongPtrW(HWND hwnd, int index)
{
    {
        std::lock_guard lock(g_lock);
        // The procedure, the extra bytes and the user data of this process's windows come from the
        // local table, whichever thread owns them. For a window not in it, the extra bytes and the
        // procedure end as ERROR_INVALID_INDEX below.
        if (LocalWindow* w = FindLocalWindow(hwnd)) {
            if (index == GWL_WNDPROC) return LONG_PTR(w->proc);
            if (index == GWLP_USERDATA) return w->userData;
            if (index >= 0) {
                // A pointer-sized value is read where it fits, and a LONG where only that does.
                // With 8-byte pointers and 12 extra bytes, index 0 reads 8 bytes, index 8 reads 4,
                // and index 10 fails.
                if (size_t(index) + sizeof(LONG_PTR) > w->extra.size()) {
                    if (size_t(index) + sizeof(LONG) > w->extra.size()) {
                        SetLastError(ERROR_INVALID_INDEX);
                        return 0;
                    }
                    LONG v;
                    memcpy(&v, w->extra.data() + index, sizeof v);
                    return v;
                }
                LONG_PTR v;
                // Copied bytewise, as index need not be aligned for the type.
                memcpy(&v, w->extra.data() + index, sizeof v);
                return v;
            }
        }
    }
    proto::ViewWindow w;
    if (!ReadWindow(hwnd, w)) return 0;
    switch (index) {
    case GWL_STYLE: return LONG_PTR(LONG(w.style));
    case GWL_EXSTYLE: return LONG_PTR(LONG(w.exStyle));
    case GWL_ID: return LONG_PTR(w.id);
    case GWLP_USERDATA: return LONG_PTR(w.userData);
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

LONG_PTR WINAPI SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
    {
        std::lock_guard lock(g_lock);
        LocalWindow* w = FindLocalWindow(hwnd);
        if (w && index == GWL_WNDPROC) {
            LONG_PTR old = LONG_PTR(w->proc);
            // A null procedure is not stored: the old one stays and is returned.
            if (value) w->proc = reinterpret_cast<WNDPROC>(value);
            return old;
        }
        if (w && index >= 0) {
            // The width is chosen as in GetWindowLongPtrW, so a value is read back at the size it
            // was written.
            size_t width = size_t(index) + sizeof(LONG_PTR) <= w->extra.size() ? sizeof(LONG_PTR)
                                                                                : sizeof(LONG);
            if (size_t(index) + width > w->extra.size()) {
                SetLastError(ERROR_INVALID_INDEX);
                return 0;
            }
            LONG_PTR old = 0;
            // When width is that of a LONG, this moves the low half of each value, which relies on
            // little-endian order. The upper half of old stays 0.
            memcpy(&old, w->extra.data() + index, width);
            memcpy(w->extra.data() + index, &value, width);
            return old;
        }
        // No return here: the user data also goes to the server below, so that other processes can
        // read it, and the previous value returned is the server's.
        if (w && index == GWLP_USERDATA) w->userData = value;
    }
    // Styles take their own path, which sends the style messages and hands another thread's window
    // over to its owner.
    if (index == GWL_STYLE || index == GWL_EXSTYLE) return SetWindowStyle(hwnd, index, DWORD(value));
    proto::SetWindowLong req;
    req.hwnd = Wire(hwnd);
    switch (index) {
    case GWL_STYLE: req.field = proto::LongField::Style; req.value = uint32_t(value); break;
    case GWL_EXSTYLE: req.field = proto::LongField::ExStyle; req.value = uint32_t(value); break;
    case GWL_ID: req.field = proto::LongField::Id; req.value = uint32_t(value); break;
    case GWLP_USERDATA: req.field = proto::LongField::UserData; req.value = uint64_t(value); break;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    proto::SetWindowLong::Reply r = Call(req);
    if (r.error) {
        SetLastError(r.error);
        return 0;
    }
    return LONG_PTR(r.previous);
}

// The result is cut to 32 bits, so procedures and other pointer-sized values need the LongPtr
// functions.
LONG WINAPI GetWindowLongW(HWND hwnd, int index) { return LONG(GetWindowLongPtrW(hwnd, index)); }
LONG WINAPI SetWindowLongW(HWND hwnd, int index, LONG value)
{
    return LONG(SetWindowLongPtrW(hwnd, index, value));
}

LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    return proc ? proc(hwnd, msg, wp, lp) : 0;
}

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect)
{
    proto::ViewWindow w;
    if (!rect || !ReadWindow(hwnd, w)) return FALSE;
    *rect = RECT{w.window[0], w.window[1], w.window[2], w.window[3]};
    return TRUE;
}

// The record has the client area in screen coordinates, so its size is the difference: 10,50 to
// 250,318 gives 0,0,240,268.
BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect)
{
    proto::ViewWindow w;
    if (!rect || !ReadWindow(hwnd, w)) return FALSE;
    *rect = RECT{0, 0, w.client[2] - w.client[0], w.client[3] - w.client[1]};
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT pt)
{
    proto::ViewWindow w;
    if (!pt || !ReadWindow(hwnd, w)) return FALSE;
    // The point 5,5 in a client area that starts at 10,50 becomes 15,55; ScreenToClient is the
    // reverse.
    pt->x += w.client[0];
    pt->y += w.client[1];
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT pt)
{
    proto::ViewWindow w;
    if (!pt || !ReadWindow(hwnd, w)) return FALSE;
    pt->x -= w.client[0];
    pt->y -= w.client[1];
    return TRUE;
}

int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    int dx = 0, dy = 0;
    proto::ViewWindow w;
    // The way leads through the screen: add the origin of one window, take off that of the other.
    // A null window is the screen and adds nothing, and neither does one that can't be read. From
    // 10,50 to 30,80 the offset is -20,-30.
    if (from && ReadWindow(from, w)) dx += w.client[0], dy += w.client[1];
    if (to && ReadWindow(to, w)) dx -= w.client[0], dy -= w.client[1];
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // The offset in two 16-bit halves, x in the low one: -20,-30 gives 0xFFE2FFEC.
    return MAKELONG(uint16_t(dx), uint16_t(dy));
}

HWND WINAPI GetParent(HWND hwnd)
{
    proto::ViewWindow w;
    if (!ReadWindow(hwnd, w)) return nullptr;
    // For a top-level window GetParent gives its owner, as Win32 does.
    return FromWire<HWND>(w.parent ? w.parent : w.owner);
}

BOOL WINAPI IsChild(HWND parent, HWND hwnd)
{
    proto::ViewWindow w;
    // Climbs the parent links, so a grandchild counts as well. Owners are not followed, and a
    // window is not its own child.
    for (HWND h = hwnd; h && ReadWindow(h, w) && w.parent; h = FromWire<HWND>(w.parent))
        if (w.parent == Wire(parent)) return TRUE;
    return FALSE;
}

HWND WINAPI GetWindow(HWND hwnd, UINT cmd)
{
    uint32_t found = 0, error = 0;
    if (StepInView(hwnd, cmd, &found, &error)) {
        // When there is an error, found is 0 and the result is null.
        if (error) SetLastError(error);
        return FromWire<HWND>(found);
    }
    proto::Relatives req;
    req.hwnd = Wire(hwnd);
    req.relation = proto::Relation::Step;
    req.command = cmd;
    proto::Relatives::Reply r = Call(req);
    if (r.error) {
        SetLastError(r.error);
        return nullptr;
    }
    return r.windows.empty() ? nullptr : FromWire<HWND>(r.windows[0]);
}

HWND WINAPI GetTopWindow(HWND hwnd)
{
    if (hwnd) return GetWindow(hwnd, GW_CHILD);
    WalkLease walk;
    if (WalkWindows(nullptr, *walk)) return walk->count ? FromWire<HWND>(walk->windows[0]) : nullptr;
    proto::Relatives::Reply r = Call(proto::Relatives{0, proto::Relation::Children, 0});
    return r.windows.empty() ? nullptr : FromWire<HWND>(r.windows[0]);
}

BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM param)
{
    if (!proc) return FALSE;
    // The list is complete before the first callback, so windows that proc creates or destroys
    // don't disturb the loop, though a handle may be dead by its turn. The lease keeps the list
    // from being overwritten if proc starts a walk of its own.
    WalkLease walk;
    if (WalkWindows(nullptr, *walk)) {
        for (uint32_t i = 0; i < walk->count; ++i)
            if (!proc(FromWire<HWND>(walk->windows[i]), param)) return FALSE;
        return TRUE;
    }
    for (uint32_t h : ListChildren(nullptr))
        if (!proc(FromWire<HWND>(h), param)) return FALSE;
    return TRUE;
}

BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param)
{
    if (!proc) return FALSE;
    WalkLease walk;
    if (WalkWindows(parent, *walk)) {
        for (uint32_t i = 0; i < walk->count; ++i) {
            const HWND h = FromWire<HWND>(walk->windows[i]);
            if (!proc(h, param)) return FALSE;
            // Depth first, each window before its children. If proc destroyed h, the inner walk
            // finds no children and the loop goes on; a FALSE from proc at any depth ends the
            // whole enumeration.
            if (!EnumChildWindows(h, proc, param)) return FALSE;
        }
        return TRUE;
    }
    for (uint32_t h : ListChildren(parent)) {
        if (!proc(FromWire<HWND>(h), param)) return FALSE;
        if (!EnumChildWindows(FromWire<HWND>(h), proc, param)) return FALSE;
    }
    return TRUE;
}

HWND WINAPI FindWindowExW(HWND parent, HWND after, LPCWSTR className, LPCWSTR windowName)
{
    if (className && IS_INTRESOURCE(className)) {
        const WindowClass* cls = FindClass(className);
        if (!cls) return nullptr;
        className = cls->name.c_str();
    }
    // From the status page while every name it meets is whole there.
    WalkLease walk;
    // Windows being destroyed are listed too, because after may be one of them and still has to
    // mark where the search begins. They are passed over as matches below.
    if (WalkWindows(parent, *walk, /*withDestroying=*/true)) {
        // Without after the search begins at the first window. If after is not in the list,
        // started stays false and nothing is found.
        bool started = !after, whole = true;
        for (uint32_t i = 0; i < walk->count && whole; ++i) {
            if (!started) {
                started = walk->windows[i] == Wire(after);
                continue;
            }
            proto::ViewWindow w;
            if (!ReadWindow(FromWire<HWND>(walk->windows[i]), w) || w.destroying) continue;
            // A cut name cannot be compared. Nothing has matched so far, so the server can repeat
            // the search from the start without changing the result.
            if (w.classLength > proto::kViewClassChars || w.textLength > proto::kViewTextChars) {
                whole = false;
                break;
            }
            if (className && !base::EqualsNoCase(std::u16string_view(w.className, w.classLength),
                                                 std::u16string_view(className)))
                continue;
            if (windowName && !base::EqualsNoCase(std::u16string_view(w.text, w.textLength),
                                                  std::u16string_view(windowName)))
                continue;
            return FromWire<HWND>(walk->windows[i]);
        }
        if (whole) return nullptr;
    }
    proto::FindWindow req;
    req.parent = Wire(parent);
    req.after = Wire(after);
    // The match flags tell the server which names to compare; a null argument matches whatever the
    // window has.
    if (className) {
        req.matchClass = 1;
        req.className = className;
    }
    if (windowName) {
        req.matchText = 1;
        req.text = windowName;
    }
    return FromWire<HWND>(Call(req).hwnd);
}

HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR windowName)
{
    return FindWindowExW(nullptr, nullptr, className, windowName);
}

HWND WINAPI WindowFromPoint(POINT pt)
{
    return FromWire<HWND>(Call(proto::WindowFromPoint{pt.x, pt.y, 0}).hwnd);
}

HWND WINAPI ChildWindowFromPoint(HWND parent, POINT pt)
{
    // The request takes screen coordinates. pt is this function's own copy, so the caller's point
    // does not change.
    ClientToScreen(parent, &pt);
    return FromWire<HWND>(Call(proto::WindowFromPoint{pt.x, pt.y, Wire(parent)}).hwnd);
}

DWORD WINAPI GetWindowThreadProcessId(HWND hwnd, LPDWORD pid)
{
    proto::ViewWindow w;
    if (!ReadWindow(hwnd, w)) {
        // Cleared on failure, so the caller does not go on with an old process id.
        if (pid) *pid = 0;
        return 0;
    }
    if (pid) *pid = w.pid;
    return w.tid;
}

int WINAPI GetDlgCtrlID(HWND hwnd)
{
    proto::ViewWindow w;
    return ReadWindow(hwnd, w) ? w.id : 0;
}

HWND WINAPI GetDlgItem(HWND dialog, int id)
{
    // Looks at the dialog's direct children only and takes the first with the id, so with
    // duplicates the one earlier in the list wins.
    WalkLease walk;
    if (WalkWindows(dialog, *walk)) {
        for (uint32_t i = 0; i < walk->count; ++i) {
            proto::ViewWindow w;
            if (ReadWindow(FromWire<HWND>(walk->windows[i]), w) && w.id == id)
                return FromWire<HWND>(walk->windows[i]);
        }
        SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
        return nullptr;
    }
    proto::Relatives::Reply r =
        Call(proto::Relatives{Wire(dialog), proto::Relation::Children, 0});
    for (uint32_t h : r.windows) {
        proto::WindowRecord w;
        if (QueryWindow(FromWire<HWND>(h), w) && w.id == id) return FromWire<HWND>(h);
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

}  // extern "C"
