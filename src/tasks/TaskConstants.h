// The windows and programs the task list and the close strategies know by name.
#pragma once

#include <windows.h>

// Top-level windows that are never programs: the system's own, by title and by class.
const LPCWSTR kExcludedTitles[] = {
    TEXT("Pocket PC Emulation"), TEXT("CursorWindow"), TEXT("Password"), TEXT("Turn Off"),
    TEXT("Desktop"),
};
const LPCWSTR kExcludedClasses[] = {
    TEXT("menu_worker"), TEXT("HHTaskBar"), TEXT("Explore"), TEXT("MS_SIPBUTTON"),
};

// The personal information program serves its Contacts and Calendar windows from one process;
// their icons are those of the shortcuts beside it.
const WCHAR kPimModule[] = TEXT("poutlook");
const WCHAR kContactsClass[] = TEXT("Contacts");
const WCHAR kCalendarClass[] = TEXT("Calendar");
const WCHAR kContactsShortcut[] = TEXT("addrbook.lnk");
const WCHAR kCalendarShortcut[] = TEXT("calendar.lnk");

// Dialogs are answered with OK, except the Phone, a dialog that is a program of its own.
const WCHAR kDialogClass[] = TEXT("Dialog");
const WCHAR kPhoneTitle[] = TEXT("Phone");
const LPCWSTR kPhoneShortcuts[] = {
    TEXT("\\Windows\\Start Menu\\Phone.lnk"), TEXT("\\Windows\\Start Menu\\Programs\\Phone.lnk"),
};

// The file explorer, closed by a tap on the system taskbar's corner alone.
const WCHAR kExplorerClass[] = TEXT("Explore");

// How far from the system taskbar's right and top edges its corner is tapped, in pixels at any
// display scale.
const int kCornerTapInset = 13;

// How long a window may take to answer WM_GETICON; a hung program gets no icon this time.
const UINT kIconAnswerTimeout = 200;

// Every pause of a close, in milliseconds.
const DWORD kClosePause = 100;

// Close All tries at most this many times the number of programs it started with.
const int kCloseAllStepsPerTask = 3;
