// The running programs as the task bar shows them: an ordered list of at most `capacity`
// top-level windows, each with its process, title, class and small icon, and the strategies that
// close, minimize and switch them.
#pragma once

#include <windows.h>

// Titles and class names as the list keeps them: at most 47 characters and the terminator.
const int kTaskTitleChars = 48;

// One running program. Copied, moved and cleared as a whole record.
struct TaskEntry {
    HWND window;             // the program's window; entries are compared by it
    HICON icon;              // 0 until one has been fetched
    DWORD iconOwned;         // 1: the list got the icon from the shell and destroys it
    DWORD processId;
    WCHAR title[kTaskTitleChars];
    WCHAR className[kTaskTitleChars];
    DWORD stale;             // during a refresh: the program has not been met yet
};
static_assert(sizeof(void*) != 4 || sizeof(TaskEntry) == 212,
              "with 32-bit handles an entry is the 212-byte record the task bar shares");

// The per-program marks of a window, given the title the list read for it.
typedef DWORD (*TaskFilter)(HWND window, LPCWSTR title);

class TaskList {
public:
    TaskList(UINT capacity, TaskFilter filter);
    virtual ~TaskList();

    // Walks the top-level windows and brings the list up to date. TRUE when something the task
    // bar shows has changed: an entry dropped, the count, or the foreground window.
    BOOL Refresh();

    int Count() const { return m_count; }
    // The caller keeps 0 <= i < Count() for these three.
    const TaskEntry& Entry(int i) const { return m_entries[i]; }
    HWND WindowAt(int i) const { return m_entries[i].window; }
    HICON IconAt(int i) const { return m_entries[i].icon; }
    void CopyEntry(int i, TaskEntry* destination) const;

    // These ignore an index out of range.
    void Remove(int i);
    void MoveToFront(int i);
    void Clear();

    // Whether entry i is the program the user is in, judged against the last refresh's
    // foreground window.
    BOOL IsActive(int i) const;
    // The first active entry, or -1.
    int FirstActive() const;
    // The program to bring forward after the foreground one: the entry after it, wrapping to the
    // first; 0 with fewer than two entries.
    HWND NextTask() const;

    // The executable path of entry i's process, or of window's process. FALSE, with the buffer
    // as it was, when the process cannot be found or opened or capacity leaves no room.
    BOOL GetModulePath(int i, LPWSTR buffer, int capacity) const;
    static BOOL GetWindowModulePath(HWND window, LPWSTR buffer, int capacity);

    // Close and minimize strategies, chosen by the window's class and title.
    void SmartMinimize(HWND window);
    void SmartClose(HWND window);
    void CloseTask(int i);
    void ActivateNext();
    // Closes every listed program but the Keep Alive ones and the one keep describes (by
    // process and title); keep may be null.
    void CloseAll(const TaskEntry* keep);

private:
    TaskList(const TaskList&) = delete;
    TaskList& operator=(const TaskList&) = delete;

    static BOOL CALLBACK EnumProc(HWND window, LPARAM list);
    BOOL OnEnumWindow(HWND window);
    // Whether the window is one a user would call a program; fills the entry's process id,
    // title and class name.
    static BOOL AcceptWindow(HWND window, TaskEntry* candidate);
    static HICON FetchIcon(const TaskEntry& entry, DWORD* iconOwned);
    BOOL GoOnWalking() const;
    void Meet(TaskEntry& entry);

    TaskEntry* m_entries;    // m_capacity records, allocated once
    UINT m_capacity;
    int m_count;
    HWND m_foreground;       // the foreground window at the start of the last refresh
    TaskFilter m_filter;
    int m_unmet;             // during a walk: entries not met yet
};
