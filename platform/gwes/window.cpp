// The window tree: records, z-order, geometry, visibility, activation and focus.
#include "server.h"
#include "window.h"
#include "base/text.h"

#include <algorithm>

namespace gwes {

// Keeps the server's windows in stacking order, works out their geometry and visibility, moves
// activation and focus between them, and answers the clients' window requests. The request
// handlers look a handle up, check it, and pass the work to shared helpers such as bringToFront,
// destroySubtree and setForeground. State is shared through the window tree, which owns the
// records, and through each thread's focus and active handles. Destruction takes two steps: a
// subtree is first marked and unhooked from input, then freed, so code between the two must expect
// records whose destroying flag is set.
static constexpr i32 kUseDefault = i32(0x80000000);   // CW_USEDEFAULT
static constexpr int kTaskbarBaseHeight = 26;
static constexpr int kMenuBarBaseHeight = 26;

// The raw pointer is taken before the move because w is empty afterwards. A child is not linked
// here: the caller must already have put it in its parent's children. A top-level window goes to
// the very front, even ahead of topmost ones, so the caller must still call bringToFront to settle
// its place.
Window* WindowTree::add(std::unique_ptr<Window> w)
{
    Window* made = w.get();
    if (!made->parent) topLevel_.insert(topLevel_.begin(), made);
    all_[made->hwnd] = std::move(w);
    return made;
}

// The first question of a walk numbers the whole list, and later ones with the same walk number
// reuse those indexes. A list not yet numbered holds 0, so walk numbers must start above 0. For
// the list A, B, C, asking about B finds index 1 and gives C as next and A as prev.
void WindowTree::neighbours(const Window* w, u64 walk, u32& next, u32& prev)
{
    const std::vector<Window*>& list = w->parent ? w->parent->children : topLevel_;
    u64& walked = w->parent ? w->parent->childrenWalked_ : topLevelWalked_;
    if (walked != walk) {
        for (size_t i = 0; i < list.size(); ++i) list[i]->siblingIndex_ = i;
        walked = walk;
    }
    const size_t at = w->siblingIndex_;
    // An index can be out of date if the list changed since it was numbered; answering no
    // neighbours is better than naming the neighbours of another window.
    if (at >= list.size() || list[at] != w) { next = prev = 0; return; }
    next = at + 1 < list.size() ? list[at + 1]->hwnd : 0;
    prev = at > 0 ? list[at - 1]->hwnd : 0;
}

// Null for a handle that is not in the tree. A window being destroyed is still found until
// freeWindow removes it, which is why many callers test destroying as well.
Window* Server::window(u32 hwnd) { return windows.find(hwnd); }

Window* Server::topLevelOf(Window* w)
{
    while (w && w->parent) w = w->parent;
    return w;
}

static int BorderOf(const Window* w) { return (w->style & (kWsBorder | kWsDlgFrame)) ? 1 : 0; }

// Recurses with clientRect up to the top-level window, since each rect is relative to its parent's
// client area. With a bordered top-level parent at (0,26)-(240,294), the parent's client area is
// (1,27)-(239,293), and a child at (10,10)-(60,30) lands at (11,37)-(61,57).
RectI Server::screenRect(const Window* w) const
{
    RectI r = w->rect;
    if (w->parent) {
        RectI pc = clientRect(w->parent);
        r.left += pc.left;
        r.right += pc.left;
        r.top += pc.top;
        r.bottom += pc.top;
    }
    return r;
}

RectI Server::clientRect(const Window* w) const
{
    RectI r = screenRect(w);
    int b = BorderOf(w);
    r.left += b;
    r.top += b;
    // The max keeps a window smaller than its borders from getting an inverted area: with left 5
    // and right 6, left becomes 6 and right stays 6, an empty width instead of a negative one.
    r.right = std::max(r.left, r.right - b);
    r.bottom = std::max(r.top, r.bottom - b);
    return r;
}

// The window's own style bit is not enough: one hidden or dying ancestor hides everything inside
// it.
bool Server::isVisible(const Window* w) const
{
    for (; w; w = w->parent)
        if (!(w->style & kWsVisible) || w->destroying) return false;
    return true;
}

// Both rectangles are in screen coordinates, unlike the record's own rect, and visible takes the
// ancestors into account where style shows only the window's own bit. A window without a thread
// reports pid and tid 0.
WindowRecord Server::describe(const Window* w) const
{
    WindowRecord r;
    r.hwnd = w->hwnd;
    r.parent = w->parent ? w->parent->hwnd : 0;
    r.owner = w->owner;
    r.pid = w->thread ? w->thread->process->pid : 0;
    r.tid = w->thread ? w->thread->tid : 0;
    r.className = w->className;
    r.text = w->text;
    r.style = w->style;
    r.exStyle = w->exStyle;
    r.classStyle = w->classStyle;
    r.id = w->id;
    r.userData = w->userData;
    RectI s = screenRect(w), c = clientRect(w);
    r.window = Rect{s.left, s.top, s.right, s.bottom};
    r.client = Rect{c.left, c.top, c.right, c.bottom};
    r.visible = isVisible(w);
    r.enabled = isEnabled(w);
    return r;
}

std::vector<Window*>& Server::siblings(Window* w) { return windows.siblings(w); }

// Topmost top-level windows stay in front of the others.
static bool Topmost(const Window* w) { return !w->parent && (w->exStyle & kWsExTopmost); }

void Server::bringToFront(Window* w)
{
    auto& list = siblings(w);
    std::erase(list, w);
    auto pos = list.begin();
    // A window that is not topmost stops behind the topmost ones. A child is not counted as
    // topmost whatever its style, so it goes to the very front of its siblings.
    if (!Topmost(w))
        while (pos != list.end() && Topmost(*pos)) ++pos;
    list.insert(pos, w);
    if (w->parent) return;
    // Windows it owns (its dialogs, its menu bar) stay in front of it, in their own order.
    std::vector<Window*> owned;
    // Only windows in the same band as w move, so that a topmost window is not dragged among the
    // ordinary ones. With T topmost and D owned by B, raising B in T, A, B, D first gives T, B, A,
    // D and then T, D, B, A.
    for (Window* t : list)
        if (t != w && t->owner == w->hwnd && !t->destroying && Topmost(t) == Topmost(w))
            owned.push_back(t);
    if (owned.empty()) return;
    for (Window* t : owned) std::erase(list, t);
    list.insert(std::find(list.begin(), list.end(), w), owned.begin(), owned.end());
}

void Server::sendToBack(Window* w)
{
    auto& list = siblings(w);
    std::erase(list, w);
    auto pos = list.end();
    // A topmost window goes only to the end of the topmost band: sending T1 back in T1, T2, A, B
    // gives T2, T1, A, B. An ordinary window goes to the end of the list.
    if (Topmost(w))
        pos = std::find_if(list.begin(), list.end(), [](Window* x) { return !Topmost(x); });
    list.insert(pos, w);
}

// The point is in screen coordinates. Children are tried front first and only inside the client
// area, so a child cannot be hit where it sticks out of its parent, and a point on the border
// belongs to w itself.
Window* Server::hitTestIn(Window* w, int x, int y)
{
    if (!(w->style & kWsVisible) || w->destroying || !screenRect(w).contains(x, y)) return nullptr;
    if (clientRect(w).contains(x, y))
        for (Window* child : w->children)
            if (Window* hit = hitTestIn(child, x, y)) return hit;
    return w;
}

Window* Server::hitTest(int x, int y)
{
    for (Window* w : windows.topLevel())
        if (Window* hit = hitTestIn(w, x, y)) return hit;
    return nullptr;
}

// Collects w's subtree (and the windows it owns) in destruction-message order, parents first,
// hides them, and tells the threads that are not the destroyer's.
void Server::destroySubtree(Window* w, std::vector<u32>& order)
{
    // A window already marked has had its turn; stopping here keeps it from entering order twice
    // and ends the recursion if owners form a loop.
    if (w->destroying) return;
    // Visibility has to be read before the marking below, because isVisible answers false for a
    // window that is being destroyed.
    bool wasVisible = isVisible(w);
    RectI area = screenRect(w);
    std::vector<Window*> owned;
    // The owned windows are gathered before any is destroyed: the recursive call can activate
    // another window, which reorders the top-level list and would upset a loop running over it.
    for (Window* t : windows.topLevel())
        if (t->owner == w->hwnd && !t->destroying) owned.push_back(t);
    for (Window* o : owned) destroySubtree(o, order);

    std::vector<Window*> stack{w};
    std::vector<Window*> all;
    while (!stack.empty()) {
        Window* x = stack.back();
        stack.pop_back();
        if (x->destroying) continue;
        x->destroying = true;
        all.push_back(x);
        order.push_back(x->hwnd);
        // Pushed back to front so that the front child is popped first. If w has children A and B,
        // and A has a child A1, order receives w, A, A1, B.
        for (auto it = x->children.rbegin(); it != x->children.rend(); ++it) stack.push_back(*it);
    }
    // Input state must not keep pointing at a dying window, so capture, focus and activation are
    // dropped here for the whole subtree, whichever thread each window belongs to.
    for (Window* x : all) {
        if (windows.capture() == x->hwnd) windows.setCaptureHwnd(0);
        if (x->thread) {
            if (x->thread->focus == x->hwnd) x->thread->focus = 0;
            if (x->thread->active == x->hwnd) x->thread->active = 0;
        }
    }
    if (windows.foreground() == w->hwnd) {
        // Cleared before another window is activated, so that setForeground finds no old window
        // and sends no WM_ACTIVATE to the one going away.
        windows.setForegroundHwnd(0);
        activateNextAfter(w);
    }
    if (windows.desktop() == w->hwnd) windows.setDesktopHwnd(0);
    if (wasVisible) exposeBehind(area, w);
}

// The thread ended: its windows go, and the windows of other threads inside them.
void Server::destroyWindowsOf(Thread* t)
{
    // Handles are kept instead of pointers because freeing one window can free others in this
    // list; each is looked up again when its turn comes. The first loop takes the thread's
    // top-level windows, the second its children that sit inside another thread's window. Its
    // other windows go with one of those.
    std::vector<u32> owned;
    for (u32 h : t->windows())
        if (Window* w = window(h); w && !w->parent) owned.push_back(h);
    for (u32 h : t->windows())
        if (Window* w = window(h); w && w->parent && w->parent->thread != t) owned.push_back(h);
    for (u32 top : owned) {
        Window* w = window(top);
        if (!w) continue;   // already gone with an ancestor
        std::vector<u32> order;
        destroySubtree(w, order);
        // Windows of other threads inside the subtree (children in the shell's taskbar, say)
        // hear that they are gone.
        for (u32 h : order)
            if (Window* d = window(h); d && d->thread != t) notify(d, kWmDestroy, 0, 0);
        // Runs from the last handle to the first so that children are freed before their parents.
        // The messages above go out first, while the records still exist.
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            if (Window* d = window(*it)) freeWindow(d);
    }
}

void Server::freeWindow(Window* w)
{
    u32 hwnd = w->hwnd;
    // Works on a copy of the children because each nested call erases its window from this same
    // list.
    for (Window* child : std::vector<Window*>(w->children)) freeWindow(child);
    std::erase(siblings(w), w);
    purgeWindow(hwnd);
    if (windows.capture() == hwnd) windows.setCaptureHwnd(0);
    if (windows.foreground() == hwnd) windows.setForegroundHwnd(0);
    if (w->thread) {
        setNeedsPaint(w, false);
        processes.windowGone(w->thread, hwnd);
    }
    // The tree owns the record, so this destroys it and leaves w dangling. It has to stay the last
    // step, after everything that still reads w.
    windows.remove(hwnd);
}

// A null w takes the focus away. The thread's focus is updated before the messages are sent, and
// each message names the other window: going from A to B, A gets WM_KILLFOCUS with B's handle and
// B gets WM_SETFOCUS with A's. Setting the same focus again sends nothing.
void Server::setFocusWindow(Thread* t, Window* w)
{
    u32 old = t->focus;
    u32 now_ = w ? w->hwnd : 0;
    if (old == now_) return;
    t->focus = now_;
    if (Window* o = window(old)) notify(o, kWmKillFocus, now_, 0);
    if (w) notify(w, kWmSetFocus, old, 0);
}

// The shell's taskbar shows the foreground window's title and its X or ok: it repaints when
// either changes, as a shell hook would tell it.
void Server::foregroundChanged()
{
    for (Window* t : windows.topLevel())
        if (base::EqualsNoCase(t->className, u"HHTaskBar")) invalidate(t, nullptr, false);
}

// Brings a top-level window in front and makes it the foreground window, with WM_ACTIVATE to the
// window losing and the window gaining activation.
void Server::setForeground(Window* w, bool click)
{
    // A child stands for the top-level window it is in, as only top-level windows become the
    // foreground.
    w = topLevelOf(w);
    if (!w || w->destroying) return;
    bringToFront(w);
    // A window already in front by activation is still raised above, but it hears no second
    // WM_ACTIVATE.
    if (windows.foreground() == w->hwnd) return;
    Window* old = window(windows.foreground());
    windows.setForegroundHwnd(w->hwnd);
    foregroundChanged();
    if (old) {
        notify(old, kWmActivate, 0 /* WA_INACTIVE */, w->hwnd);
        // If both windows belong to one thread, the assignment below replaces its active window
        // anyway, so only another thread's needs clearing.
        if (old->thread && old->thread != w->thread) old->thread->active = 0;
    }
    w->thread->active = w->hwnd;
    notify(w, kWmActivate, click ? 2 : 1, old ? old->hwnd : 0);
    // Focus already somewhere inside w is kept, so a dialog's edit box does not lose it when the
    // dialog comes back to the front. Otherwise the top-level window takes it.
    Window* f = window(w->thread->focus);
    if (!f || topLevelOf(f) != w) setFocusWindow(w->thread, w);
    exposeBehind(screenRect(w), nullptr);
}

// As Windows Mobile does on a turn: every full-screen top-level window (its top, left and right
// at or outside the work area's edges) takes the turned work area, keeping its distance from each
// edge (a window that leaves room at the bottom for its soft-key bar still does). Its own thread
// moves it, so it hears WM_WINDOWPOSCHANGED and WM_SIZE, and before the turn's WM_SETTINGCHANGE:
// a program that lays itself out on that has the last word. The shell's windows are left to the
// shell, which lays them out itself.
void Server::fitFullScreenWindows(const std::vector<Window*>& tops, const RectI& oldArea)
{
    const Window* desktop = window(windows.desktop());
    // The shell is taken to be the process that owns the desktop window. While there is no
    // desktop, no process is left out.
    const Process* shell = desktop && desktop->thread ? desktop->thread->process : nullptr;
    for (Window* w : tops) {
        if (w->destroying || !w->thread || (shell && w->thread->process == shell)) continue;
        const RectI r = w->rect;
        if (r.left > oldArea.left || r.top > oldArea.top || r.right < oldArea.right) continue;
        const RectI& workArea = display.workArea();
        // The display must already hold the turned work area, while oldArea is the one before. If
        // the area goes from (0,26)-(240,320) to (0,26)-(320,240), a window at (0,26)-(240,294)
        // ends 26 above the old bottom, so it becomes (0,26)-(320,214).
        const int left = workArea.left - (oldArea.left - r.left);
        const int top = workArea.top - (oldArea.top - r.top);
        const int right = workArea.right + (r.right - oldArea.right);
        const int bottom = std::max(top, workArea.bottom + (r.bottom - oldArea.bottom));
        if (left == r.left && top == r.top && right == r.right && bottom == r.bottom) continue;
        // Left, top, width and height are packed into 16 bits each, lowest first. Going through
        // u16 stops the sign of a negative value from spilling into the fields above it: a left of
        // -1 is stored as 0xFFFF.
        const u64 packed = u64(u16(int16_t(left))) | (u64(u16(int16_t(top))) << 16) |
                           (u64(u16(int16_t(right - left))) << 32) |
                           (u64(u16(int16_t(bottom - top))) << 48);
        notify(w, kWmSysSetWindowPos, packed, u64(kSwpNoZOrder | kSwpNoActivate) << 32);
    }
}

// After w leaves the front: the next program in z-order, or the desktop, becomes the foreground.
void Server::activateNextAfter(Window* w)
{
    for (Window* t : windows.topLevel()) {
        if (t == w || t->destroying || !isVisible(t) || !isEnabled(t)) continue;
        if (t->exStyle & kWsExNoActivate) continue;
        // The desktop is passed over here so that it is chosen only when no other window
        // qualifies.
        if (t->hwnd == windows.desktop()) continue;
        setForeground(t, false);
        // Must leave at once: setForeground has reordered the list this loop is walking.
        return;
    }
    if (Window* d = window(windows.desktop()); d && d != w && !d->destroying) {
        setForeground(d, false);
    } else if (windows.foreground()) {
        windows.setForegroundHwnd(0);
        foregroundChanged();
    }
}

// ---- requests ---------------------------------------------------------------------------------

void Server::onCreateWindow(Connection* c, CreateWindow& req)
{
    CreateWindow::Reply r;
    Thread* t = caller(c);
    Window* parent = req.parent ? window(req.parent) : nullptr;
    // On CE a window created with a parent and without WS_POPUP is a child window.
    if (req.parent && !(req.style & kWsPopup)) req.style |= kWsChild;
    bool child = req.style & kWsChild;
    if (!t || (req.parent && (!parent || parent->destroying)) || (child && !parent) ||
        req.className.empty() || req.className.size() > 256) {
        r.error = !t || req.className.empty() ? kErrInvalidParameter : kErrInvalidWindowHandle;
        reply(c, r);
        return;
    }
    // Tested before the record is made, so a refused request leaves nothing to undo.
    if (t->process->windowCount() >= kMaxWindowsPerProcess) {
        r.error = kErrNotEnoughMemory;
        reply(c, r);
        return;
    }
    auto w = std::make_unique<Window>();
    // The test steers new handles away from slots of the shared view that another living window
    // holds.
    w->hwnd = windows.newHandle([this](u32 hwnd) { return view.slotTaken(hwnd, windows); });
    w->thread = t;
    w->className = req.className;
    w->text = req.text.substr(0, 32767);
    w->style = req.style & ~kWsVisible;   // shown after its WM_CREATE
    w->exStyle = req.exStyle;
    w->classStyle = req.classStyle;
    w->id = child ? req.id : 0;
    int scale = display.profile().scale();
    int x = req.x, y = req.y, cx = req.width, cy = req.height;
    if (!child) {
        // A default position also replaces y, and a default width also replaces the height. At
        // scale 1 on a 240 by 320 screen, a window with both defaults gets y 26 and height 320 -
        // 26 - 26 = 268, between the taskbar and the menu bar.
        int top = kTaskbarBaseHeight * scale;
        int bottom = display.height() - kMenuBarBaseHeight * scale;
        if (x == kUseDefault) { x = 0; y = top; }
        if (cx == kUseDefault) { cx = display.width(); cy = bottom - top; }
    } else {
        if (x == kUseDefault) x = y = 0;
        if (cx == kUseDefault) cx = cy = 0;
    }
    // Limits to the 16-bit range come after the defaults are filled in, and keep x + cx and y + cy
    // below from overflowing.
    cx = std::clamp(cx, 0, 32767);
    cy = std::clamp(cy, 0, 32767);
    x = std::clamp(x, -32768, 32767);
    y = std::clamp(y, -32768, 32767);
    w->rect = RectI{x, y, x + cx, y + cy};
    if (child) {
        // A new child goes below the children its parent already has, as in Win32: the first
        // child created stays the top one (GW_CHILD), which is what a dialog's tab order walks.
        w->parent = parent;
        parent->children.push_back(w.get());
    } else {
        // A parent given for a window that is not a child only makes it owned. The owner is the
        // parent's top-level window, because bringToFront and destroySubtree look for owned
        // windows by a top-level handle.
        if (parent) w->owner = topLevelOf(parent)->hwnd;
    }
    Window* made = windows.add(std::move(w));
    // Moves the window from the very front, where add put it, to behind any topmost windows.
    if (!child) bringToFront(made);
    r.window = describe(made);
    processes.windowMade(t, made->hwnd);
    reply(c, r);
}

// The first of the two steps: the subtree is marked and its handles returned, but the records stay
// until onFinishDestroy. Windows of other threads in the subtree are told from here; the caller
// gets its own in the reply's list.
void Server::onDestroyWindow(Connection* c, DestroyWindow& req)
{
    DestroyWindow::Reply r;
    Window* w = window(req.hwnd);
    Thread* t = caller(c);
    if (!w || w->destroying) {
        r.error = kErrInvalidWindowHandle;
    } else if (w->thread != t) {
        r.error = kErrAccessDenied;   // a thread destroys only its own windows
    } else {
        destroySubtree(w, r.windows);
        for (u32 h : r.windows)
            if (Window* x = window(h); x && x->thread != t) notify(x, kWmDestroy, 0, 0);
    }
    reply(c, r);
}

// The first pass frees the roots of the marked subtrees, and freeWindow takes their children
// along. The second frees marked windows that remain. Handles already gone are not found, and a
// window that is not marked is left alone.
void Server::onFinishDestroy(Connection* c, FinishDestroy& req)
{
    for (u32 h : req.windows) {
        Window* w = window(h);
        if (w && w->destroying && (!w->parent || !w->parent->destroying || !window(w->parent->hwnd)))
            freeWindow(w);
    }
    for (u32 h : req.windows)
        if (Window* w = window(h); w && w->destroying) freeWindow(w);
    reply(c, Empty{});
}

void Server::onQueryWindow(Connection* c, QueryWindow& req)
{
    QueryWindow::Reply r;
    Window* w = window(req.hwnd);
    if (!w) r.error = kErrInvalidWindowHandle;
    else r.window = describe(w);
    reply(c, r);
}

void Server::onSetWindowText(Connection* c, SetWindowText& req)
{
    Status r;
    Window* w = window(req.hwnd);
    if (!w) {
        r.error = kErrInvalidWindowHandle;
    } else {
        w->text = req.text.substr(0, 32767);
        // The taskbar shows the foreground window's title, so only that window's text makes it
        // repaint.
        if (Window* fg = window(windows.foreground()); fg && fg == w) foregroundChanged();
    }
    reply(c, r);
}

void Server::onSetWindowLong(Connection* c, SetWindowLong& req)
{
    SetWindowLong::Reply r;
    Window* w = window(req.hwnd);
    if (!w) { r.error = kErrInvalidWindowHandle; reply(c, r); return; }
    switch (req.field) {
    case LongField::Style: {
        r.previous = w->style;
        bool wasVisible = isVisible(w);
        w->style = u32(req.value);
        // Compares what can really be seen, not the style bit: flipping the bit of a child in a
        // hidden parent repaints nothing. Hiding uncovers what lay behind; showing repaints the
        // window itself.
        if (wasVisible != isVisible(w)) {
            if (wasVisible) exposeBehind(screenRect(w), w);
            else invalidate(w, nullptr, true);
        }
        break;
    }
    case LongField::ExStyle: r.previous = w->exStyle; w->exStyle = u32(req.value); break;
    case LongField::Id: r.previous = u32(w->id); w->id = i32(req.value); break;
    case LongField::UserData: r.previous = w->userData; w->userData = req.value; break;
    }
    reply(c, r);
}

void Server::onEnableWindow(Connection* c, EnableWindow& req)
{
    EnableWindow::Reply r;
    Window* w = window(req.hwnd);
    if (!w) { r.error = kErrInvalidWindowHandle; reply(c, r); return; }
    r.wasDisabled = (w->style & kWsDisabled) != 0;
    // Being disabled and asked to enable, or enabled and asked to disable, is a change. The cast
    // matters because enable may be any nonzero value, and WM_ENABLE goes out only on a change.
    bool change = r.wasDisabled == bool(req.enable);
    if (req.enable) w->style &= ~kWsDisabled;
    else w->style |= kWsDisabled;
    if (change) {
        notify(w, kWmEnable, req.enable, 0);
        if (!req.enable && windows.capture() == w->hwnd) windows.setCaptureHwnd(0);
    }
    reply(c, r);
}

static constexpr i32 kSwMinimize = 6, kSwShowMinNoActive = 7;
// These values stand where a sibling's handle could be. They cannot clash with one, as the tree
// gives out even handles from 0x10010 up to 0x3FFFFFF0.
static constexpr u32 kHwndBottom = 1, kHwndTopmost = 0xFFFFFFFF,
                     kHwndNoTopmost = 0xFFFFFFFE;

static Rect ToRect(const RectI& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

// Restacks w as SetWindowPos's hwndInsertAfter asks; true when its place among its siblings (or
// its topmost state) changed.
bool Server::restack(Window* w, u32 insertAfter)
{
    auto& list = siblings(w);
    // The list is edited in place, so a copy is needed to tell whether the order really changed.
    const std::vector<Window*> before = list;
    const u32 exBefore = w->exStyle;
    if (!w->parent && insertAfter == kHwndTopmost) w->exStyle |= kWsExTopmost;
    if (!w->parent && insertAfter == kHwndNoTopmost) w->exStyle &= ~kWsExTopmost;
    if (insertAfter == kHwndBottom) {
        sendToBack(w);
    } else if (Window* after = window(insertAfter);
               after && after != w && after->parent == w->parent && !after->destroying) {
        std::erase(list, w);
        list.insert(std::find(list.begin(), list.end(), after) + 1, w);
    } else {
        // Reached for the topmost and not-topmost values, whose style bit was set above and now
        // decides the band, and also for 0 or a handle that is not a living sibling.
        bringToFront(w);
    }
    return list != before || w->exStyle != exBefore;
}

void Server::onSetWindowPos(Connection* c, SetWindowPos& req)
{
    SetWindowPos::Reply r;
    Window* w = window(req.hwnd);
    if (!w || w->destroying) { r.error = kErrInvalidWindowHandle; reply(c, r); return; }
    const bool top = !w->parent;
    // shown asks whether the window can be seen, ancestors included, while wasVisible below is its
    // own style bit. The two differ for a child in a hidden parent.
    const bool shown = isVisible(w);
    r.wasVisible = (w->style & kWsVisible) != 0;
    u32 flags = req.flags;
    // Showing a shown window or hiding a hidden one changes nothing.
    if (r.wasVisible) flags &= ~kSwpShowWindow;
    else flags &= ~kSwpHideWindow;
    if ((flags & kSwpShowWindow) && (flags & kSwpHideWindow)) flags &= ~kSwpHideWindow;

    // The old place on the screen is kept before rect changes, as it is the area to repaint behind
    // the window.
    const RectI oldScreen = screenRect(w);
    const RectI old = w->rect;
    RectI rect = w->rect;
    if (!(flags & kSwpNoMove)) {
        int x = std::clamp(req.x, -32768, 32767), y = std::clamp(req.y, -32768, 32767);
        rect = RectI{x, y, x + old.width(), y + old.height()};
    }
    // Measured from the left and top just set, so a move and a resize combine: (10,10)-(60,30)
    // moved to (20,40) and sized 100 by 50 becomes (20,40)-(120,90).
    if (!(flags & kSwpNoSize))
        rect.right = rect.left + std::clamp(req.width, 0, 32767),
        rect.bottom = rect.top + std::clamp(req.height, 0, 32767);
    w->rect = rect;
    const bool moved = rect.left != old.left || rect.top != old.top;
    const bool sized = rect.width() != old.width() || rect.height() != old.height();

    bool restacked = false;
    const bool minimize = req.show == kSwMinimize || req.show == kSwShowMinNoActive;
    if (minimize) {
        // Pocket PC has no minimized state: the window goes behind the others.
        if (top) restacked = restack(w, kHwndBottom);
    } else if (!(flags & (kSwpNoZOrder | kSwpHideWindow))) {   // a window hidden stays in place
        restacked = restack(w, req.insertAfter);
    }
    if (flags & kSwpShowWindow) w->style |= kWsVisible;
    if (flags & kSwpHideWindow) w->style &= ~kWsVisible;
    const bool nowShown = isVisible(w);

    // SWP_NOREDRAW: no repainting of any kind, of the window or of what it uncovered.
    if (!(flags & kSwpNoRedraw)) {
        bool changed = moved || sized || restacked || shown != nowShown;
        if (shown && changed) exposeBehind(oldScreen, w);
        if (nowShown && (moved || sized || !shown || restacked)) invalidate(w, nullptr, true);
    }
    if (flags & kSwpHideWindow) {
        // Another window takes the activation; a hidden window keeps no focus.
        if (windows.foreground() == w->hwnd) activateNextAfter(w);
        if (w->thread && w->thread->focus == w->hwnd) setFocusWindow(w->thread, nullptr);
    } else if (minimize && windows.foreground() == w->hwnd) {
        activateNextAfter(w);
    } else if (top && nowShown && !(flags & kSwpNoActivate) && !(w->exStyle & kWsExNoActivate)) {
        setForeground(w, false);
    }

    // The reply's flags say what happened, not what was asked: a move to the place the window
    // already had comes back with kSwpNoMove set.
    r.flags = flags & ~(kSwpNoMove | kSwpNoSize | kSwpNoZOrder);
    if (!moved) r.flags |= kSwpNoMove;
    if (!sized) r.flags |= kSwpNoSize;
    if (!restacked) r.flags |= kSwpNoZOrder;
    r.changed = moved || sized || restacked || (flags & (kSwpShowWindow | kSwpHideWindow));
    r.window = ToRect(w->rect);
    RectI client = clientRect(w);
    // A child's client area is reported relative to its parent's client area, like its rect; a
    // top-level window's stays in screen coordinates.
    if (w->parent) {
        RectI pc = clientRect(w->parent);
        client = RectI{client.left - pc.left, client.top - pc.top, client.right - pc.left,
                       client.bottom - pc.top};
    }
    r.client = ToRect(client);
    reply(c, r);
}

static constexpr u32 kGwFirst = 0, kGwLast = 1, kGwNext = 2, kGwPrev = 3, kGwOwner = 4,
                     kGwChild = 5;

void Server::onRelatives(Connection* c, Relatives& req)
{
    Relatives::Reply r;
    if (req.relation == Relation::Children) {
        const std::vector<Window*>* list = &windows.topLevel();
        if (req.hwnd) {
            Window* w = window(req.hwnd);
            if (!w) { r.error = kErrInvalidWindowHandle; reply(c, r); return; }
            list = &w->children;
        }
        for (Window* w : *list) {
            if (w->destroying) continue;
            // total counts each living window, even outside the page, so the client knows when to
            // stop. With 1500 windows, start 0 gives 1024 handles and start 1024 the other 476,
            // both with a total of 1500.
            if (r.total++ >= req.start && r.windows.size() < kWindowsPerPage)
                r.windows.push_back(w->hwnd);
        }
        reply(c, r);
        return;
    }
    Window* w = window(req.hwnd);
    if (!w) { r.error = kErrInvalidWindowHandle; reply(c, r); return; }
    u32 found = 0;
    auto& list = siblings(w);
    auto pos = std::find(list.begin(), list.end(), w);
    switch (req.command) {
    case kGwFirst: found = list.empty() ? 0 : list.front()->hwnd; break;
    case kGwLast: found = list.empty() ? 0 : list.back()->hwnd; break;
    // Lists run front to back, so next is the window just behind and previous the one just in
    // front. At either end found stays 0 and the reply holds no handle.
    case kGwNext: found = pos != list.end() && pos + 1 != list.end() ? (*(pos + 1))->hwnd : 0; break;
    case kGwPrev: found = pos != list.begin() && pos != list.end() ? (*(pos - 1))->hwnd : 0; break;
    case kGwOwner: found = w->owner; break;
    case kGwChild: found = w->children.empty() ? 0 : w->children.front()->hwnd; break;
    default: r.error = kErrInvalidParameter; break;
    }
    if (found) r.windows.push_back(found);
    reply(c, r);
}

void Server::onFindWindow(Connection* c, FindWindow& req)
{
    FindWindow::Reply r;
    const std::vector<Window*>* list = &windows.topLevel();
    if (req.parent) {
        Window* p = window(req.parent);
        if (!p) { reply(c, r); return; }
        list = &p->children;
    }
    bool started = req.after == 0;
    for (Window* w : *list) {
        // Skips up to and including the window named by after, so repeated calls go through the
        // matches one by one. If after is not in this list, nothing is found.
        if (!started) { started = w->hwnd == req.after; continue; }
        if (w->destroying) continue;
        if (req.matchClass && !base::EqualsNoCase(w->className, req.className)) continue;
        if (req.matchText && !base::EqualsNoCase(w->text, req.text)) continue;
        r.hwnd = w->hwnd;
        break;
    }
    reply(c, r);
}

void Server::onWindowFromPoint(Connection* c, WindowFromPoint& req)
{
    WindowFromPoint::Reply r;
    Window* hit = nullptr;
    // With a parent the search stays inside it and may return the parent itself. The point is in
    // screen coordinates either way.
    if (req.parent) {
        if (Window* p = window(req.parent)) {
            hit = hitTestIn(p, req.x, req.y);
        }
    } else {
        hit = hitTest(req.x, req.y);
    }
    r.hwnd = hit ? hit->hwnd : 0;
    reply(c, r);
}

void Server::onSetFocus(Connection* c, SetFocus& req)
{
    SetFocus::Reply r;
    Thread* t = caller(c);
    if (!t) { r.error = kErrAccessDenied; reply(c, r); return; }
    Window* w = req.hwnd ? window(req.hwnd) : nullptr;
    if (req.hwnd && (!w || w->destroying)) { r.error = kErrInvalidWindowHandle; reply(c, r); return; }
    if (w && w->thread != t) { r.error = kErrAccessDenied; reply(c, r); return; }
    // Read before setFocusWindow replaces it. A handle of 0 is allowed and clears the thread's
    // focus.
    r.previous = t->focus;
    setFocusWindow(t, w);
    reply(c, r);
}

void Server::onSetCapture(Connection* c, SetCapture& req)
{
    SetCapture::Reply r;
    r.previous = windows.capture();
    Window* w = req.hwnd ? window(req.hwnd) : nullptr;
    if (req.hwnd == 0) {
        if (Window* old = window(windows.capture())) notify(old, kWmCaptureChanged, 0, 0);
        windows.setCaptureHwnd(0);
    } else if (w && !w->destroying) {
        // A window that captures again hears nothing; only a different holder is told, with the
        // new holder's handle. An unknown or dying window leaves the capture as it was.
        if (Window* old = window(windows.capture()); old && old != w)
            notify(old, kWmCaptureChanged, 0, w->hwnd);
        windows.setCaptureHwnd(w->hwnd);
    }
    reply(c, r);
}

void Server::onSetForeground(Connection* c, SetForeground& req)
{
    Status r;
    Window* w = window(req.hwnd);
    if (!w || w->destroying) r.error = kErrInvalidWindowHandle;
    else setForeground(w, false);
    reply(c, r);
}

void Server::onSetDesktop(Connection* c, SetDesktop& req)
{
    Status r;
    Window* w = window(req.hwnd);
    if (!w || w->parent) r.error = kErrInvalidWindowHandle;
    else {
        windows.setDesktopHwnd(w->hwnd);
        // The desktop comes to the front only when nothing else is there, so naming it does not
        // take activation from a running program.
        if (!windows.foreground()) setForeground(w, false);
    }
    reply(c, r);
}

void Server::onInputState(Connection* c, InputState& req)
{
    InputState::Reply r;
    r.foreground = windows.foreground();
    r.capture = windows.capture();
    r.desktop = windows.desktop();
    // Focus and activation belong to a thread, so a caller with one gets its own. A connection
    // without a thread gets those of the foreground window.
    if (Thread* t = caller(c)) {
        r.focus = t->focus;
        r.active = t->active;
    } else if (Window* fg = window(windows.foreground())) {
        r.focus = fg->thread->focus;
        r.active = fg->hwnd;
    }
    reply(c, r);
}

void Server::onListWindows(Connection* c, ListWindows& req)
{
    ListWindows::Reply r;
    struct Item { Window* w; u32 depth; };
    std::vector<Item> stack;
    const std::vector<Window*>& tops = windows.topLevel();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) stack.push_back({*it, 0});
    // A page ends before its reply could pass the packet limit (titles may be long).
    size_t bytes = 0;
    bool full = false;
    while (!stack.empty()) {
        Item item = stack.back();
        stack.pop_back();
        if (item.w->destroying) continue;
        // Children are pushed before the page checks, so windows inside one that is skipped or
        // does not fit are still walked and counted.
        for (auto it = item.w->children.rbegin(); it != item.w->children.rend(); ++it)
            stack.push_back({*it, item.depth + 1});
        if (r.total++ < req.start || full) continue;
        Process* p = item.w->thread ? item.w->thread->process : nullptr;
        const Text module = p ? p->image : Text();
        // A rough size per window: a fixed 128 bytes and two for each character. A class name of
        // 10, a title of 20 and a module of 30 characters make 248.
        const size_t size = 128 + 2 * (item.w->className.size() + item.w->text.size() +
                                       module.size());
        if (r.windows.size() >= kWindowsPerPage || bytes + size > kMaxPacket / 2) {
            // Once one window does not fit, no later one is taken even if it is smaller. The page
            // stays an unbroken run, and the next can start at start plus the number returned.
            full = true;
            continue;
        }
        bytes += size;
        r.windows.push_back(describe(item.w));
        r.depth.push_back(item.depth);
        r.modules.push_back(module);
    }
    r.foreground = windows.foreground();
    r.capture = windows.capture();
    r.desktop = windows.desktop();
    if (Window* fg = window(windows.foreground())) {
        r.focus = fg->thread->focus;
        r.active = fg->hwnd;
    }
    reply(c, r);
}

}  // namespace gwes
