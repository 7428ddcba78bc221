// Menus: the process's menu objects (CreateMenu, AppendMenuW, LoadMenuW, ...) and the popup
// menu TrackPopupMenuEx shows. A popup runs a modal loop on its own windows: topmost windows
// that never take activation, with the stylus captured, while the thread's other windows and
// timers go on being served. Owner-drawn items are measured and drawn by the owner window.
#include "controls/controls.h"

#include "../client.h"
#include "../kernel/resource.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace coredll::ui {

namespace {

// One entry of a menu. The submenu is held as a handle and looked up in g_menus at each use, so
// one that was destroyed separately is simply not found. Searches by command id pass over entries
// that have a submenu.
struct Item {
    UINT type = MFT_STRING;   // MFT_* bits
    UINT state = 0;           // MFS_* bits
    UINT id = 0;
    HMENU submenu = nullptr;
    ULONG_PTR data = 0;       // owner-drawn: the item data; bitmap: the bitmap
    std::u16string text;

    bool Separator() const { return type & MFT_SEPARATOR; }
    bool OwnerDraw() const { return type & MFT_OWNERDRAW; }
    // Either bit keeps an item from being chosen. They differ in drawing: DrawItem uses the gray
    // ink for MF_GRAYED alone.
    bool Disabled() const { return state & (MF_GRAYED | MF_DISABLED); }
};

struct Menu {
    bool popup = false;
    std::vector<Item> items;
};

// Guards g_menus, g_nextMenu and the items of each menu in the map. The mutex is not recursive:
// code holding it must not call NewMenu, Snapshot or the exported menu functions, and must not
// send a message, because a window procedure may call them.
std::mutex g_menuLock;
std::unordered_map<uint32_t, std::unique_ptr<Menu>> g_menus;
uint32_t g_nextMenu = 0x00A00004;

// The pointer is good while the lock is held; after that another thread may destroy the menu.
Menu* FindMenu(HMENU handle)   // call with the lock held
{
    auto it = g_menus.find(Wire(handle));
    return it == g_menus.end() ? nullptr : it->second.get();
}

// Takes the lock itself, so call it without. Handles go up in steps of 4 from g_nextMenu; after
// 0xFFFFFFFC the counter wraps to 0, which is skipped along with handles still in use, so a new
// menu never gets a null handle or another menu's.
HMENU NewMenu(bool popup)
{
    std::lock_guard lock(g_menuLock);
    while (g_menus.count(g_nextMenu) || g_nextMenu == 0) g_nextMenu += 4;
    uint32_t handle = g_nextMenu;
    g_nextMenu += 4;
    auto m = std::make_unique<Menu>();
    m->popup = popup;
    g_menus[handle] = std::move(m);
    return FromWire<HMENU>(handle);
}

// Copies at most kMaxMenuText characters, so a caller's longer string is cut. Null gives an empty
// text.
std::u16string MenuText(LPCWSTR text)
{
    std::u16string s;
    for (size_t i = 0; text && text[i] && i < res::kMaxMenuText; ++i) s.push_back(text[i]);
    return s;
}

// An item from the MF_* flags of AppendMenuW and its relatives.
bool ItemFromFlags(UINT flags, UINT_PTR idOrMenu, LPCWSTR content, Item& item)
{
    // The item is overwritten even when false is returned, so callers pass a scratch item and not
    // one that is in a menu. FindMenu below needs the lock held.
    item = Item{};
    // When several kinds are flagged the first match wins: separator, then owner-drawn, then
    // bitmap. With none of them the type stays MFT_STRING from the fresh Item.
    if (flags & MF_SEPARATOR) item.type = MFT_SEPARATOR;
    else if (flags & MF_OWNERDRAW) item.type = MFT_OWNERDRAW;
    else if (flags & MF_BITMAP) item.type = MFT_BITMAP;
    item.type |= flags & (MF_MENUBARBREAK | MF_MENUBREAK | MFT_RADIOCHECK);
    item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT | MF_HILITE);
    if (flags & MF_POPUP) {
        // With MF_POPUP the id argument carries the submenu's handle, and the item's own id stays
        // 0.
        item.submenu = reinterpret_cast<HMENU>(idOrMenu);
        if (!FindMenu(item.submenu)) return false;
    } else {
        item.id = UINT(idOrMenu);
    }
    if (item.OwnerDraw() || (item.type & MFT_BITMAP)) item.data = ULONG_PTR(content);
    else if (!item.Separator()) item.text = MenuText(content);
    return true;
}

// The menu leaves the map before its submenus are visited, so menus that contain each other end
// the recursion: with A holding B and B holding A, the second visit to A finds nothing and
// returns. A handle already gone is ignored.
void DestroyTree(uint32_t handle)   // call with the lock held
{
    auto it = g_menus.find(handle);
    if (it == g_menus.end()) return;
    std::unique_ptr<Menu> m = std::move(it->second);
    g_menus.erase(it);
    for (const Item& item : m->items)
        if (item.submenu) DestroyTree(Wire(item.submenu));
}

// The item a command id names, in this menu or any of its submenus.
Item* FindByCommand(Menu* m, UINT id, int depth = 0)
{
    // The depth limit ends the search when menus contain each other, and a submenu handle that no
    // longer exists arrives here as null.
    if (!m || depth > res::kMaxMenuDepth) return nullptr;
    // Depth first, in item order, so with duplicate ids the earliest one wins, and a match inside
    // an earlier submenu comes before a later item of this menu. The pointer returned lasts until
    // the lock is released or the items change.
    for (Item& item : m->items) {
        if (!item.submenu && !item.Separator() && item.id == id) return &item;
        if (item.submenu)
            if (Item* found = FindByCommand(FindMenu(item.submenu), id, depth + 1)) return found;
    }
    return nullptr;
}

Item* Locate(Menu* m, UINT position, bool byPosition)
{
    if (!m) return nullptr;
    // A position counts in this menu alone, while a command id is also sought in the submenus.
    if (byPosition) return position < m->items.size() ? &m->items[position] : nullptr;
    return FindByCommand(m, position);
}

// InsertMenuW and InsertMenuItemW: the item goes before the one at `position`, or before the
// menu's own (not a submenu's) item with command `position`; at the end when there is none.
void InsertItem(Menu& m, UINT position, bool byPosition, Item item)
{
    // Stays at the end unless a place is found below. Position -1 is larger than any index, which
    // is how AppendMenuW adds at the end.
    size_t at = m.items.size();
    if (byPosition) {
        if (position < at) at = position;
    } else {
        for (size_t i = 0; i < m.items.size(); ++i)
            if (!m.items[i].submenu && m.items[i].id == position) {
                at = i;
                break;
            }
    }
    m.items.insert(m.items.begin() + long(at), std::move(item));
}

// Turns parsed template items into live menus, one per popup, children first, so a parent never
// holds the handle of a half-built submenu. Call without the lock: NewMenu takes it, and the
// recursion does so again.
HMENU BuildMenu(const std::vector<res::MenuItem>& items, bool popup, int depth)
{
    HMENU menu = NewMenu(popup);
    for (const res::MenuItem& r : items) {
        Item item;
        item.type = r.flags & (MFT_OWNERDRAW | MFT_RADIOCHECK | MF_MENUBARBREAK | MF_MENUBREAK |
                               MFT_BITMAP);
        // An item with no popup, id, text or flags is also a separator. The type is assigned
        // outright, which drops the break and drawing bits taken above.
        if (r.IsSeparator() || (!r.IsPopup() && r.id == 0 && r.text.empty() && !r.flags))
            item.type = MFT_SEPARATOR;
        item.state = r.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT);
        item.id = r.id;
        item.text = r.text.substr(0, res::kMaxMenuText);
        if (r.IsPopup()) item.submenu = BuildMenu(r.children, true, depth + 1);
        // Taken for each item after the recursion is over; held any earlier it would deadlock in
        // NewMenu. The menu is looked up again for each item, as the lock was released in between.
        std::lock_guard lock(g_menuLock);
        FindMenu(menu)->items.push_back(std::move(item));
    }
    return menu;
}

// Returns false so that callers can set the error and return in one expression, also where the
// result is a BOOL.
bool Fail(DWORD error)
{
    SetLastError(error);
    return false;
}

// ---- the popup --------------------------------------------------------------------------------

struct Level {
    HMENU menu = nullptr;
    HWND hwnd = nullptr;
    std::vector<Item> items;   // as they were when the popup opened
    std::vector<RECT> rects;   // client coordinates
    // Index of the highlighted item, -1 for none. While a further level is open, it is the submenu
    // of this item.
    int hot = -1;
    RECT screen{};             // the window, screen coordinates
};

// State of one running popup, living on the stack of Track. levels[0] is the root, each later
// level is the submenu of the one before it, and the last is the one the keys act on. Levels are
// held by pointer, so references to them survive growth of the vector.
struct Tracker {
    HWND owner = nullptr;
    // Whether the owner belongs to this thread. Without it the owner gets no WM_INITMENUPOPUP,
    // WM_MEASUREITEM or WM_DRAWITEM, and owner-drawn items show as plain background.
    bool ownerLocal = false;
    UINT flags = 0;
    std::vector<std::unique_ptr<Level>> levels;
    bool done = false;
    // Stays 0 when the menu is dismissed without a choice.
    UINT chosen = 0;
    // The press in progress on the menu: the levels open when it went down, and whether it has
    // moved since. A level that opened under the stylus during the press (a submenu with no room
    // beside its parent) takes the release only when the stylus moved onto it.
    size_t pressLevels = SIZE_MAX;
    bool pressMoved = false;
    POINT pressAt{};
};

// The popup this thread is running, or null. Window procedures reach the tracker through it, and a
// second popup on the same thread is refused while it is set.
thread_local Tracker* t_tracker = nullptr;

int ItemHeight(HDC dc)
{
    TEXTMETRICW tm{};
    // Falls back to 13 scaled pixels when the font gives no height. At scale 1 that makes 13 + 6 =
    // 19, just over the minimum of 18.
    int text = GetTextMetricsW(dc, &tm) && tm.tmHeight > 0 ? tm.tmHeight : 13 * Scale();
    return std::max(text + 6 * Scale(), 18 * Scale());
}

// Splits "Text\tShortcut" for display.
void SplitText(const std::u16string& text, std::u16string& left, std::u16string& right)
{
    // Without a tab, npos makes substr take the whole text and the right part is empty.
    size_t tab = text.find(u'\t');
    left = StripPrefix(text.substr(0, tab));
    right = tab == std::u16string::npos ? std::u16string() : StripPrefix(text.substr(tab + 1));
}

// Fills level.rects, stacked from y = 0 and all of the same width, and sizes level.screen at the
// origin for Place to move. It sends to the owner, so the lock must not be held.
void Measure(Tracker& tr, Level& level)
{
    int s = Scale();
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, DefaultFont());
    int textHeight = ItemHeight(dc);
    std::vector<SIZE> sizes;
    int width = 0, shortcutWidth = 0;
    for (const Item& item : level.items) {
        SIZE size{0, textHeight};
        if (item.Separator()) {
            size.cy = 5 * s;
        } else if (item.OwnerDraw()) {
            MEASUREITEMSTRUCT mis{};
            mis.CtlType = ODT_MENU;
            mis.itemID = item.id;
            // A default that stands when the owner leaves the height alone.
            mis.itemHeight = UINT(textHeight);
            mis.itemData = item.data;
            if (tr.ownerLocal) SendMessageW(tr.owner, WM_MEASUREITEM, 0, LPARAM(&mis));
            // Limited while still unsigned: a huge width from the owner would turn negative as a
            // LONG. The height is kept to at least 1, so that the row can be hit.
            size.cx = LONG(std::min<UINT>(mis.itemWidth, UINT(ScreenWidth())));
            size.cy = LONG(std::clamp<UINT>(mis.itemHeight, 1, UINT(ScreenHeight())));
        } else if (item.type & MFT_BITMAP) {
            BITMAP bm{};
            if (GetObjectW(reinterpret_cast<HBITMAP>(item.data), sizeof bm, &bm)) {
                size.cx = bm.bmWidth + 4 * s;
                size.cy = std::max<LONG>(bm.bmHeight + 2 * s, textHeight);
            }
        } else {
            std::u16string left, right;
            SplitText(item.text, left, right);
            size.cx = 16 * s + TextWidth(dc, left) + 16 * s;
            // Shortcuts form one column as wide as the widest of them, added to the widest item.
            // At scale 1, a label of 60 makes 16 + 60 + 16 = 92, a shortcut of 30 adds 42, and the
            // rows are 134 wide.
            if (!right.empty()) shortcutWidth = std::max(shortcutWidth, TextWidth(dc, right) + 12 * s);
        }
        width = std::max<int>(width, size.cx);
        sizes.push_back(size);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    // Two pixels are left for the frame, so the window is no wider than the screen.
    width = std::min(std::max(width + shortcutWidth, 8 * s), ScreenWidth() - 2);
    level.rects.clear();
    int y = 0;
    for (const SIZE& size : sizes) {
        level.rects.push_back(RECT{0, y, width, y + size.cy});
        y += size.cy;
    }
    level.screen = RECT{0, 0, width + 2, std::max(y, 1) + 2};   // with the one-pixel frame
}

// Moves r, which supplies the size, to the point x, y: first alignment, then flipping at the
// edges, then avoiding the excluded rectangle, and the clamp last, so that the earlier steps may
// leave the screen.
void Place(RECT& r, int x, int y, UINT flags, const RECT* exclude)
{
    int w = r.right - r.left, h = r.bottom - r.top;
    int sw = ScreenWidth(), sh = ScreenHeight();
    if (flags & TPM_RIGHTALIGN) x -= w;
    else if (flags & TPM_CENTERALIGN) x -= w / 2;
    if (flags & TPM_BOTTOMALIGN) y -= h;
    else if (flags & TPM_VCENTERALIGN) y -= h / 2;
    // Off the right or bottom edge: flip to the other side of the point when that fits.
    if (x + w > sw && !(flags & (TPM_RIGHTALIGN | TPM_CENTERALIGN)) && x - w >= 0) x -= w;
    // On a screen 320 high, a menu of height 100 at y = 280 would end at 380, so it moves up to
    // 180. A caller that chose an alignment gets no flip, just the clamp.
    if (y + h > sh && !(flags & (TPM_BOTTOMALIGN | TPM_VCENTERALIGN)) && y - h >= 0) y -= h;
    if (exclude) {
        RECT probe{x, y, x + w, y + h}, overlap;
        if (IntersectRect(&overlap, &probe, exclude)) {
            // TPM_VERTICAL keeps the horizontal place and moves below or above the rectangle. With
            // the screen 320 high, h = 60 and a rectangle from 290 to 320, there is no room below,
            // so y becomes 290 - 60 = 230. If neither side fits, the overlap stays.
            if (flags & TPM_VERTICAL) {
                if (exclude->bottom + h <= sh) y = exclude->bottom;
                else if (exclude->top - h >= 0) y = exclude->top - h;
            } else {
                if (exclude->right + w <= sw) x = exclude->right;
                else if (exclude->left - w >= 0) x = exclude->left - w;
            }
        }
    }
    // The inner max keeps the upper limit from going below 0 for a menu larger than the screen,
    // which then starts at the left or top edge.
    x = std::clamp(x, 0, std::max(0, sw - w));
    y = std::clamp(y, 0, std::max(0, sh - h));
    r = RECT{x, y, x + w, y + h};
}

// Null for windows that are not part of this thread's popup, and also during CreateWindowExW, as
// OpenLevel adds the level after the window exists.
Level* LevelOf(HWND hwnd)
{
    if (!t_tracker) return nullptr;
    for (auto& l : t_tracker->levels)
        if (l->hwnd == hwnd) return l.get();
    return nullptr;
}

// Paints one row completely, background included, so it serves both WM_PAINT and the single-row
// repaint of RedrawItem.
void DrawItem(HDC dc, Tracker& tr, Level& level, size_t i)
{
    const Item& item = level.items[i];
    RECT r = level.rects[i];
    int s = Scale();
    bool hot = int(i) == level.hot && !item.Separator();
    if (item.OwnerDraw()) {
        FillSolid(dc, r, GetSysColor(COLOR_MENU));
        if (!tr.ownerLocal) return;
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_MENU;
        dis.itemID = item.id;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (hot ? ODS_SELECTED : 0) | ((item.state & MF_CHECKED) ? ODS_CHECKED : 0) |
                        ((item.state & MF_GRAYED) ? ODS_GRAYED : 0) |
                        ((item.state & MF_DISABLED) ? ODS_DISABLED : 0);
        // For a menu item this field carries the menu's handle in place of a window.
        dis.hwndItem = reinterpret_cast<HWND>(level.menu);
        dis.hDC = dc;
        dis.rcItem = r;
        dis.itemData = item.data;
        // Fonts, colors and clipping that the owner selects must not reach the rows drawn after
        // this one with the same DC.
        int saved = SaveDC(dc);
        SendMessageW(tr.owner, WM_DRAWITEM, 0, LPARAM(&dis));
        RestoreDC(dc, saved);
        return;
    }
    if (item.Separator()) {
        FillSolid(dc, r, GetSysColor(COLOR_MENU));
        int mid = (r.top + r.bottom) / 2;
        FillSolid(dc, RECT{r.left + 2 * s, mid, r.right - 2 * s, mid + 1}, GetSysColor(COLOR_BTNSHADOW));
        return;
    }
    FillSolid(dc, r, GetSysColor(hot ? COLOR_HIGHLIGHT : COLOR_MENU));
    // Gray wins over the highlight color, so a grayed item stays recognizable while it is
    // highlighted.
    COLORREF ink = GetSysColor((item.state & MF_GRAYED) ? COLOR_GRAYTEXT
                               : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    if (item.state & MF_CHECKED) {
        RECT box{r.left + 3 * s, r.top, r.left + 13 * s, r.bottom};
        if (item.type & MFT_RADIOCHECK) {
            int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2, rad = 2 * s;
            FillSolid(dc, RECT{cx - rad, cy - rad, cx + rad, cy + rad}, ink);
        } else {
            // Shrinks the box to a height of 10 scaled pixels around the middle of the row: for a
            // 20-pixel row at scale 1 it takes (20 - 10) / 2 = 5 from the top and from the bottom.
            InflateRect(&box, 0, -(r.bottom - r.top - 10 * s) / 2);
            DrawCheckMark(dc, box, ink);
        }
    }
    if (item.type & MFT_BITMAP) {
        BITMAP bm{};
        auto bitmap = reinterpret_cast<HBITMAP>(item.data);
        if (GetObjectW(bitmap, sizeof bm, &bm)) {
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, bitmap);
            BitBlt(dc, r.left + 2 * s, r.top + (r.bottom - r.top - bm.bmHeight) / 2, bm.bmWidth,
                   bm.bmHeight, mem, 0, 0, SRCCOPY);
            SelectObject(mem, old);
            DeleteDC(mem);
        }
    } else {
        std::u16string left, right;
        SplitText(item.text, left, right);
        HGDIOBJ oldFont = SelectObject(dc, DefaultFont());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ink);
        // The margins match Measure: 16 on the left, where the check mark goes, and 12 on the
        // right, where the submenu arrow goes. Label and shortcut share this rectangle, one
        // aligned left and the other right.
        RECT text{r.left + 16 * s, r.top, r.right - 12 * s, r.bottom};
        DrawTextW(dc, left.c_str(), int(left.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        if (!right.empty())
            DrawTextW(dc, right.c_str(), int(right.size()), &text,
                      DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_RIGHT);
        SelectObject(dc, oldFont);
    }
    if (item.submenu)
        DrawArrow(dc, RECT{r.right - 12 * s, r.top, r.right - 2 * s, r.bottom}, ink, Arrow::Right);
}

// Repaints one item at once, so the highlight follows the stylus without waiting for WM_PAINT.
void RedrawItem(Tracker& tr, Level& level, int i)
{
    // Callers pass the old or new highlight as it is, and -1 means there is no row to paint.
    if (i < 0 || size_t(i) >= level.items.size()) return;
    HDC dc = GetDC(level.hwnd);
    if (!dc) return;
    DrawItem(dc, tr, level, size_t(i));
    ReleaseDC(level.hwnd, dc);
}

// Disabled items count as selectable: they can be highlighted, and OnStylus and OnKey refuse to
// choose them.
bool Selectable(const Item& item) { return !item.Separator(); }

// Closes the levels deeper than index keep, deepest first; the root always stays. Each level
// leaves the vector before its window is destroyed, so messages sent during the destruction no
// longer find it.
void CloseLevelsAfter(Tracker& tr, size_t keep)
{
    while (tr.levels.size() > keep + 1) {
        std::unique_ptr<Level> l = std::move(tr.levels.back());
        tr.levels.pop_back();
        if (l->hwnd) DestroyWindow(l->hwnd);
    }
}

// Copies the items so that the popup can measure, draw and send messages without the lock, and so
// that later changes to the menu cannot shift the indexes in use. An unknown menu gives an empty
// list.
std::vector<Item> Snapshot(HMENU menu)
{
    std::lock_guard lock(g_menuLock);
    Menu* m = FindMenu(menu);
    return m ? m->items : std::vector<Item>{};
}

bool OpenLevel(Tracker& tr, HMENU menu, int x, int y, UINT flags, const RECT* exclude,
               int indexInParent)
{
    // Sent before the items are copied, so what the owner checks, grays or adds in its handler
    // shows in the popup.
    if (tr.ownerLocal && !(tr.flags & TPM_NONOTIFY))
        SendMessageW(tr.owner, WM_INITMENUPOPUP, WPARAM(menu), MAKELPARAM(indexInParent, FALSE));
    auto level = std::make_unique<Level>();
    level->menu = menu;
    level->items = Snapshot(menu);
    // An empty or vanished menu opens no window. For the root this makes Track fail.
    if (level->items.empty()) return false;
    Measure(tr, *level);
    Place(level->screen, x, y, flags, exclude);
    const RECT& r = level->screen;
    level->hwnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kMenuClass, u"",
                                  WS_POPUP | WS_BORDER, r.left, r.top, r.right - r.left,
                                  r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    if (!level->hwnd) return false;
    HWND hwnd = level->hwnd;
    // The level has to be in the list before the window is shown, since WM_PAINT finds its items
    // through LevelOf.
    tr.levels.push_back(std::move(level));
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    return true;
}

// Opens the submenu of the highlighted item of level li, which callers make sure is the deepest.
// It does nothing for a disabled item or an empty submenu.
void OpenSubmenu(Tracker& tr, size_t li)
{
    Level& parent = *tr.levels[li];
    if (parent.hot < 0) return;
    const Item& item = parent.items[size_t(parent.hot)];
    if (!item.submenu || item.Disabled()) return;
    const RECT& ir = parent.rects[size_t(parent.hot)];
    int s = Scale();
    int x = parent.screen.right - 2 * s, y = parent.screen.top + ir.top;
    // Open to the right of the item; to its left when the right has no room.
    auto probe = std::make_unique<Level>();
    // A throwaway level that is measured just for its width; OpenLevel copies and measures the
    // items again for the real one.
    probe->items = Snapshot(item.submenu);
    if (probe->items.empty()) return;
    Measure(tr, *probe);
    int w = probe->screen.right - probe->screen.left;
    UINT flags = 0;
    // At scale 1 with a screen 240 wide, a parent from 100 to 200 and w = 80: x = 198 would end at
    // 278, and 100 + 2 - 80 = 22 is on the screen, so the submenu goes from 22 to 102. With no
    // room on either side, Place decides.
    if (x + w > ScreenWidth() && parent.screen.left + 2 * s - w >= 0) {
        x = parent.screen.left + 2 * s;
        flags = TPM_RIGHTALIGN;
    }
    OpenLevel(tr, item.submenu, x, y, flags, nullptr, parent.hot);
}

// Moves the highlight of level li, keeping the open levels in step: those below the old item
// close, and the new item's submenu opens at once.
void SetHot(Tracker& tr, size_t li, int index)
{
    Level& level = *tr.levels[li];
    if (level.hot == index) {
        // The same item again reopens a submenu that was closed with the left key, but leaves an
        // open one alone, so small stylus moves do not make it flicker.
        if (index >= 0 && level.items[size_t(index)].submenu && tr.levels.size() == li + 1)
            OpenSubmenu(tr, li);
        return;
    }
    // Must come before the highlight changes, because the open submenu belongs to the old item.
    CloseLevelsAfter(tr, li);
    int old = level.hot;
    level.hot = index;
    RedrawItem(tr, level, old);
    RedrawItem(tr, level, index);
    if (index >= 0 && level.items[size_t(index)].submenu) OpenSubmenu(tr, li);
}

// The level and item under a screen point, the deepest level first.
bool HitTest(Tracker& tr, POINT screen, size_t& li, int& index)
{
    for (size_t k = tr.levels.size(); k-- > 0;) {
        Level& l = *tr.levels[k];
        if (!PtInRect(&l.screen, screen)) continue;
        li = k;
        // A point on the frame, a separator or the space below the rows is inside the menu but on
        // no item, and the result stays true with index -1.
        index = -1;
        // The rows are in client coordinates, which start one pixel inside the window because of
        // the frame.
        POINT p{screen.x - l.screen.left - 1, screen.y - l.screen.top - 1};
        for (size_t i = 0; i < l.rects.size(); ++i)
            if (PtInRect(&l.rects[i], p) && Selectable(l.items[i])) index = int(i);
        return true;
    }
    return false;
}

void Choose(Tracker& tr, const Item& item)
{
    tr.chosen = item.id;
    tr.done = true;
}

// Handles stylus messages for all levels. The root window holds the capture, so they arrive there
// even when the stylus is over a submenu, and HitTest works out the level.
void OnStylus(Tracker& tr, UINT msg, LPARAM lp)
{
    Level& root = *tr.levels.front();
    // Root client coordinates become screen coordinates, with 1 for the frame. The short casts
    // keep the sign: with the capture held, a point left of or above the root is negative.
    POINT screen{root.screen.left + 1 + short(LOWORD(lp)), root.screen.top + 1 + short(HIWORD(lp))};
    size_t li;
    int index;
    bool inside = HitTest(tr, screen, li, index);
    if (msg == WM_LBUTTONDOWN) {
        tr.pressLevels = tr.levels.size();
        tr.pressMoved = false;
        tr.pressAt = screen;
    } else if (msg == WM_MOUSEMOVE && (screen.x != tr.pressAt.x || screen.y != tr.pressAt.y)) {
        tr.pressMoved = true;
    }
    if (msg == WM_LBUTTONDOWN && !inside) {   // a tap outside dismisses the menu
        tr.done = true;
        return;
    }
    if (!inside) {
        // Off the menu: the deepest level loses its highlight unless it leads to a submenu.
        Level& deepest = *tr.levels.back();
        if (deepest.hot >= 0 && !deepest.items[size_t(deepest.hot)].submenu) {
            int old = deepest.hot;
            deepest.hot = -1;
            RedrawItem(tr, deepest, old);
        }
        return;
    }
    if (index >= 0) SetHot(tr, li, index);
    if (msg == WM_LBUTTONUP && index >= 0) {
        // The level is still there after SetHot, which closes levels deeper than li and no others.
        const Item& item = tr.levels[li]->items[size_t(index)];
        // With just the root open at the press, pressLevels is 1, so a submenu at li = 1 that
        // appeared under a resting stylus ignores the release. Before any press, pressLevels is
        // SIZE_MAX, so a press begun before the menu opened can still choose by its release.
        if (!item.submenu && !item.Disabled() && (li < tr.pressLevels || tr.pressMoved))
            Choose(tr, item);
    }
}

// Steps from an index to the next item that is not a separator, wrapping at the ends. The last try
// is the starting item itself; -1 means the menu has nothing but separators.
int NextSelectable(const Level& l, int from, int step)
{
    int n = int(l.items.size());
    for (int k = 1; k <= n; ++k) {
        // The remainder of a negative number is negative in C++, hence the added n: with n = 5,
        // one step up from 0 gives -1, then 4, the last item. Starting at -1 and stepping down
        // gives 0.
        int i = ((from + step * k) % n + n) % n;
        if (Selectable(l.items[size_t(i)])) return i;
    }
    return -1;
}

// Keys act on the deepest open level.
void OnKey(Tracker& tr, WPARAM vk)
{
    size_t li = tr.levels.size() - 1;
    Level& l = *tr.levels[li];
    switch (vk) {
    case VK_DOWN: SetHot(tr, li, NextSelectable(l, l.hot, 1)); break;
    // With no highlight the search starts from 0, so the first press of Up lands on the last
    // selectable item.
    case VK_UP: SetHot(tr, li, NextSelectable(l, l.hot < 0 ? 0 : l.hot, -1)); break;
    case VK_RIGHT:
        if (l.hot >= 0 && l.items[size_t(l.hot)].submenu) {
            if (tr.levels.size() == li + 1) OpenSubmenu(tr, li);
            // The count is tested again because OpenSubmenu may have opened nothing. When it did,
            // the first selectable item of the new level is highlighted.
            if (tr.levels.size() > li + 1) SetHot(tr, li + 1, NextSelectable(*tr.levels[li + 1], -1, 1));
        }
        break;
    case VK_LEFT:
    case VK_ESCAPE:
        // Left and Escape close one submenu level. On the root, Escape ends the menu and Left does
        // nothing.
        if (li > 0) CloseLevelsAfter(tr, li - 1);
        else if (vk == VK_ESCAPE) tr.done = true;
        break;
    case VK_RETURN:
        if (l.hot < 0) break;
        if (l.items[size_t(l.hot)].submenu) OnKey(tr, VK_RIGHT);
        else if (!l.items[size_t(l.hot)].Disabled()) Choose(tr, l.items[size_t(l.hot)]);
        break;
    }
}

LRESULT CALLBACK MenuWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (Level* l = LevelOf(hwnd); l && dc)
            for (size_t i = 0; i < l->items.size(); ++i) DrawItem(dc, *t_tracker, *l, i);
        if (dc) EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        // Stylus messages count at the root alone, since OnStylus reads their coordinates as
        // relative to the root window. Once done is set, further input cannot change the choice.
        if (t_tracker && !t_tracker->done && !t_tracker->levels.empty() &&
            t_tracker->levels.front()->hwnd == hwnd)
            OnStylus(*t_tracker, msg, lp);
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the stylus: the menu goes.
        if (t_tracker && !t_tracker->levels.empty() && t_tracker->levels.front()->hwnd == hwnd &&
            reinterpret_cast<HWND>(lp) != hwnd)
            t_tracker->done = true;
        return 0;
    case WM_CANCELMODE:
    case WM_DISPLAYCHANGE:   // the screen turned: the menu no longer fits where it opened
        // Only marks the end. The windows are destroyed in Track after its loop, never from inside
        // a window procedure.
        if (t_tracker) t_tracker->done = true;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void RegisterMenuClass()
{
    // The class is registered once per process, by whichever thread opens the first popup.
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSW wc{};
        wc.style = CS_GLOBALCLASS | CS_SAVEBITS;
        wc.lpfnWndProc = MenuWindowProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_MENU + 1);
        wc.lpszClassName = kMenuClass;
        RegisterClassW(&wc);
    });
}

// Runs a popup from opening to teardown and returns the chosen id, or 0. A separate ok tells a
// dismissed menu from one that could not be shown; in the latter case the last error is set.
UINT Track(HMENU menu, UINT flags, int x, int y, HWND owner, const RECT* exclude, bool& ok)
{
    ok = false;
    {
        std::lock_guard lock(g_menuLock);
        // Fail sets the error, and the comma expression then returns 0. The lock ends with this
        // block, since OpenLevel sends messages and takes it again.
        if (!FindMenu(menu)) return Fail(ERROR_INVALID_MENU_HANDLE), 0;
    }
    if (!IsWindow(owner)) return Fail(ERROR_INVALID_WINDOW_HANDLE), 0;
    if (t_tracker) return Fail(ERROR_POPUP_ALREADY_ACTIVE), 0;
    RegisterSystemClasses();
    RegisterMenuClass();
    Tracker tr;
    tr.owner = owner;
    tr.ownerLocal = IsOwnThreadWindow(owner);
    tr.flags = flags;
    // Set before OpenLevel, whose messages may lead the owner to call TrackPopupMenuEx or EndMenu.
    // It points to a local, so each way out of the function from here on has to clear it.
    t_tracker = &tr;
    if (!OpenLevel(tr, menu, x, y, flags, exclude, 0)) {
        t_tracker = nullptr;
        return Fail(ERROR_INVALID_MENU_HANDLE), 0;
    }
    ok = true;
    HWND root = tr.levels.front()->hwnd;
    // Brings stylus input outside the menu to the root window as well, which is how a tap
    // elsewhere dismisses it.
    SetCapture(root);
    ModalMessages queue;
    MSG msg;
    while (!tr.done && queue.Get(msg)) {
        // Key-down messages go to the menu whatever window they are addressed to, as the popup
        // never takes the focus.
        if (msg.message == WM_KEYDOWN) {
            OnKey(tr, msg.wParam);
        } else if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
            // The menu has the keyboard while it is open.
        } else if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST &&
                   !LevelOf(msg.hwnd)) {
            // Stylus input that was queued for other windows before the menu took it.
        } else {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // A message just dispatched may have destroyed the owner, and the menu must not outlive
        // it.
        if (!tr.done && !IsWindow(owner)) tr.done = true;
    }
    // If another window has taken the capture meanwhile, it keeps it.
    if (GetCapture() == root) ReleaseCapture();
    CloseLevelsAfter(tr, 0);
    DestroyWindow(root);
    tr.levels.clear();
    // Cleared after the windows are gone, so the messages of their destruction still find a valid
    // tracker.
    t_tracker = nullptr;
    queue.RepostQuit();
    return tr.chosen;
}

}  // namespace

}  // namespace coredll::ui

using namespace coredll;
using namespace coredll::ui;

extern "C" {

HMENU WINAPI CreateMenu(void) { return NewMenu(false); }
HMENU WINAPI CreatePopupMenu(void) { return NewMenu(true); }

// Destroys the submenus along with the menu, so their handles become invalid too.
BOOL WINAPI DestroyMenu(HMENU menu)
{
    std::lock_guard lock(g_menuLock);
    if (!FindMenu(menu)) return Fail(ERROR_INVALID_MENU_HANDLE);
    DestroyTree(Wire(menu));
    return TRUE;
}

BOOL WINAPI InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCWSTR content)
{
    std::lock_guard lock(g_menuLock);
    Menu* m = FindMenu(menu);
    if (!m) return Fail(ERROR_INVALID_MENU_HANDLE);
    Item item;
    if (!ItemFromFlags(flags, id, content, item)) return Fail(ERROR_INVALID_MENU_HANDLE);
    // A menu cannot be its own direct submenu. Longer loops pass this test; DestroyTree and
    // FindByCommand end on them by themselves.
    if (item.submenu == menu) return Fail(ERROR_INVALID_PARAMETER);
    // By command, -1 stands for the end.
    bool byPosition = (flags & MF_BYPOSITION) || position == UINT(-1);
    InsertItem(*m, position, byPosition, std::move(item));
    return TRUE;
}

BOOL WINAPI AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR content)
{
    return InsertMenuW(menu, UINT(-1), (flags & ~UINT(MF_BYPOSITION)) | MF_BYPOSITION, id, content);
}

// Replaces the whole item: text, state, data and id come from the arguments alone, so a check mark
// not given in flags is lost.
BOOL WINAPI ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCWSTR content)
{
    std::lock_guard lock(g_menuLock);
    Item* item = Locate(FindMenu(menu), position, flags & MF_BYPOSITION);
    if (!item) return Fail(FindMenu(menu) ? ERROR_MENU_ITEM_NOT_FOUND : ERROR_INVALID_MENU_HANDLE);
    Item replacement;
    if (!ItemFromFlags(flags, id, content, replacement)) return Fail(ERROR_INVALID_MENU_HANDLE);
    // The old submenu is destroyed unless the new item uses the same handle, in which case it must
    // survive.
    if (item->submenu && item->submenu != replacement.submenu) DestroyTree(Wire(item->submenu));
    *item = std::move(replacement);
    return TRUE;
}

// Shared by DeleteMenu and RemoveMenu, and looks at the menu's own items only. With destroy false
// a submenu stays in g_menus, and the caller can use it again or destroy it.
static BOOL RemoveItem(HMENU menu, UINT position, UINT flags, bool destroy)
{
    std::lock_guard lock(g_menuLock);
    Menu* m = FindMenu(menu);
    if (!m) return Fail(ERROR_INVALID_MENU_HANDLE);
    for (size_t i = 0; i < m->items.size(); ++i) {
        // By command, popup items never match; they can be taken out by position.
        bool match = (flags & MF_BYPOSITION) ? i == position
                                             : !m->items[i].submenu && m->items[i].id == position;
        if (!match) continue;
        if (destroy && m->items[i].submenu) DestroyTree(Wire(m->items[i].submenu));
        m->items.erase(m->items.begin() + long(i));
        return TRUE;
    }
    return Fail(ERROR_MENU_ITEM_NOT_FOUND);
}

BOOL WINAPI DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    return RemoveItem(menu, position, flags, true);
}

BOOL WINAPI RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    return RemoveItem(menu, position, flags, false);
}

DWORD WINAPI CheckMenuItem(HMENU menu, UINT position, UINT flags)
{
    std::lock_guard lock(g_menuLock);
    Item* item = Locate(FindMenu(menu), position, flags & MF_BYPOSITION);
    if (!item) return DWORD(-1);
    DWORD previous = item->state & MF_CHECKED;
    // MF_UNCHECKED is 0, so flags without MF_CHECKED clear the mark. The other state bits stay.
    item->state = (item->state & ~UINT(MF_CHECKED)) | (flags & MF_CHECKED);
    return previous;
}

// Marks one item of the inclusive range first to last with a radio dot and clears the check of the
// others there. In both modes it stays within this menu, and popup items are passed over.
BOOL WINAPI CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags)
{
    std::lock_guard lock(g_menuLock);
    Menu* m = FindMenu(menu);
    if (!m) return Fail(ERROR_INVALID_MENU_HANDLE);
    bool found = false;
    for (size_t i = 0; i < m->items.size(); ++i) {
        Item& item = m->items[i];
        UINT key = (flags & MF_BYPOSITION) ? UINT(i) : item.id;
        if (key < first || key > last || item.submenu) continue;
        if (key == check) {
            item.state |= MF_CHECKED;
            item.type |= MFT_RADIOCHECK;
            found = true;
        } else {
            item.state &= ~UINT(MF_CHECKED);
        }
    }
    return found ? TRUE : Fail(ERROR_MENU_ITEM_NOT_FOUND);
}

BOOL WINAPI EnableMenuItem(HMENU menu, UINT position, UINT flags)
{
    std::lock_guard lock(g_menuLock);
    Item* item = Locate(FindMenu(menu), position, flags & MF_BYPOSITION);
    if (!item) return -1;
    BOOL previous = BOOL(item->state & (MF_GRAYED | MF_DISABLED));
    // MF_ENABLED is 0, so flags with neither bit enable the item. The bits that were set before
    // are returned, and -1 when there is no such item.
    item->state = (item->state & ~UINT(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}

HMENU WINAPI GetSubMenu(HMENU menu, int position)
{
    std::lock_guard lock(g_menuLock);
    Menu* m = FindMenu(menu);
    if (!m || position < 0 || size_t(position) >= m->items.size()) return nullptr;
    return m->items[size_t(position)].submenu;
}

int WINAPI GetMenuItemCount(HMENU menu)
{
    std::lock_guard lock(g_menuLock);
    Menu* m = FindMenu(menu);
    if (!m) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return -1;
    }
    return int(m->items.size());
}

UINT WINAPI GetMenuItemID(HMENU menu, int position)
{
    std::lock_guard lock(g_menuLock);
    Menu* m = FindMenu(menu);
    if (!m || position < 0 || size_t(position) >= m->items.size()) return UINT(-1);
    const Item& item = m->items[size_t(position)];
    // A popup item has no command of its own, so it answers -1, as a bad position does.
    return item.submenu ? UINT(-1) : item.id;
}

BOOL WINAPI GetMenuItemInfoW(HMENU menu, UINT position, BOOL byPosition, LPMENUITEMINFOW info)
{
    if (!info || info->cbSize < sizeof(MENUITEMINFOW)) return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard lock(g_menuLock);
    Item* item = Locate(FindMenu(menu), position, byPosition);
    if (!item) return Fail(FindMenu(menu) ? ERROR_MENU_ITEM_NOT_FOUND : ERROR_INVALID_MENU_HANDLE);
    // Only the fields named in fMask are written; the caller's others stay as they were.
    if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = item->type;
    if (info->fMask & MIIM_STATE) info->fState = item->state;
    if (info->fMask & MIIM_ID) info->wID = item->id;
    if (info->fMask & MIIM_SUBMENU) info->hSubMenu = item->submenu;
    if (info->fMask & MIIM_DATA) info->dwItemData = item->data;
    if (info->fMask & MIIM_CHECKMARKS) info->hbmpChecked = info->hbmpUnchecked = nullptr;
    bool wantsText = (info->fMask & MIIM_STRING) ||
                     ((info->fMask & MIIM_TYPE) && !(item->type & (MFT_OWNERDRAW | MFT_BITMAP |
                                                                   MFT_SEPARATOR)));
    if (wantsText) {
        // A short buffer gets the text cut; the count says what was copied.
        if (!info->dwTypeData || info->cch == 0) {
            // Without a buffer the caller learns the full length: "Open" gives 4, with no
            // terminator counted.
            info->cch = UINT(item->text.size());
        } else {
            info->cch = UINT(CopyOut(item->text, info->dwTypeData, int(std::min<UINT>(info->cch, 0x7FFFFFFF))));
        }
    } else if ((info->fMask & MIIM_TYPE) && (item->type & MFT_BITMAP)) {
        // A bitmap item has no text, and its bitmap handle is returned in the pointer field, as
        // ApplyInfo accepts it.
        info->dwTypeData = reinterpret_cast<LPWSTR>(item->data);
    }
    return TRUE;
}

// Copies the fields named in fMask into the item and leaves the rest, so a fresh Item gives an
// insertion and a copy of an existing one a change. Call with the lock held; owner is the menu the
// item belongs to.
static BOOL ApplyInfo(Item& item, HMENU owner, LPCMENUITEMINFOW info)
{
    if (info->fMask & MIIM_SUBMENU) {
        // Null is allowed and turns a popup item back into a plain one.
        if (info->hSubMenu && (!FindMenu(info->hSubMenu) || info->hSubMenu == owner))
            return Fail(ERROR_INVALID_MENU_HANDLE);
        item.submenu = info->hSubMenu;
    }
    if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) item.type = info->fType;
    if (info->fMask & MIIM_STATE) item.state = info->fState;
    if (info->fMask & MIIM_ID) item.id = info->wID;
    if (info->fMask & MIIM_DATA) item.data = info->dwItemData;
    bool text = (info->fMask & MIIM_STRING) ||
                ((info->fMask & MIIM_TYPE) && !(info->fType & (MFT_OWNERDRAW | MFT_BITMAP |
                                                               MFT_SEPARATOR)));
    if (text) item.text = MenuText(info->dwTypeData);
    else if ((info->fMask & MIIM_TYPE) && (info->fType & MFT_BITMAP))
        item.data = ULONG_PTR(info->dwTypeData);
    return TRUE;
}

BOOL WINAPI SetMenuItemInfoW(HMENU menu, UINT position, BOOL byPosition, LPCMENUITEMINFOW info)
{
    if (!info || info->cbSize < sizeof(MENUITEMINFOW)) return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard lock(g_menuLock);
    Item* item = Locate(FindMenu(menu), position, byPosition);
    if (!item) return Fail(FindMenu(menu) ? ERROR_MENU_ITEM_NOT_FOUND : ERROR_INVALID_MENU_HANDLE);
    // The changes go into a copy, so a refused submenu handle leaves the menu's item untouched.
    Item changed = *item;
    if (!ApplyInfo(changed, menu, info)) return FALSE;
    *item = std::move(changed);
    return TRUE;
}

BOOL WINAPI InsertMenuItemW(HMENU menu, UINT position, BOOL byPosition, LPCMENUITEMINFOW info)
{
    if (!info || info->cbSize < sizeof(MENUITEMINFOW)) return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard lock(g_menuLock);
    Menu* m = FindMenu(menu);
    if (!m) return Fail(ERROR_INVALID_MENU_HANDLE);
    Item item;
    if (!ApplyInfo(item, menu, info)) return FALSE;
    InsertItem(*m, position, byPosition, std::move(item));
    return TRUE;
}

HMENU WINAPI LoadMenuW(HINSTANCE instance, LPCWSTR name)
{
    std::optional<res::Menu> tmpl = LoadMenuTemplate(instance, name);
    if (!tmpl) return nullptr;
    // The lock must be free here, because BuildMenu takes it. The top menu is created as a bar,
    // and the popups in it as popup menus.
    return BuildMenu(tmpl->items, false, 0);
}

// Not in the SDK headers of every platform version, but part of the platform.
HMENU WINAPI LoadMenuIndirectW(const void* tmpl)
{
    if (!tmpl) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::optional<res::Menu> m = ParseMenuTemplate(tmpl);
    if (!m) return nullptr;
    return BuildMenu(m->items, false, 0);
}

BOOL WINAPI TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params)
{
    // Null or too small a structure means no area to avoid; a larger cbSize is accepted.
    const RECT* exclude = params && params->cbSize >= sizeof(TPMPARAMS) ? &params->rcExclude : nullptr;
    bool ok;
    UINT chosen = Track(menu, flags, x, y, owner, exclude, ok);
    if (!ok) return FALSE;
    if (flags & TPM_RETURNCMD) return BOOL(chosen);
    if (!chosen) return FALSE;   // dismissed
    // Posted rather than sent, so the owner handles the command after this function has returned
    // and the popup is gone.
    PostMessageW(owner, WM_COMMAND, MAKEWPARAM(uint16_t(chosen), 0), 0);
    return TRUE;
}

BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                           const RECT* exclude)
{
    TPMPARAMS params{sizeof(TPMPARAMS), {}};
    // params is passed on only when there is a rectangle, so an empty one is never taken for an
    // exclusion.
    if (exclude) params.rcExclude = *exclude;
    return TrackPopupMenuEx(menu, flags, x, y, owner, exclude ? &params : nullptr);
}

BOOL WINAPI EndMenu(void)
{
    // The tracker is per thread, so this ends a popup of the calling thread and no other.
    if (!t_tracker) return FALSE;
    t_tracker->done = true;
    // The loop in Track may be waiting for a message and looks at done only after one arrives, so
    // an empty message wakes it.
    if (!t_tracker->levels.empty()) PostMessageW(t_tracker->levels.front()->hwnd, WM_NULL, 0, 0);
    return TRUE;
}

BOOL WINAPI DrawMenuBar(HWND hwnd)
{
    // Pocket PC windows carry no menu bar of their own (menu bars are windows of their own).
    return IsWindow(hwnd);
}

}  // extern "C"
