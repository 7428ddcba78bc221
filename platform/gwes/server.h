// The device server: one event loop over the state of its modules, one module per kind of object,
// each with its records and their table in its own header. The operations that reach across
// modules, and the request handlers, are declared here and implemented in their object's module.
#pragma once

#include "describe.h"
#include "profile.h"
#include "protocol.h"
#include "registry/registry.h"

#include "atom.h"
#include "clipboard.h"
#include "connection.h"
#include "display.h"
#include "input.h"
#include "object.h"
#include "power.h"
#include "process.h"
#include "queue.h"
#include "regserver.h"
#include "trace.h"
#include "view.h"
#include "window.h"

#include "gfx/Region.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace gwes {

using namespace proto;
using namespace reg;

// Win32 error codes the server reports (sdk_check.cpp holds each to the SDK's number).
constexpr u32 kErrFileNotFound = 2, kErrPathNotFound = 3, kErrAccessDenied = 5,
              kErrInvalidHandle = 6, kErrNotEnoughMemory = 8, kErrInvalidParameter = 87,
              kErrBadExeFormat = 193, kErrMoreData = 234, kErrNoMoreItems = 259,
              kErrAlreadyExists = 183, kErrNotOwner = 288, kErrKeyDeleted = 1018,
              kErrBadKey = 1010, kErrInvalidWindowHandle = 1400, kErrTimeout = 1460,
              kErrClipboardNotOpen = 1418, kErrNotSupported = 50, kErrBusy = 170;

// ---- the server -------------------------------------------------------------------------------

struct Server {
    std::string deviceDir, fsRoot, socketPath, framebufferPath;
    bool virtualTime = false;

    // clock
    int64_t now = 0;                // device ms since boot
    int64_t monoBase = 0;           // real time: wall ms at boot
    int64_t utcBase = 0;            // wall clock ms at tick 0
    int zoneMinutes = 0;
    bool clock24 = false;
    int64_t startUtcMs = -1;                 // --clock: the time the device boots at
    std::optional<int> startZoneMinutes;     // --zone

    // The state of each module, changed by that module alone through its operations; the
    // others read it through them.
    ConnectionTable connections;   // connection.cpp: the clients and the loop's descriptors
    ProcessTable processes;        // process.cpp: processes and threads
    HandleTable handles;           // object.cpp: kernel objects and the handles to them
    WindowTree windows;            // window.cpp
    DisplayState display;          // display*.cpp: the screen, its turn and work area
    SystemColours sysColors;       // display_settings.cpp
    InputDevices input;            // input.cpp
    PowerState power;              // power.cpp
    ClipboardState clipboard;      // clipboard.cpp
    AtomTable atoms;               // atom.cpp
    RegistryState registry;        // regserver.cpp
    View view;                     // view.cpp: the status page clients map
    TraceTaps tracers;             // trace.cpp: the connections that watch the trace

    void publishClock() { view.publishTick(now); }

    // ---- loop (server.cpp)
    Server() = default;
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    ~Server();   // closes what start() opened; device processes are not ended
    bool start(std::string& error);
    void run();   // boots the shell and turns the loop until shutdown
    // One pass of the loop: waits and the clock, pending requests, replies, then the
    // events that come within maxWaitMs (-1: as long as nothing is due).
    void turn(int maxWaitMs);
    void log(const char* fmt, ...);
    static int64_t wallMs();   // the host's monotonic clock
    void updateClock();
    bool eventsPending() const;

    // ---- connections (connection.cpp)
    void acceptClient();
    // Drops connections that never greeted or stalled halfway through a packet; returns the
    // wall ms until the next one would be due (-1: none).
    int64_t dropStalledConnections();
    void onReadable(Connection* c);
    void processInput(Connection* c);
    void onWritable(Connection* c);
    void dropConnection(Connection* c);
    void handlePacket(Connection* c, u16 op, const uint8_t* body, size_t size);
    template <class R> void reply(Connection* c, const R& record);
    void replyRaw(Connection* c, u16 op, const std::vector<uint8_t>& body);
    void flush(Connection* c);

    // ---- processes (process.cpp)
    Process* findProcess(u32 pid);
    Process* spawn(const Text& image, const Text& commandLine, u32& error);
    void onProcessExit(Process* p, int status);
    void endProcess(Process* p, u32 exitCode);
    void cleanupProcess(Process* p);
    void pruneEndedProcesses();
    Thread* attachThread(Connection* c, const Hello& hello, u32& error);
    void detachThread(Thread* t);
    bool resolveImage(const Text& image, std::string& hostPath, Text& cePath, u32& error);
    void bootShell();
    void softReset();

    // ---- kernel objects (object.cpp)
    bool objectSignalled(KernelObject* o, Thread* t) const;
    void acquire(KernelObject* o, Thread* t);
    void releaseMutexesOf(Thread* t);

    // ---- windows (window.cpp)
    Window* window(u32 hwnd);
    Window* topLevelOf(Window* w);
    RectI screenRect(const Window* w) const;
    RectI clientRect(const Window* w) const;   // screen coordinates
    bool isVisible(const Window* w) const;     // visible with all ancestors
    bool isEnabled(const Window* w) const { return !(w->style & 0x08000000u); }
    WindowRecord describe(const Window* w) const;
    std::vector<Window*>& siblings(Window* w);
    void bringToFront(Window* w);
    void sendToBack(Window* w);
    bool restack(Window* w, u32 insertAfter);
    void fitFullScreenWindows(const std::vector<Window*>& tops, const RectI& oldArea);
    Window* hitTest(int x, int y);
    Window* hitTestIn(Window* w, int x, int y);
    void destroySubtree(Window* w, std::vector<u32>& order);
    void destroyWindowsOf(Thread* t);   // its thread ended
    void freeWindow(Window* w);
    void setForeground(Window* w, bool click);
    void activateNextAfter(Window* w);
    void foregroundChanged();
    void setFocusWindow(Thread* t, Window* w);

    // ---- queues and messages (queue.cpp)
    void post(Thread* t, const MessageRecord& m);
    void notify(Window* w, u32 message, u64 wParam, u64 lParam);
    bool tryComplete(Thread* t);   // answers t's pending wait if it can
    // The completion of each kind of wait: true once it answered t.
    bool completeGetMessage(Thread* t);
    bool completeSend(Thread* t);
    bool completeSleep(Thread* t);      // object.cpp, with the waits on objects
    bool completeObjects(Thread* t);
    bool completeIdle(Thread* t);
    void checkWaits();
    void failSendsTo(Thread* t);
    void failSendsFrom(Thread* t);
    void purgeWindow(u32 hwnd);

    // ---- the trace (trace.cpp)
    template <class R> void traceRecord(Connection* c, bool request, u16 op, const R& record);
    void publishTracers();   // how many listen, on the status page

    // ---- the clock (clock.cpp)
    void setWallClock(int64_t utcMs);
    int64_t nextDeadline() const;
    bool quiescent(std::string* busy = nullptr) const;
    void stepClock();

    // ---- input (input.cpp)
    void stylus(StylusAction action, int x, int y);
    void key(u8 vk, u8 scan, u32 flags);
    void typeText(const Text& text);
    Thread* inputThread();

    // ---- painting (paint.cpp), the screen (display.cpp) and icons (icon.cpp)
    // Adds rect (client coordinates) to w's update region; null: the whole window repaints, with
    // its frame and every descendant (it was shown, moved or sized).
    void invalidate(Window* w, const RectI* clientRect, bool erase);
    // Whether w has a WM_PAINT coming; its thread's GetMessage looks only at the windows marked.
    void setNeedsPaint(Window* w, bool needs);
    // The screen area was uncovered: the windows now visible there repaint it.
    void exposeBehind(const RectI& screen, Window* except);
    // What of w (its client area, or the whole window) shows on the screen, in screen coordinates.
    // What of w shows on the screen: its window or client area less the siblings above it and
    // its ancestors' edges, and less its own children unless withChildren.
    gfx::Region visibleRegion(const Window* w, bool clientArea, bool withChildren = false) const;
    Display& ensureDisplay();
    // Shows the screen, or black while screenOn is false: call after changing screenOn.
    void syncScreenPower();

    // Turns the screen off (black, input only wakes it) or on again, repainting everything.
    void setScreenOn(bool on);

    // ---- registry (regserver.cpp)
    bool loadRegistry(std::string& error);
    void saveRegistry(bool force);

    // ---- request handlers, one for each request of the protocol's list, in the module of
    //      their object
#define GWES_HANDLER(Name, number, who, effect) void on##Name(Connection* c, Name& req);
    PROTO_REQUESTS(GWES_HANDLER)
#undef GWES_HANDLER

    // The thread a device request comes from (null for control clients).
    static Thread* caller(Connection* c) { return c->thread; }
    void block(Connection* c, u16 op) { c->blocked = true; c->pendingOp = op; }
    void completeWait(Thread* t, const Event& e);
};

extern Server* g_server;

template <class R> void Server::traceRecord(Connection* c, bool request, u16 op, const R& record)
{
    if (op == u16(Op::TraceMessage)) return;   // onTraceMessage shows the message itself
    if constexpr (std::is_same_v<R, Event>) {
        if (!request && (record.kind == EventKind::Message || record.kind == EventKind::Incoming) &&
            c->thread) {
            tracers.message(c->thread, record, now);
            return;
        }
    }
    proto::Describer d;
    d.record(record);
    tracers.line(c, request, op, d, now);
}

template <class R> void Server::reply(Connection* c, const R& record)
{
    if (!tracers.empty()) traceRecord(c, false, c->pendingOp, record);
    // Encoded in a buffer the server keeps: answering allocates nothing once it has grown.
    Writer& buffer = connections.replyBuffer();
    buffer.out.clear();
    buffer.put(record);
    replyRaw(c, c->pendingOp, buffer.out);
}

// Message numbers the server itself generates, and the styles it reads (sdk_check.cpp holds each
// to the SDK's number).
constexpr u32 kWmNull = 0x0000, kWmDestroy = 0x0002, kWmMove = 0x0003, kWmSize = 0x0005,
              kWmActivate = 0x0006, kWmSetFocus = 0x0007, kWmKillFocus = 0x0008,
              kWmEnable = 0x000A, kWmPaint = 0x000F, kWmClose = 0x0010, kWmQuit = 0x0012,
              kWmShowWindow = 0x0018, kWmSysColorChange = 0x0015, kWmSettingChange = 0x001A,
              kWmTimeChange = 0x001E, kWmDisplayChange = 0x007E, kSpiSetWorkArea = 47,
              kWmWindowPosChanged = 0x0047, kWmKeyDown = 0x0100, kWmKeyUp = 0x0101,
              kWmChar = 0x0102, kWmCommand = 0x0111, kWmTimer = 0x0113,
              kWmMouseMove = 0x0200, kWmLButtonDown = 0x0201, kWmLButtonUp = 0x0202,
              kWmCaptureChanged = 0x0215, kSettingChangeReset = 0x3002;

constexpr u32 kSwpNoSize = 0x1, kSwpNoMove = 0x2, kSwpNoZOrder = 0x4, kSwpNoRedraw = 0x8,
              kSwpNoActivate = 0x10, kSwpShowWindow = 0x40, kSwpHideWindow = 0x80;

constexpr u32 kWsChild = 0x40000000, kWsVisible = 0x10000000, kWsDisabled = 0x08000000,
              kWsPopup = 0x80000000, kWsBorder = 0x00800000, kWsDlgFrame = 0x00400000;
constexpr u32 kWsExTopmost = 0x00000008, kWsExNoActivate = 0x08000000;

}  // namespace gwes
