#include "tasks/TaskList.h"

#include "settings/AppFlags.h"
#include "tasks/TaskConstants.h"

#include <shellapi.h>
#include <string.h>

namespace {

BOOL InTable(LPCWSTR text, const LPCWSTR* table, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        if (lstrcmpW(text, table[i]) == 0) return TRUE;
    return FALSE;
}

BOOL HasArea(const RECT& r)
{
    return r.right - r.left > 0 && r.bottom - r.top > 0;
}

// The small icon the shell shows for a file, which the caller destroys; 0 if there is none.
HICON ShellIcon(LPCWSTR path)
{
    if (!path[0]) return nullptr;
    SHFILEINFO info;
    memset(&info, 0, sizeof(info));
    if (!SHGetFileInfo(path, 0, &info, sizeof(info), SHGFI_ICON | SHGFI_SMALLICON))
        return nullptr;
    return info.hIcon;
}

void ReleaseIcon(TaskEntry& entry)
{
    if (entry.icon && entry.iconOwned) DestroyIcon(entry.icon);
}

// Writes the executable path of the process into the capacity characters of buffer, cut to
// fit and terminated. Fails only when the process cannot be opened or there is no room; a path
// that cannot be read leaves buffer[0] as it was, so that the key text is the title alone, as
// the task list's own flag lookup files it.
BOOL ProcessModulePath(DWORD processId, LPWSTR buffer, int capacity)
{
    if (capacity < 2 || !processId) return FALSE;
    HANDLE process = OpenProcess(0, FALSE, processId);
    if (!process) return FALSE;
    const WCHAR first = buffer[0];
    const DWORD length = GetModuleFileNameW(static_cast<HMODULE>(process), buffer, DWORD(capacity));
    CloseHandle(process);
    if (!length) buffer[0] = first;
    buffer[capacity - 1] = 0;
    return TRUE;
}

}  // namespace

TaskList::TaskList(UINT capacity, TaskFilter filter)
    : m_entries(nullptr), m_capacity(0), m_count(0), m_foreground(nullptr), m_filter(filter),
      m_unmet(0)
{
    // Without its records the list stays empty: every walk ends at its first window.
    m_entries = static_cast<TaskEntry*>(LocalAlloc(LPTR, capacity * sizeof(TaskEntry)));
    if (m_entries) m_capacity = capacity;
}

TaskList::~TaskList()
{
    Clear();
    if (m_entries) LocalFree(m_entries);
}

BOOL TaskList::Refresh()
{
    for (int i = 0; i < m_count; ++i) m_entries[i].stale = 1;
    m_unmet = m_count;
    const int oldCount = m_count;
    const HWND oldForeground = m_foreground;
    m_foreground = GetForegroundWindow();

    EnumWindows(EnumProc, reinterpret_cast<LPARAM>(this));

    BOOL dropped = FALSE;
    for (int i = 0; i < m_count;) {
        if (m_entries[i].stale) {
            Remove(i);
            dropped = TRUE;
        } else {
            ++i;
        }
    }

    // An icon that cannot be had now is asked for again at the next refresh.
    for (int i = 0; i < m_count; ++i) {
        TaskEntry& entry = m_entries[i];
        if (!entry.icon) entry.icon = FetchIcon(entry, &entry.iconOwned);
    }

    return dropped || m_foreground != oldForeground || m_count != oldCount;
}

BOOL CALLBACK TaskList::EnumProc(HWND window, LPARAM list)
{
    return reinterpret_cast<TaskList*>(list)->OnEnumWindow(window);
}

// A full list learns nothing more from the walk once it has met every entry it holds. Ending
// the walk before that would drop the programs not yet met, although they still run.
BOOL TaskList::GoOnWalking() const
{
    return UINT(m_count) < m_capacity || m_unmet > 0;
}

void TaskList::Meet(TaskEntry& entry)
{
    if (entry.stale) {
        entry.stale = 0;
        --m_unmet;
    }
}

BOOL TaskList::OnEnumWindow(HWND window)
{
    TaskEntry candidate;
    if (!AcceptWindow(window, &candidate)) return GoOnWalking();

    // A program that asked to be listed only while in front keeps no entry behind.
    if (window != m_foreground && m_filter &&
        (m_filter(window, candidate.title) & kHideWhenInactive))
        return GoOnWalking();

    for (int i = 0; i < m_count; ++i) {
        if (m_entries[i].window == window) {
            Meet(m_entries[i]);
            return GoOnWalking();
        }
    }

    // A window owned by a listed one, or another window of a listed program with its title,
    // belongs to that program's entry.
    const HWND owner = GetParent(window);
    for (int i = 0; i < m_count; ++i) {
        TaskEntry& entry = m_entries[i];
        if (owner && owner == entry.window) {
            Meet(entry);
            return GoOnWalking();
        }
        if (entry.processId == candidate.processId && lstrcmpW(entry.title, candidate.title) == 0) {
            entry.window = window;
            Meet(entry);
            return GoOnWalking();
        }
    }

    if (UINT(m_count) < m_capacity) {
        TaskEntry& entry = m_entries[m_count++];
        memset(&entry, 0, sizeof(entry));
        entry.window = window;
        entry.processId = candidate.processId;
        memcpy(entry.title, candidate.title, sizeof(entry.title));
        memcpy(entry.className, candidate.className, sizeof(entry.className));
    }
    return GoOnWalking();
}

BOOL TaskList::AcceptWindow(HWND window, TaskEntry* candidate)
{
    candidate->processId = 0;
    GetWindowThreadProcessId(window, &candidate->processId);
    if (!IsWindowVisible(window) || !IsWindowEnabled(window)) return FALSE;

    RECT r;
    if (!GetWindowRect(window, &r) || !HasArea(r)) return FALSE;
    if (!GetClientRect(window, &r) || !HasArea(r)) return FALSE;

    candidate->title[0] = 0;
    if (GetWindowTextW(window, candidate->title, kTaskTitleChars) <= 0 || !candidate->title[0])
        return FALSE;
    if (InTable(candidate->title, kExcludedTitles, ARRAYSIZE(kExcludedTitles))) return FALSE;

    candidate->className[0] = 0;
    if (GetClassNameW(window, candidate->className, kTaskTitleChars) <= 0) return FALSE;
    if (InTable(candidate->className, kExcludedClasses, ARRAYSIZE(kExcludedClasses)))
        return FALSE;
    return TRUE;
}

HICON TaskList::FetchIcon(const TaskEntry& entry, DWORD* iconOwned)
{
    *iconOwned = 0;
    HANDLE process = OpenProcess(0, FALSE, entry.processId);
    if (!process) return nullptr;

    // A path that cannot be read counts as empty: no executable icon, but the Phone rule holds.
    WCHAR path[MAX_PATH];
    path[0] = 0;
    if (!GetModuleFileNameW(static_cast<HMODULE>(process), path, MAX_PATH)) path[0] = 0;
    path[MAX_PATH - 1] = 0;

    HICON icon = nullptr;
    WCHAR* pim = wcsstr(path, kPimModule);
    if (pim) {
        // Contacts and Calendar have no icon of their own: they show their shortcuts' icons,
        // which lie beside the program.
        const int room = int(MAX_PATH - (pim - path));
        if (lstrcmpW(entry.className, kContactsClass) == 0) {
            lstrcpynW(pim, kContactsShortcut, room);
        } else if (lstrcmpW(entry.className, kCalendarClass) == 0) {
            lstrcpynW(pim, kCalendarShortcut, room);
        } else {
            // The window's own icon, which stays the window's. A hung program does not hold
            // up the list: it is asked again at the next refresh.
            DWORD_PTR answer = 0;
            if (SendMessageTimeoutW(entry.window, WM_GETICON, ICON_SMALL, 0, SMTO_ABORTIFHUNG,
                                    kIconAnswerTimeout, &answer))
                icon = reinterpret_cast<HICON>(answer);
        }
    } else if (lstrcmpW(entry.className, kDialogClass) == 0 &&
               lstrcmpW(entry.title, kPhoneTitle) == 0) {
        for (size_t i = 0; !icon && i < ARRAYSIZE(kPhoneShortcuts); ++i)
            icon = ShellIcon(kPhoneShortcuts[i]);
        if (icon) *iconOwned = 1;
    }

    if (!icon) {
        icon = ShellIcon(path);
        if (icon) *iconOwned = 1;
    }
    CloseHandle(process);
    return icon;
}

void TaskList::Remove(int i)
{
    if (i < 0 || i >= m_count) return;
    ReleaseIcon(m_entries[i]);
    memmove(&m_entries[i], &m_entries[i + 1], size_t(m_count - i - 1) * sizeof(TaskEntry));
    --m_count;
}

void TaskList::Clear()
{
    for (int i = 0; i < m_count; ++i) ReleaseIcon(m_entries[i]);
    m_count = 0;
}

void TaskList::MoveToFront(int i)
{
    if (i < 0 || i >= m_count) return;
    // The record travels whole, its icon and the ownership of it with it.
    TaskEntry moved;
    memcpy(&moved, &m_entries[i], sizeof(moved));
    memmove(&m_entries[1], &m_entries[0], size_t(i) * sizeof(TaskEntry));
    memcpy(&m_entries[0], &moved, sizeof(moved));
}

void TaskList::CopyEntry(int i, TaskEntry* destination) const
{
    memcpy(destination, &m_entries[i], sizeof(TaskEntry));
}

BOOL TaskList::IsActive(int i) const
{
    const HWND front = m_foreground;
    if (!IsWindow(front)) return FALSE;
    const TaskEntry& entry = m_entries[i];
    if (entry.window == front) return TRUE;
    if (GetParent(entry.window) == front) return TRUE;
    if (GetParent(front) == entry.window) return TRUE;

    // Another window of the program with its title. The title is read as the list reads it,
    // so that a long title compares with the entry's own, cut the same way.
    DWORD processId = 0;
    if (!GetWindowThreadProcessId(front, &processId) || processId != entry.processId)
        return FALSE;
    WCHAR title[kTaskTitleChars];
    title[0] = 0;
    GetWindowTextW(front, title, kTaskTitleChars);
    return title[0] && wcscmp(title, entry.title) == 0;
}

int TaskList::FirstActive() const
{
    for (int i = 0; i < m_count; ++i)
        if (IsActive(i)) return i;
    return -1;
}

HWND TaskList::NextTask() const
{
    if (m_count <= 1) return nullptr;
    if (!m_foreground) return m_entries[0].window;
    int k = 0;
    while (k < m_count && m_entries[k].window != m_foreground) ++k;
    return k + 1 < m_count ? m_entries[k + 1].window : m_entries[0].window;
}

BOOL TaskList::GetModulePath(int i, LPWSTR buffer, int capacity) const
{
    if (i < 0 || i >= m_count) return FALSE;
    return ProcessModulePath(m_entries[i].processId, buffer, capacity);
}

BOOL TaskList::GetWindowModulePath(HWND window, LPWSTR buffer, int capacity)
{
    DWORD processId = 0;
    if (!GetWindowThreadProcessId(window, &processId)) return FALSE;
    return ProcessModulePath(processId, buffer, capacity);
}
