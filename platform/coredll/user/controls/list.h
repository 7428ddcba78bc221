// The list that LISTBOX and the combo box's drop-down share: its items, its selection and
// scrolling, and how it is drawn and hit. Not an SDK header.
#pragma once

#include "controls.h"

#include <string>
#include <vector>

namespace coredll::ui {

struct ListItem {
    std::u16string text;
    ULONG_PTR data = 0;
};

struct ListModel {
    std::vector<ListItem> items;
    int selected = -1;
    int top = 0;           // first item shown
    int itemHeight = 13;
    bool sorted = false;

    int Count() const { return int(items.size()); }
    bool Valid(int index) const { return index >= 0 && index < Count(); }
    // Adds at the sorted place (or the end); the new item's index.
    int Add(std::u16string text);
    // Inserts before index (-1: at the end); -1 when index is out of range.
    int Insert(int index, std::u16string text);
    bool Delete(int index);
    void Clear();
    // The first item after `after` (wrapping) that starts with (or, exact, equals) text,
    // ignoring case; -1 if none.
    int Find(int after, const std::u16string& text, bool exact) const;

    // The item messages LISTBOX and the combo box answer alike (LB_ and CB_GETTEXT, GETTEXTLEN,
    // GETITEMDATA, SETITEMDATA); -1 is both LB_ERR and CB_ERR for an index out of range.
    // CopyText's buffer holds the whole text and its terminator, as the platform demands.
    LRESULT CopyText(int index, WCHAR* out) const;
    LRESULT TextLength(int index) const;
    LRESULT Data(int index) const;
    LRESULT SetData(int index, ULONG_PTR data);
};

// Strings longer than this are cut when they are added.
constexpr size_t kMaxItemText = 4096;
std::u16string ItemText(LPCWSTR text);

enum class ListHit { None, Item, LineUp, LineDown, PageUp, PageDown, Thumb };

// Layout of a list drawn in `area` (client coordinates).
struct ListLayout {
    RECT items{};      // where the rows go
    bool scrollBar = false;
    RECT bar{}, up{}, down{}, thumb{};
    int rows = 1;      // whole rows that fit
};
ListLayout LayOutList(const ListModel& m, const RECT& area);
// Moves `top` so that index is shown, and keeps `top` in range.
void EnsureVisible(ListModel& m, const RECT& area, int index);
void ScrollList(ListModel& m, const RECT& area, int rows);
ListHit HitList(const ListModel& m, const RECT& area, POINT pt, int* item);
// Draws the rows (the highlighted one is `hot`, or the selection when hot is -1) and the
// scroll bar. The DC has the list's font selected.
void PaintList(HDC dc, const ListModel& m, const RECT& area, int hot, bool focused,
               HBRUSH back, COLORREF ink);

// The combo box's side of its drop-down (combobox.cpp).
void ComboChoose(HWND combo, int index);   // the item tapped; closes the list
void ComboCancel(HWND combo);              // dismissed; closes the list
// Creates the drop-down list window for a combo box, positioned at `screen`.
HWND CreateComboList(HWND combo, ListModel* model, const RECT& screen, HFONT font);
void ComboListHot(HWND list, int index);   // moves the highlight (keys in the combo)
int ComboListHotItem(HWND list);

}  // namespace coredll::ui
