// commctrl.h - common controls: notification codes and class names.
// The device offers the standard controls of winuser.h; this header carries what programs
// include alongside them.
#pragma once

#include <windows.h>

// ---- Notifications (WM_NOTIFY codes) ------------------------------------------------------------
#define NM_FIRST (0U - 0U)
#define NM_OUTOFMEMORY (NM_FIRST - 1)
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)
#define NM_CUSTOMDRAW (NM_FIRST - 12)
#define NM_HOVER (NM_FIRST - 13)
#define NM_RECOGNIZEGESTURE (NM_FIRST - 16)  // CE: tap and hold on a control
#define NM_LAST (NM_FIRST - 99)

// ---- Class names --------------------------------------------------------------------------------
#define WC_BUTTONW TEXT("Button")
#define WC_STATICW TEXT("Static")
#define WC_EDITW TEXT("Edit")
#define WC_LISTBOXW TEXT("ListBox")
#define WC_COMBOBOXW TEXT("ComboBox")
#define WC_SCROLLBARW TEXT("ScrollBar")
#define WC_LISTVIEWW TEXT("SysListView32")
#define WC_TREEVIEWW TEXT("SysTreeView32")
#define WC_TABCONTROLW TEXT("SysTabControl32")
#define TOOLBARCLASSNAMEW TEXT("ToolbarWindow32")
#define PROGRESS_CLASSW TEXT("msctls_progress32")
#define TRACKBAR_CLASSW TEXT("msctls_trackbar32")
#define UPDOWN_CLASSW TEXT("msctls_updown32")
#define WC_BUTTON WC_BUTTONW
#define WC_STATIC WC_STATICW
#define WC_EDIT WC_EDITW
#define WC_LISTBOX WC_LISTBOXW
#define WC_COMBOBOX WC_COMBOBOXW
#define WC_SCROLLBAR WC_SCROLLBARW
#define WC_LISTVIEW WC_LISTVIEWW
#define WC_TREEVIEW WC_TREEVIEWW
#define WC_TABCONTROL WC_TABCONTROLW
#define TOOLBARCLASSNAME TOOLBARCLASSNAMEW
#define PROGRESS_CLASS PROGRESS_CLASSW
#define TRACKBAR_CLASS TRACKBAR_CLASSW
#define UPDOWN_CLASS UPDOWN_CLASSW

// ---- Progress bars ------------------------------------------------------------------------------
#define PBS_SMOOTH 0x01
#define PBS_VERTICAL 0x04
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)

// ---- Common control styles ----------------------------------------------------------------------
#define CCS_TOP 0x00000001
#define CCS_NOMOVEY 0x00000002
#define CCS_BOTTOM 0x00000003
#define CCS_NORESIZE 0x00000004
#define CCS_NOPARENTALIGN 0x00000008
#define CCS_ADJUSTABLE 0x00000020
#define CCS_NODIVIDER 0x00000040
#define CCS_VERT 0x00000080
