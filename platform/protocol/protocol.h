// The device protocol: every request a client can make of the device server, with its reply.
//
// A connection carries one thread's requests (or one control client's). Each packet is a header
// (32-bit length of what follows, 16-bit operation, 16-bit flags) and a record encoded by wire.h.
// Requests are answered in order; blocking requests (GetMessage, Send, Wait, Sleep, Advance) are
// answered when they are satisfied, and a thread waiting in a send may be answered first with a
// message sent to it, which it handles and answers with ReplySent before the wait resumes.
//
// Handles, window handles, process and thread ids are 32-bit on the wire. Text is UTF-16.
#pragma once

#include "wire.h"

#include <iterator>

namespace proto {

constexpr u32 kVersion = 1;

// Every request, once: its name (also the name of its record below), its number on the wire, who
// may make it (any connection, or control clients alone) and whether it can change what clients
// keep a copy of from the status page (window records, the input state, the colours: the page's
// generation moves before the reply goes out). The operation numbers, the server's handlers and
// dispatch, the fuzzer's list and the trace's names all come from this one list.
//   X(Name, number, Any | Control, Same | Kept)
#define PROTO_REQUESTS(X) \
    /* connection */ \
    X(Hello,              1, Any,     Same) \
    /* processes, threads and kernel objects */ \
    X(CreateProcess,     10, Any,     Same) \
    X(OpenProcess,       11, Any,     Same) \
    X(ProcessInfo,       12, Any,     Same) \
    X(TerminateProcess,  13, Any,     Same) \
    X(ExitProcess,       14, Any,     Same) \
    X(CloseHandle,       15, Any,     Same) \
    X(Wait,              16, Any,     Same) \
    X(Sleep,             17, Any,     Same) \
    X(CreateMutex,       18, Any,     Same) \
    X(ReleaseMutex,      19, Any,     Same) \
    X(CreateEvent,       20, Any,     Same) \
    X(SetEvent,          21, Any,     Same) \
    X(ThreadHandle,      22, Any,     Same) \
    X(ThreadInfo,        23, Any,     Same) \
    X(ExitThread,        24, Any,     Same) \
    /* windows */ \
    X(CreateWindow,      40, Any,     Kept) \
    X(DestroyWindow,     41, Any,     Kept) \
    X(FinishDestroy,     42, Any,     Kept) \
    X(QueryWindow,       43, Any,     Same) \
    X(SetWindowText,     44, Any,     Kept) \
    X(SetWindowLong,     45, Any,     Kept) \
    X(EnableWindow,      47, Any,     Kept) \
    X(SetWindowPos,      48, Any,     Kept) \
    X(Relatives,         49, Any,     Same) \
    X(FindWindow,        50, Any,     Same) \
    X(WindowFromPoint,   51, Any,     Same) \
    X(SetFocus,          52, Any,     Kept) \
    X(SetCapture,        53, Any,     Kept) \
    X(SetForeground,     54, Any,     Kept) \
    X(SetDesktop,        55, Any,     Kept) \
    X(InputState,        56, Any,     Same) \
    /* messages and timers */ \
    X(Post,              70, Any,     Same) \
    X(Send,              71, Any,     Same) \
    X(ReplySent,         72, Any,     Same) \
    X(GetMessage,        73, Any,     Same) \
    X(PostQuit,          74, Any,     Same) \
    X(GetTime,           77, Any,     Same) \
    X(SetClock,          78, Any,     Same) \
    X(TraceMessage,      79, Any,     Same) \
    /* input */ \
    X(KeyEvent,          90, Any,     Kept) \
    X(KeyState,          91, Any,     Same) \
    /* registry */ \
    X(RegOpen,          100, Any,     Same) \
    X(RegClose,         101, Any,     Same) \
    X(RegQueryValue,    102, Any,     Same) \
    X(RegSetValue,      103, Any,     Same) \
    X(RegDeleteValue,   104, Any,     Same) \
    X(RegDeleteKey,     105, Any,     Same) \
    X(RegEnumKey,       106, Any,     Same) \
    X(RegEnumValue,     107, Any,     Same) \
    X(RegQueryInfo,     108, Any,     Same) \
    X(RegExport,        109, Any,     Same) \
    X(RegRead,          110, Any,     Same) \
    /* device state: clipboard, power, system colours, locale, reset */ \
    X(Clipboard,        120, Any,     Same) \
    X(PowerStatus,      121, Any,     Same) \
    X(SysColors,        122, Any,     Same) \
    X(SetSysColors,     123, Any,     Kept) \
    X(Locale,           124, Any,     Same) \
    X(SoftReset,        125, Any,     Kept) \
    X(RegisterName,     126, Any,     Same) \
    X(Orientation,      127, Any,     Kept) \
    X(WorkArea,         128, Any,     Kept) \
    /* painting and display; a program draws, only control clients read the screen */ \
    X(Invalidate,       140, Any,     Same) \
    X(BeginPaint,       141, Any,     Same) \
    X(PaintTarget,      142, Any,     Same) \
    X(Composite,        143, Any,     Same) \
    X(Screenshot,       144, Control, Same) \
    X(CreateIcon,       150, Any,     Same) \
    X(GetIcon,          151, Any,     Same) \
    X(DestroyIcon,      152, Any,     Same) \
    /* control clients */ \
    X(Advance,          200, Control, Same) \
    X(Settle,           201, Control, Same) \
    X(Stylus,           202, Control, Kept) \
    X(ListWindows,      203, Control, Same) \
    X(ListProcesses,    204, Control, Same) \
    X(SetPower,         205, Control, Same) \
    X(SetTime,          206, Control, Same) \
    X(SetLocale,        207, Control, Same) \
    X(Shutdown,         208, Control, Same) \
    X(Type,             209, Control, Same) \
    X(Trace,            210, Control, Same)

enum class Op : u16 {
#define PROTO_OP(Name, number, who, effect) Name = number,
    PROTO_REQUESTS(PROTO_OP)
#undef PROTO_OP
};

enum class Caller : u8 { Any, Control };
enum class Effect : u8 { Same, Kept };

struct RequestInfo {
    Op op;
    const char* name;
    Caller caller;
    Effect effect;
};

constexpr RequestInfo kRequests[] = {
#define PROTO_INFO(Name, number, who, effect) {Op::Name, #Name, Caller::who, Effect::effect},
    PROTO_REQUESTS(PROTO_INFO)
#undef PROTO_INFO
};

// Operation numbers fit in a byte, so the server finds a request's row in one step.
constexpr u16 kMaxOp = 255;
struct RequestIndex {
    u8 row[kMaxOp + 1] = {};   // 1 + the row in kRequests, or 0 for a number no request has
};
constexpr RequestIndex MakeRequestIndex()
{
    RequestIndex index;
    for (size_t i = 0; i < std::size(kRequests); ++i) {
        u16 op = u16(kRequests[i].op);
        // Not a constant expression, so a number out of range or used twice does not compile.
        if (op == 0 || op > kMaxOp || index.row[op]) throw "request numbers are 1-255, each once";
        index.row[op] = u8(i + 1);
    }
    return index;
}
inline constexpr RequestIndex kRequestIndex = MakeRequestIndex();

// The row of an operation number, or null for a number no request has.
constexpr const RequestInfo* FindRequest(u16 op)
{
    return op <= kMaxOp && kRequestIndex.row[op] ? &kRequests[kRequestIndex.row[op] - 1]
                                                 : nullptr;
}

struct Header {
    u32 length;   // bytes after the header
    u16 op;
    u16 flags;    // on replies: kIncomingHint when a sent message waits for this thread
};
constexpr size_t kHeaderSize = 8;
constexpr u16 kIncomingHint = 1;
constexpr u16 kPushed = 2;     // the answer to a standing GetMessage (kPeekIdle), not a reply

// A record lists its fields once; the list drives encoding, decoding and the trace, which also
// takes the fields' names from it.
#define PROTO_FIELDS(...) \
    template <class V> void fields(V& v) { v(__VA_ARGS__); } \
    static constexpr const char* fieldNames() { return #__VA_ARGS__; }
#define PROTO_EMPTY \
    template <class V> void fields(V&) {} \
    static constexpr const char* fieldNames() { return ""; }

struct Empty { PROTO_EMPTY };
struct Status { u32 error = 0; PROTO_FIELDS(error) };   // 0 or a Win32 error code

// ---- connection -------------------------------------------------------------------------------

// The first request on every connection. A device thread presents the token the server gave its
// process in the environment; a control client presents kControlToken and no pid.
constexpr u64 kControlToken = 0;
struct Hello {
    static constexpr Op op = Op::Hello;
    u32 version = kVersion; u64 token = 0; u32 hostPid = 0; u32 hostTid = 0;
    PROTO_FIELDS(version, token, hostPid, hostTid)
    struct Reply {
        u32 error = 0; u32 pid = 0; u32 tid = 0; u8 virtualTime = 0;
        u32 screenWidth = 0, screenHeight = 0, dpi = 0, bitsPerPixel = 0;
        u32 osMajor = 0, osMinor = 0, osBuild = 0;
        Text imageName;   // the process's executable as a CE path
        Text commandLine;
        std::string fsRoot;
        std::string framebuffer;   // host path of the framebuffer file
        std::string statusPage;    // host path of the status page (StatusPage below)
        PROTO_FIELDS(error, pid, tid, virtualTime, screenWidth, screenHeight, dpi, bitsPerPixel,
                     osMajor, osMinor, osBuild, imageName, commandLine, fsRoot, framebuffer,
                     statusPage)
    };
};

// The status page: a file the server maps read-write and clients map read-only, so that what
// other processes change can be read without a request. The server updates it before it sends
// the reply to the request that made the change, so a client that hears of a change (or makes
// one) reads it at once. `tick` is the device clock in virtual time; in real time the clock is
// CLOCK_MONOTONIC in ms minus `monoBase`. Counters are read and written with __atomic builtins.
//
// Records that hold more than a word are seqlocked: the server makes `seq` odd before it writes
// the record and even again after; a reader copies the record between two reads of an even,
// unchanged `seq`, so it never sees a torn record and never holds the server up.
//
// `generation` grows with every change that may move a thread's focus or active window, and
// with the system colours: a client may keep what it learnt of those while it stays the same.
//
// The registry: `registryTree` grows whenever a key is created or deleted or the registry is
// loaded, and `registryKeys[id % kViewRegistryKeys]` whenever a value of the key with that id is
// set or deleted (keys whose ids share a slot share a counter). A client keeps what it read of a
// key while both stay as RegRead reported them.
//
// The process table: one record per device process the server knows (running or exited), at
// most kViewProcesses; a process not found there is asked for.
//
// The windows: one record per window (the server's WindowRecord with the window's place in the
// z-order), in slot (hwnd / 2) % kViewWindows; the server numbers new windows so that live
// windows do not share a slot. Should a window find no slot, `unpublished` counts it and a
// reader that does not find a window where it belongs asks the server. Text and class names are
// kept up to kViewTextChars and kViewClassChars; a longer one is asked for. `windowsSeq` is the
// seqlock of the links between records as a whole: a reader walking the z-order reads it before
// and after the walk.
//
// The wall clock and the locale: local time is utcBase + the device clock + zoneMinutes.
//
// The input state every thread shares (foreground, capture, desktop, the keyboard: bit 0 of a
// key's byte set while it is down, bit 1 its toggle) is one seqlocked record; focus and the
// active window are the calling thread's own and are asked for.
constexpr u32 kViewRegistryKeys = 4096;
constexpr u32 kViewProcesses = 256;
constexpr u32 kViewImageChars = 260;
constexpr u32 kViewWindows = 4096;
constexpr u32 kViewClassChars = 64;
constexpr u32 kViewTextChars = 128;

struct ViewWindow {
    u32 seq;
    u32 hwnd;             // 0: a free slot
    u32 parent, owner, pid, tid;
    u32 next, prev;       // siblings in z-order, front first
    u32 child, lastChild; // the frontmost and the backmost child
    u32 style, exStyle, classStyle;
    i32 id;
    u64 userData;
    i32 window[4];        // screen coordinates: left, top, right, bottom
    i32 client[4];
    u8 visible, enabled, destroying, pad;
    u16 classLength, textLength;   // whole lengths
    char16_t className[kViewClassChars];
    char16_t text[kViewTextChars];
};

struct ViewProcess {
    u32 seq;
    u32 pid;              // 0: a free slot
    u8 state;             // kProcessStarting, kProcessRunning, kProcessExited
    u8 pad[3];
    u32 exitCode;
    u32 imageLength;      // the whole image path's length; more than kViewImageChars: ask
    char16_t image[kViewImageChars];
};

struct ViewClock {
    u32 seq;
    i32 zoneMinutes;
    i64 utcBase;          // ms since 1970 at device tick 0
    u8 clock24;
    u8 pad[7];
};

struct ViewInput {
    u32 seq;
    u32 foreground, capture, desktop;
    u8 keys[256];
};

// The battery and AC status (GetSystemPowerStatusEx), as PowerRecord has it.
struct ViewPower {
    u32 seq;
    u8 acLineStatus, batteryFlag, batteryLifePercent, backupFlag;
    u8 backupPercent, pad[3];
    u32 batteryLifeTime, batteryFullLifeTime;
};

// The screen as it is turned now: its size, its orientation (0-3, quarter turns
// anticlockwise from the way the device boots) and the work area (SPI_GETWORKAREA: left, top,
// right, bottom in screen coordinates).
struct ViewScreen {
    u32 seq;
    i32 width, height;
    u32 orientation;
    i32 workArea[4];
};

struct StatusPage {
    u32 magic;                 // kStatusMagic once initialised
    u32 virtualTime;
    i64 monoBase;
    alignas(8) u64 generation;
    alignas(8) i64 tick;
    alignas(8) u64 registryTree;
    u32 registryKeys[kViewRegistryKeys];
    ViewInput input;
    ViewClock clock;
    ViewProcess processes[kViewProcesses];
    alignas(8) u32 windowsSeq;
    u32 firstTopLevel;    // the frontmost top-level window
    u32 unpublished;
    ViewWindow windows[kViewWindows];
    ViewScreen screen;
    u32 tracers;          // connections watching the trace
    ViewPower power;
};
constexpr u32 kStatusMagic = 0x50504353;   // "SCPP"
constexpr size_t kStatusPageSize = (sizeof(StatusPage) + 4095) / 4096 * 4096;

// ---- processes, threads and kernel objects ---------------------------------------------------

struct CreateProcess {
    static constexpr Op op = Op::CreateProcess;
    Text image; Text commandLine;
    PROTO_FIELDS(image, commandLine)
    struct Reply {
        u32 error = 0; u32 pid = 0; u32 tid = 0; u32 process = 0; u32 thread = 0;
        PROTO_FIELDS(error, pid, tid, process, thread)
    };
};

// With exited set, a process that has ended can be opened too (for its exit code and its
// signalled state): a client that handed out a handle before it needed the server's asks so.
struct OpenProcess {
    static constexpr Op op = Op::OpenProcess;
    u32 pid = 0; u8 exited = 0;
    PROTO_FIELDS(pid, exited)
    struct Reply { u32 error = 0; u32 handle = 0; PROTO_FIELDS(error, handle) };
};

// Image path, ids and exit state of a process given by handle (or by pid when handle is 0).
struct ProcessInfo {
    static constexpr Op op = Op::ProcessInfo;
    u32 handle = 0; u32 pid = 0;
    PROTO_FIELDS(handle, pid)
    struct Reply {
        u32 error = 0; u32 pid = 0; Text image; u8 running = 0; u32 exitCode = 0;
        PROTO_FIELDS(error, pid, image, running, exitCode)
    };
};

struct TerminateProcess {
    static constexpr Op op = Op::TerminateProcess;
    u32 handle = 0; u32 exitCode = 0;
    PROTO_FIELDS(handle, exitCode)
    using Reply = Status;
};

// Records the exit code; the process then ends itself.
struct ExitProcess {
    static constexpr Op op = Op::ExitProcess;
    u32 exitCode = 0;
    PROTO_FIELDS(exitCode)
    using Reply = Empty;
};

struct CloseHandle {
    static constexpr Op op = Op::CloseHandle;
    u32 handle = 0;
    PROTO_FIELDS(handle)
    using Reply = Status;
};

// Blocking events: the reply to Wait, Sleep, GetMessage and Send, and to ReplySent that resumes.
enum class EventKind : u8 { Done = 0, Incoming = 1, Message = 2, Timeout = 3, Failed = 4 };

struct MessageRecord {
    u32 hwnd = 0; u32 message = 0; u64 wParam = 0; u64 lParam = 0; u32 time = 0; i32 x = 0, y = 0;
    PROTO_FIELDS(hwnd, message, wParam, lParam, time, x, y)
};

struct SentRecord {
    u64 id = 0;            // 0 for a notification that needs no reply
    u32 hwnd = 0; u32 message = 0; u64 wParam = 0; u64 lParam = 0;
    u32 senderPid = 0;
    Bytes data;            // marshalled pointer data (WM_COPYDATA, WM_SETTEXT, ...)
    u8 fromServer = 0;     // the server's own news (a window destroyed with another's), not a
                           // message some program sent
    PROTO_FIELDS(id, hwnd, message, wParam, lParam, senderPid, data, fromServer)
};

struct Event {
    EventKind kind = EventKind::Done;
    u64 value = 0;         // Done: result (wait index, LRESULT); Failed: error code
    MessageRecord msg;     // Message
    SentRecord sent;       // Incoming
    Bytes data;            // Done after Send: marshalled reply data
    PROTO_FIELDS(kind, value, msg, sent, data)
};

constexpr u32 kInfinite = 0xFFFFFFFF;

struct Wait {
    static constexpr Op op = Op::Wait;
    std::vector<u32> handles; u8 waitAll = 0; u32 timeout = kInfinite;
    PROTO_FIELDS(handles, waitAll, timeout)
    using Reply = Event;   // Done with the index of the signalled handle (+0x80 abandoned)
};

struct Sleep {
    static constexpr Op op = Op::Sleep;
    u32 ms = 0;
    PROTO_FIELDS(ms)
    using Reply = Event;
};

struct CreateMutex {
    static constexpr Op op = Op::CreateMutex;
    Text name; u8 initialOwner = 0;
    PROTO_FIELDS(name, initialOwner)
    struct Reply {
        u32 error = 0; u32 handle = 0; u8 alreadyExists = 0;
        PROTO_FIELDS(error, handle, alreadyExists)
    };
};

struct ReleaseMutex {
    static constexpr Op op = Op::ReleaseMutex;
    u32 handle = 0;
    PROTO_FIELDS(handle)
    using Reply = Status;
};

struct CreateEvent {
    static constexpr Op op = Op::CreateEvent;
    Text name; u8 manualReset = 0; u8 initialState = 0;
    PROTO_FIELDS(name, manualReset, initialState)
    using Reply = CreateMutex::Reply;
};

enum class EventAction : u8 { Set = 0, Reset = 1, Pulse = 2 };
struct SetEvent {
    static constexpr Op op = Op::SetEvent;
    u32 handle = 0; EventAction action = EventAction::Set;
    PROTO_FIELDS(handle, action)
    using Reply = Status;
};

// A handle to the calling thread, signalled when the thread ends. A new thread asks for its own
// right after its greeting and hands it to its creator.
struct ThreadHandle {
    static constexpr Op op = Op::ThreadHandle;
    PROTO_EMPTY
    struct Reply { u32 error = 0; u32 handle = 0; PROTO_FIELDS(error, handle) };
};

struct ThreadInfo {
    static constexpr Op op = Op::ThreadInfo;
    u32 handle = 0;
    PROTO_FIELDS(handle)
    struct Reply {
        u32 error = 0; u32 tid = 0; u8 running = 0; u32 exitCode = 0;
        PROTO_FIELDS(error, tid, running, exitCode)
    };
};

// The calling thread's exit code, told just before it ends. A thread that ends without it takes
// its process's exit code.
struct ExitThread {
    static constexpr Op op = Op::ExitThread;
    u32 exitCode = 0;
    PROTO_FIELDS(exitCode)
    using Reply = Empty;
};

// ---- windows ----------------------------------------------------------------------------------

struct Rect {
    i32 left = 0, top = 0, right = 0, bottom = 0;
    PROTO_FIELDS(left, top, right, bottom)
};

// Everything the server keeps of a window.
struct WindowRecord {
    u32 hwnd = 0; u32 parent = 0; u32 owner = 0; u32 pid = 0; u32 tid = 0;
    Text className; Text text;
    u32 style = 0; u32 exStyle = 0; u32 classStyle = 0; i32 id = 0; u64 userData = 0;
    Rect window;           // screen coordinates
    Rect client;           // screen coordinates
    u8 visible = 0;        // the window and all its ancestors are visible
    u8 enabled = 0;
    PROTO_FIELDS(hwnd, parent, owner, pid, tid, className, text, style, exStyle, classStyle, id,
                 userData, window, client, visible, enabled)
};

// Creates the window record; the caller then delivers WM_CREATE and shows it if asked.
struct CreateWindow {
    static constexpr Op op = Op::CreateWindow;
    Text className; Text text; u32 style = 0; u32 exStyle = 0; u32 classStyle = 0;
    i32 x = 0, y = 0, width = 0, height = 0;   // parent client coordinates
    u32 parent = 0; i32 id = 0;
    PROTO_FIELDS(className, text, style, exStyle, classStyle, x, y, width, height, parent, id)
    struct Reply { u32 error = 0; WindowRecord window; PROTO_FIELDS(error, window) };
};

// Starts destroying a window: it is hidden and the windows of its subtree are returned, the window
// itself first. Windows of the subtree that belong to other threads get WM_DESTROY from the server.
struct DestroyWindow {
    static constexpr Op op = Op::DestroyWindow;
    u32 hwnd = 0;
    PROTO_FIELDS(hwnd)
    struct Reply { u32 error = 0; std::vector<u32> windows; PROTO_FIELDS(error, windows) };
};

// Frees the records of a subtree after its WM_DESTROY handling.
struct FinishDestroy {
    static constexpr Op op = Op::FinishDestroy;
    std::vector<u32> windows;
    PROTO_FIELDS(windows)
    using Reply = Empty;
};

struct QueryWindow {
    static constexpr Op op = Op::QueryWindow;
    u32 hwnd = 0;
    PROTO_FIELDS(hwnd)
    struct Reply { u32 error = 0; WindowRecord window; PROTO_FIELDS(error, window) };
};

struct SetWindowText {
    static constexpr Op op = Op::SetWindowText;
    u32 hwnd = 0; Text text;
    PROTO_FIELDS(hwnd, text)
    using Reply = Status;
};

enum class LongField : u8 { Style = 0, ExStyle = 1, Id = 2, UserData = 3 };
struct SetWindowLong {
    static constexpr Op op = Op::SetWindowLong;
    u32 hwnd = 0; LongField field = LongField::Style; u64 value = 0;
    PROTO_FIELDS(hwnd, field, value)
    struct Reply { u32 error = 0; u64 previous = 0; PROTO_FIELDS(error, previous) };
};

struct EnableWindow {
    static constexpr Op op = Op::EnableWindow;
    u32 hwnd = 0; u8 enable = 1;
    PROTO_FIELDS(hwnd, enable)
    struct Reply { u32 error = 0; u8 wasDisabled = 0; PROTO_FIELDS(error, wasDisabled) };
};

// Moves, sizes, restacks, shows or hides a window, from the WINDOWPOS its WM_WINDOWPOSCHANGING
// left (SWP_ flags). `show` is the ShowWindow command behind it, or -1 for SetWindowPos itself.
// The reply's flags are the WINDOWPOS flags of the change as made: SWP_NOMOVE, SWP_NOSIZE and
// SWP_NOZORDER where that did not change, SWP_SHOWWINDOW or SWP_HIDEWINDOW only where the window
// was shown or hidden; `changed` is 0 when nothing changed at all. Rectangles are in the parent's
// client coordinates (the screen's for a top-level window).
struct SetWindowPos {
    static constexpr Op op = Op::SetWindowPos;
    u32 hwnd = 0; u32 insertAfter = 0; i32 x = 0, y = 0, width = 0, height = 0; u32 flags = 0;
    i32 show = -1;
    PROTO_FIELDS(hwnd, insertAfter, x, y, width, height, flags, show)
    struct Reply {
        u32 error = 0; u8 wasVisible = 0; u8 changed = 0; u32 flags = 0;
        Rect window; Rect client;
        PROTO_FIELDS(error, wasVisible, changed, flags, window, client)
    };
};

// Windows related to one: its children or the top-level windows (hwnd 0) in z-order, or one
// relative by a GW_ code. A list longer than a reply holds comes in pages: the reply has the
// windows from index `start` on and the length of the whole list, and the client asks again
// from where the page ended.
enum class Relation : u8 { Children = 0, Step = 1 };
struct Relatives {
    static constexpr Op op = Op::Relatives;
    u32 hwnd = 0; Relation relation = Relation::Children; u32 command = 0; u32 start = 0;
    PROTO_FIELDS(hwnd, relation, command, start)
    struct Reply {
        u32 error = 0; std::vector<u32> windows; u32 total = 0;
        PROTO_FIELDS(error, windows, total)
    };
};

struct FindWindow {
    static constexpr Op op = Op::FindWindow;
    u32 parent = 0; u32 after = 0; u8 matchClass = 0; Text className; u8 matchText = 0; Text text;
    PROTO_FIELDS(parent, after, matchClass, className, matchText, text)
    struct Reply { u32 hwnd = 0; PROTO_FIELDS(hwnd) };
};

struct WindowFromPoint {
    static constexpr Op op = Op::WindowFromPoint;
    i32 x = 0, y = 0; u32 parent = 0;   // parent 0: the deepest window on the screen
    PROTO_FIELDS(x, y, parent)
    struct Reply { u32 hwnd = 0; PROTO_FIELDS(hwnd) };
};

struct SetFocus {
    static constexpr Op op = Op::SetFocus;
    u32 hwnd = 0;
    PROTO_FIELDS(hwnd)
    struct Reply { u32 error = 0; u32 previous = 0; PROTO_FIELDS(error, previous) };
};

struct SetCapture {
    static constexpr Op op = Op::SetCapture;
    u32 hwnd = 0;   // 0 releases
    PROTO_FIELDS(hwnd)
    struct Reply { u32 previous = 0; PROTO_FIELDS(previous) };
};

struct SetForeground {
    static constexpr Op op = Op::SetForeground;
    u32 hwnd = 0;
    PROTO_FIELDS(hwnd)
    using Reply = Status;
};

// The shell names its desktop window.
struct SetDesktop {
    static constexpr Op op = Op::SetDesktop;
    u32 hwnd = 0;
    PROTO_FIELDS(hwnd)
    using Reply = Status;
};

// Foreground, focus, capture, active window and desktop, as the server sees them.
struct InputState {
    static constexpr Op op = Op::InputState;
    PROTO_EMPTY
    struct Reply {
        u32 foreground = 0; u32 focus = 0; u32 capture = 0; u32 active = 0; u32 desktop = 0;
        PROTO_FIELDS(foreground, focus, capture, active, desktop)
    };
};

// ---- messages and timers ----------------------------------------------------------------------

// Posts to a window, or to a thread (hwnd 0 and tid set; tid 0 is the caller).
struct Post {
    static constexpr Op op = Op::Post;
    u32 hwnd = 0; u32 tid = 0; u32 message = 0; u64 wParam = 0; u64 lParam = 0;
    PROTO_FIELDS(hwnd, tid, message, wParam, lParam)
    using Reply = Status;
};

constexpr u32 kSendNotify = 1;        // do not wait for the result
constexpr u32 kSendAbortIfHung = 2;   // fail at once if the target has not read messages lately
struct Send {
    static constexpr Op op = Op::Send;
    u32 hwnd = 0; u32 message = 0; u64 wParam = 0; u64 lParam = 0; Bytes data;
    u32 flags = 0; u32 timeout = kInfinite;
    PROTO_FIELDS(hwnd, message, wParam, lParam, data, flags, timeout)
    using Reply = Event;   // Done with the result, Incoming, Timeout or Failed
};



// Timers are the client's own: a thread keeps its timers and makes their WM_TIMER itself when
// its queue in the server has nothing else to give. A waiting GetMessage names when the next
// timer within its filter goes off (`timerDue`, device ms, -1 none); in virtual time it ends with
// Timeout then, in real time the thread times its wait itself.
//
// kPeekIdle is an unfiltered GetMessage that stands without blocking the connection: with
// nothing there the reply is Timeout at once, and the GetMessage stays with the server, the
// thread counting as waiting in it, until the thread's next request withdraws it. Meanwhile the
// server answers it as soon as there is something for the thread (or, in virtual time, at
// `timerDue`, with Timeout), in a packet of its own flagged kPushed. So an idle thread waits on
// its socket with its next timer as the timeout and makes no request until something comes; a
// pushed answer may arrive just before the reply to the request that withdraws it.
constexpr u32 kPeekRemove = 1;
constexpr u32 kPeekWait = 2;     // GetMessage: block until something arrives
constexpr u32 kPeekSentOnly = 4; // only sent messages: what a call that caused them must handle
constexpr u32 kPeekIdle = 8;     // nothing there: the GetMessage stands (see above)
struct GetMessage {
    static constexpr Op op = Op::GetMessage;
    u32 hwnd = 0; u32 filterMin = 0; u32 filterMax = 0; u32 flags = 0; i64 timerDue = -1;
    PROTO_FIELDS(hwnd, filterMin, filterMax, flags, timerDue)
    using Reply = Event;   // Message, Incoming, or Timeout when nothing is there (peek)
};

// Answers a sent message (id 0: a notification, nothing to answer). With resume set the reply
// is the next event of the caller's own pending Send; with thenGet it is the answer to `get`,
// saving the thread a round trip on its way back into its message loop; otherwise it is Done.
struct ReplySent {
    static constexpr Op op = Op::ReplySent;
    u64 id = 0; u64 result = 0; Bytes data; u8 resume = 0; u8 thenGet = 0; GetMessage get;
    PROTO_FIELDS(id, result, data, resume, thenGet, get)
    using Reply = Event;
};

struct PostQuit {
    static constexpr Op op = Op::PostQuit;
    i32 exitCode = 0;
    PROTO_FIELDS(exitCode)
    using Reply = Empty;
};

// A message the thread made itself (WM_TIMER) and took, shown to whoever watches the trace;
// made only while the status page counts tracers.
struct TraceMessage {
    static constexpr Op op = Op::TraceMessage;
    MessageRecord msg;
    PROTO_FIELDS(msg)
    using Reply = Empty;
};

struct GetTime {
    static constexpr Op op = Op::GetTime;
    PROTO_EMPTY
    struct Reply {
        u32 tick = 0;          // ms since boot, device clock
        i64 utcMs = 0;         // wall clock, ms since 1970, device clock
        i32 zoneMinutes = 0;   // local time = UTC + zoneMinutes
        PROTO_FIELDS(tick, utcMs, zoneMinutes)
    };
};

// SetSystemTime and SetLocalTime: the wall clock moves (the time zone stays), and every
// top-level window hears WM_TIMECHANGE.
struct SetClock {
    static constexpr Op op = Op::SetClock;
    i64 utcMs = 0;
    PROTO_FIELDS(utcMs)
    using Reply = Status;
};

// ---- input ------------------------------------------------------------------------------------

struct KeyEvent {
    static constexpr Op op = Op::KeyEvent;
    u8 vk = 0; u8 scan = 0; u32 flags = 0;   // KEYEVENTF_KEYUP = 2
    PROTO_FIELDS(vk, scan, flags)
    using Reply = Empty;
};

struct KeyState {
    static constexpr Op op = Op::KeyState;
    u8 vk = 0;
    PROTO_FIELDS(vk)
    struct Reply { u8 down = 0; u8 toggled = 0; u8 pressedSinceLast = 0;
                   PROTO_FIELDS(down, toggled, pressedSinceLast) };
};

// ---- registry ---------------------------------------------------------------------------------

// The predefined roots travel as kRootKeyBase + n, n in the order HKEY_CLASSES_ROOT,
// HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS (the values the SDK gives those handles).
constexpr u32 kRootKeyBase = 0x80000000;
constexpr u32 kRootKeyCount = 4;

// Opens (or creates) a key below an open key or a predefined root (kRootKeyBase + n).
struct RegOpen {
    static constexpr Op op = Op::RegOpen;
    u32 key = 0; Text subKey; u8 create = 0;
    PROTO_FIELDS(key, subKey, create)
    struct Reply { u32 error = 0; u32 key = 0; u8 created = 0; PROTO_FIELDS(error, key, created) };
};

struct RegClose {
    static constexpr Op op = Op::RegClose;
    u32 key = 0;
    PROTO_FIELDS(key)
    using Reply = Status;
};

// Returns at most maxData bytes; error 234 (ERROR_MORE_DATA) with the needed size when short.
struct RegQueryValue {
    static constexpr Op op = Op::RegQueryValue;
    u32 key = 0; Text name; u32 maxData = 0;
    PROTO_FIELDS(key, name, maxData)
    struct Reply {
        u32 error = 0; u32 type = 0; u32 size = 0; Bytes data;
        PROTO_FIELDS(error, type, size, data)
    };
};

struct RegSetValue {
    static constexpr Op op = Op::RegSetValue;
    u32 key = 0; Text name; u32 type = 0; Bytes data;
    PROTO_FIELDS(key, name, type, data)
    using Reply = Status;
};

struct RegDeleteValue {
    static constexpr Op op = Op::RegDeleteValue;
    u32 key = 0; Text name;
    PROTO_FIELDS(key, name)
    using Reply = Status;
};

struct RegDeleteKey {
    static constexpr Op op = Op::RegDeleteKey;
    u32 key = 0; Text subKey;
    PROTO_FIELDS(key, subKey)
    using Reply = Status;
};

struct RegEnumKey {
    static constexpr Op op = Op::RegEnumKey;
    u32 key = 0; u32 index = 0;
    PROTO_FIELDS(key, index)
    struct Reply { u32 error = 0; Text name; PROTO_FIELDS(error, name) };
};

struct RegEnumValue {
    static constexpr Op op = Op::RegEnumValue;
    u32 key = 0; u32 index = 0;
    PROTO_FIELDS(key, index)
    struct Reply {
        u32 error = 0; Text name; u32 type = 0; Bytes data;
        PROTO_FIELDS(error, name, type, data)
    };
};

struct RegQueryInfo {
    static constexpr Op op = Op::RegQueryInfo;
    u32 key = 0;
    PROTO_FIELDS(key)
    struct Reply {
        u32 error = 0; u32 subKeys = 0; u32 maxSubKeyLen = 0; u32 values = 0;
        u32 maxValueNameLen = 0; u32 maxValueLen = 0;
        PROTO_FIELDS(error, subKeys, maxSubKeyLen, values, maxValueNameLen, maxValueLen)
    };
};

// The whole registry as REGEDIT4 text (for `ppc reg export`).
// The whole registry as REGEDIT4 text, in pages: the text from byte `offset` on (at most
// kRegExportPage bytes of it), its whole length, and the registry's change count, so that a
// client putting pages together can start again when the registry changed between them.
constexpr u32 kRegExportPage = 4u << 20;
struct RegExport {
    static constexpr Op op = Op::RegExport;
    u64 offset = 0;
    PROTO_FIELDS(offset)
    struct Reply {
        std::string text; u64 total = 0; u64 changes = 0;
        PROTO_FIELDS(text, total, changes)
    };
};

// Everything a client keeps of a key it reads: whether the key exists, its id, and all its
// values in enumeration order, with the registry counters of the status page as they stood when
// the reply was made. A key whose values exceed kMaxRegReadBytes reports them as not included
// (complete 0); the client then asks for each value.
constexpr u32 kMaxRegReadBytes = 256u << 10;
struct RegValueRecord {
    Text name; u32 type = 0; Bytes data;
    PROTO_FIELDS(name, type, data)
};
struct RegRead {
    static constexpr Op op = Op::RegRead;
    u32 root = 0; Text subKey;   // root: a predefined key (kRootKeyBase + n)
    PROTO_FIELDS(root, subKey)
    struct Reply {
        u32 error = 0; u32 key = 0; u64 tree = 0; u32 keyGeneration = 0; u8 complete = 0;
        std::vector<RegValueRecord> values;
        PROTO_FIELDS(error, key, tree, keyGeneration, complete, values)
    };
};

// ---- device state -----------------------------------------------------------------------------

// Formats lists what the clipboard holds to anyone; Enumerate lists it to the thread that has it
// open.
enum class ClipAction : u8 { Open = 0, Close, Empty, Set, Get, Formats, Enumerate };
struct Clipboard {
    static constexpr Op op = Op::Clipboard;
    ClipAction action = ClipAction::Open; u32 hwnd = 0; u32 format = 0; Bytes data;
    PROTO_FIELDS(action, hwnd, format, data)
    struct Reply {
        u32 error = 0; Bytes data; std::vector<u32> formats;
        PROTO_FIELDS(error, data, formats)
    };
};

struct PowerRecord {
    u8 acLineStatus = 1; u8 batteryFlag = 1; u8 batteryLifePercent = 100;
    u32 batteryLifeTime = kInfinite; u32 batteryFullLifeTime = kInfinite;
    u8 backupFlag = 1; u8 backupPercent = 100;
    PROTO_FIELDS(acLineStatus, batteryFlag, batteryLifePercent, batteryLifeTime,
                 batteryFullLifeTime, backupFlag, backupPercent)
};

struct PowerStatus {
    static constexpr Op op = Op::PowerStatus;
    PROTO_EMPTY
    struct Reply { PowerRecord power; u8 screenOn = 1; PROTO_FIELDS(power, screenOn) };
};

// The message that asks a window's own thread to move it, as SetWindowPos from another thread
// does: wParam packs x, y, width and height in 16 bits each, lParam the SWP_ flags (high half)
// and hwndInsertAfter (low half). It never reaches a window procedure.
constexpr u32 kWmSysSetWindowPos = 0x80000002;

// The screen's orientation: asked for (set 0), or turned to `orientation` (0-3, quarter turns
// anticlockwise from the way the device boots; set 1). A turn changes the screen's width and
// height for every process, sends WM_SETTINGCHANGE (SETTINGCHANGE_RESET) and WM_DISPLAYCHANGE
// to every top-level window and repaints them all. The reply gives the screen as it is after.
struct Orientation {
    static constexpr Op op = Op::Orientation;
    u8 set = 0; u32 orientation = 0;
    PROTO_FIELDS(set, orientation)
    struct Reply {
        u32 error = 0; u32 orientation = 0; i32 width = 0, height = 0;
        PROTO_FIELDS(error, orientation, width, height)
    };
};

// The work area, the part of the screen that the taskbar (or a program's own bar) leaves to
// programs: asked for (set 0), or set (set 1) to a non-empty rectangle inside the screen, and with
// sendChange every top-level window hears WM_SETTINGCHANGE (SPI_SETWORKAREA). It starts as the
// whole screen; the shell sets it when it places its taskbar. When the screen turns the work area
// keeps its distances from the screen's edges. The reply gives the work area as it is after.
struct WorkArea {
    static constexpr Op op = Op::WorkArea;
    u8 set = 0; i32 left = 0, top = 0, right = 0, bottom = 0; u8 sendChange = 0;
    PROTO_FIELDS(set, left, top, right, bottom, sendChange)
    struct Reply {
        u32 error = 0; i32 left = 0, top = 0, right = 0, bottom = 0;
        PROTO_FIELDS(error, left, top, right, bottom)
    };
};

constexpr u32 kSysColorCount = 29;
struct SysColors {
    static constexpr Op op = Op::SysColors;
    PROTO_EMPTY
    struct Reply { std::vector<u32> colors; PROTO_FIELDS(colors) };
};

struct SetSysColors {
    static constexpr Op op = Op::SetSysColors;
    std::vector<u32> indexes; std::vector<u32> colors;
    PROTO_FIELDS(indexes, colors)
    using Reply = Status;
};

struct Locale {
    static constexpr Op op = Op::Locale;
    PROTO_EMPTY
    struct Reply { u8 clock24 = 0; PROTO_FIELDS(clock24) };
};

struct SoftReset {
    static constexpr Op op = Op::SoftReset;
    u8 powerOff = 0;   // 1: turn the screen off instead (the device's off button)
    PROTO_FIELDS(powerOff)
    using Reply = Status;
};

// A number for a name, the same for every program while the device runs (window messages and
// clipboard formats that programs agree on by name): 0xC000 to 0xFFFF, names compared without
// case.
constexpr size_t kMaxRegisteredName = 255;
struct RegisterName {
    static constexpr Op op = Op::RegisterName;
    Text name;
    PROTO_FIELDS(name)
    struct Reply { u32 error = 0; u32 id = 0; PROTO_FIELDS(error, id) };
};

// ---- painting and display ---------------------------------------------------------------------
//
// The server owns the screen: a framebuffer file (Hello's `framebuffer`) of screenWidth x
// screenHeight pixels, rows top-down without padding, 32-bit 0x00RRGGBB little-endian or 16-bit
// RGB565 as bitsPerPixel says. Clients map it read-only to start their drawing from what the screen
// shows; it is black while the screen is off. Drawing is composited by the server: a client draws
// into shared memory and sends Composite, which copies the pixels to the screen clipped to the
// window's visible region (every window clips its children and the siblings above it, and
// is clipped by its ancestors) and, for a paint, to the region BeginPaint took.
//
// The pixels travel through shared memory: the client keeps a memfd sealed against shrinking
// (F_SEAL_SHRINK) and names it by its descriptor number in the client process; the server opens
// it through /proc/<pid>/fd/<n>, checks the seal and maps it read-only, once per memfd.

// What a DC draws on: a window's client area, the whole window (GetWindowDC), or the screen.
enum class PaintArea : u8 { Client = 0, Window = 1, Screen = 2 };

// InvalidateRect (validate 0) and ValidateRect (validate 1) of the client area, in client
// coordinates; children 1 does the same to every descendant (RedrawWindow's RDW_ALLCHILDREN).
// hwnd 0 invalidates every window.
struct Invalidate {
    static constexpr Op op = Op::Invalidate;
    u32 hwnd = 0; u8 whole = 1; Rect rect; u8 erase = 0; u8 validate = 0; u8 children = 0;
    PROTO_FIELDS(hwnd, whole, rect, erase, validate, children)
    using Reply = Status;
};

// Where a DC on a window (or the screen, hwnd 0) lies: the area in screen coordinates and the
// bounds of its visible part in the area's own coordinates (empty when nothing shows).
struct PaintTarget {
    static constexpr Op op = Op::PaintTarget;
    u32 hwnd = 0; PaintArea area = PaintArea::Client;
    PROTO_FIELDS(hwnd, area)
    struct Reply { u32 error = 0; Rect area; Rect visible; PROTO_FIELDS(error, area, visible) };
};

// The window's update region, in client coordinates, and whether it still needs erasing. With
// take kUpdateTake (BeginPaint) the window is validated; with kUpdateLook (GetUpdateRect) it is
// only looked at; kUpdateErase looks and marks the background erased, as the caller erases it.
constexpr u8 kUpdateLook = 0, kUpdateTake = 1, kUpdateErase = 2;
struct BeginPaint {
    static constexpr Op op = Op::BeginPaint;
    u32 hwnd = 0; u8 take = kUpdateTake;
    PROTO_FIELDS(hwnd, take)
    struct Reply {
        u32 error = 0;
        Rect area;                 // the client area, screen coordinates
        Rect visible;              // bounds of its visible part, client coordinates
        Rect bounds;               // bounds of the update region
        std::vector<Rect> region;  // the update region's rectangles
        u8 erase = 0;
        PROTO_FIELDS(error, area, visible, bounds, region, erase)
    };
};

// Composites rect (in the area's coordinates) of a DC onto the screen. The pixels are 32-bit,
// rect's width by height, `stride` pixels apart, from byte `offset` of the client's memfd
// `surface`, or, with surface kInlinePixels, from `pixels` (rows of rect's width). With clip set
// they are also clipped to `region` (a paint's update region, in the area's coordinates).
constexpr u32 kInlinePixels = 0xFFFFFFFF;
struct Composite {
    static constexpr Op op = Op::Composite;
    u32 hwnd = 0; PaintArea area = PaintArea::Client; Rect rect;
    u32 surface = kInlinePixels; u64 offset = 0; u32 stride = 0; Bytes pixels;
    u8 clip = 0; std::vector<Rect> region;
    PROTO_FIELDS(hwnd, area, rect, surface, offset, stride, pixels, clip, region)
    using Reply = Status;
};

// The screen as shown (black while it is off): a PNG file's bytes (format 0), or the raw 32-bit
// 0x00RRGGBB pixels, rows top-down (format 1). `ppc screenshot FILE.png` writes the PNG's bytes.
constexpr u8 kScreenshotPng = 0, kScreenshotRaw = 1;
struct Screenshot {
    static constexpr Op op = Op::Screenshot;
    u8 format = kScreenshotPng;
    PROTO_FIELDS(format)
    struct Reply {
        u32 error = 0; u32 width = 0, height = 0; Bytes data;
        PROTO_FIELDS(error, width, height, data)
    };
};

// Icons are global: the server keeps their pixels and hands out the handle, which any process
// can draw (it fetches the pixels once with GetIcon). colour holds width x height 32-bit
// 0xAARRGGBB pixels, rows top-down, little-endian; mask one byte per pixel, 1 where the AND mask
// keeps what is underneath. An icon lives until its process destroys it or ends.
constexpr u32 kMaxIconSide = 1024;
struct CreateIcon {
    static constexpr Op op = Op::CreateIcon;
    u32 width = 0, height = 0; Bytes colour; Bytes mask;
    PROTO_FIELDS(width, height, colour, mask)
    struct Reply { u32 error = 0; u32 handle = 0; PROTO_FIELDS(error, handle) };
};

struct GetIcon {
    static constexpr Op op = Op::GetIcon;
    u32 handle = 0;
    PROTO_FIELDS(handle)
    struct Reply {
        u32 error = 0; u32 width = 0, height = 0; Bytes colour; Bytes mask;
        PROTO_FIELDS(error, width, height, colour, mask)
    };
};

struct DestroyIcon {
    static constexpr Op op = Op::DestroyIcon;
    u32 handle = 0;
    PROTO_FIELDS(handle)
    using Reply = Status;
};

// ---- control clients --------------------------------------------------------------------------

// Runs the device for ms of device time (virtual time) or sleeps ms (real time). In virtual time
// the clock moves only while the device is quiescent: when it stays busy for wallTimeoutMs of
// wall time (at most 10 minutes), the reply is ERROR_BUSY (170) with what keeps it busy, and the
// clock stays where it got to.
struct Advance {
    static constexpr Op op = Op::Advance;
    u32 ms = 0;
    u32 wallTimeoutMs = 20000;
    PROTO_FIELDS(ms, wallTimeoutMs)
    struct Reply { u32 error = 0; u32 tick = 0; Text busy; PROTO_FIELDS(error, tick, busy) };
};

// Waits until the device is quiescent, at most wallTimeoutMs of wall time (10 minutes at most);
// ERROR_BUSY and what keeps it busy otherwise.
struct Settle {
    static constexpr Op op = Op::Settle;
    u32 wallTimeoutMs = 20000;
    PROTO_FIELDS(wallTimeoutMs)
    using Reply = Advance::Reply;
};

enum class StylusAction : u8 { Down = 0, Move = 1, Up = 2 };
struct Stylus {
    static constexpr Op op = Op::Stylus;
    StylusAction action = StylusAction::Down; i32 x = 0, y = 0;
    PROTO_FIELDS(action, x, y)
    using Reply = Status;
};

struct Type {
    static constexpr Op op = Op::Type;
    Text text;
    PROTO_FIELDS(text)
    using Reply = Status;
};

// Turns the connection into a trace: after the reply, the server sends a TraceLine (with the
// operation Trace) for every request it takes and every reply it gives, and with messages set,
// for every message it delivers to a window; only those of process pid and of window hwnd when
// they are not 0. The connection makes no more requests.
struct Trace {
    static constexpr Op op = Op::Trace;
    u32 pid = 0; u32 hwnd = 0; u8 messages = 0;
    PROTO_FIELDS(pid, hwnd, messages)
    using Reply = Status;
};

struct TraceLine {
    std::string line;   // UTF-8, without the line feed
    PROTO_FIELDS(line)
};

// The window tree, in pages as Relatives: the records from index `start` on, and how many
// there are in all.
struct ListWindows {
    static constexpr Op op = Op::ListWindows;
    u32 start = 0;
    PROTO_FIELDS(start)
    struct Reply {
        std::vector<WindowRecord> windows;   // depth-first, top-level windows in z-order
        std::vector<u32> depth;
        std::vector<Text> modules;           // image of each window's process
        u32 foreground = 0, focus = 0, capture = 0, active = 0, desktop = 0;
        u32 total = 0;
        PROTO_FIELDS(windows, depth, modules, foreground, focus, capture, active, desktop, total)
    };
};

struct ProcessRecord {
    u32 pid = 0; Text image; Text commandLine; u8 state = 0; u32 exitCode = 0; u32 threads = 0;
    PROTO_FIELDS(pid, image, commandLine, state, exitCode, threads)
};
constexpr u8 kProcessStarting = 0, kProcessRunning = 1, kProcessExited = 2;

struct ListProcesses {
    static constexpr Op op = Op::ListProcesses;
    PROTO_EMPTY
    struct Reply { std::vector<ProcessRecord> processes; PROTO_FIELDS(processes) };
};

struct SetPower {
    static constexpr Op op = Op::SetPower;
    PowerRecord power;
    PROTO_FIELDS(power)
    using Reply = Status;
};

struct SetTime {
    static constexpr Op op = Op::SetTime;
    i64 utcMs = 0; i32 zoneMinutes = 0;
    PROTO_FIELDS(utcMs, zoneMinutes)
    using Reply = Status;
};

struct SetLocale {
    static constexpr Op op = Op::SetLocale;
    u8 clock24 = 0;
    PROTO_FIELDS(clock24)
    using Reply = Status;
};

struct Shutdown {
    static constexpr Op op = Op::Shutdown;
    PROTO_EMPTY
    using Reply = Status;
};

// Calls f.template operator()<R>() for the record of every request, in the list's order.
template <class F> void ForEachRequest(F&& f)
{
#define PROTO_VISIT(Name, number, who, effect) f.template operator()<Name>();
    PROTO_REQUESTS(PROTO_VISIT)
#undef PROTO_VISIT
}

#undef PROTO_FIELDS
#undef PROTO_EMPTY

}  // namespace proto
