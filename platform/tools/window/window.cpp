// ppc-window: the emulator window. It shows a running device's screen scaled up for a desktop
// monitor, with the mouse as the stylus and the keyboard as the device's keys.
//
//   ppc-window DIR [--scale N] [--title TEXT] [--shutdown-on-close] [--dump FILE.png] [--events]
//
// The window is a control client of the device: it maps the framebuffer file and the status
// page read-only and redraws when the pixels change (checked 30 times a second); stylus and key
// events go to the server as the control requests `ppc tap` and `ppc key` use. When the screen
// turns (or otherwise changes its shape) the window takes the new shape at the same scale and
// shows the screen as the device's user now sees it, and stylus points are the turned screen's.
// Closing the window leaves the device running unless --shutdown-on-close is given.
//
// For tests: --dump writes every new frame, as the window rendered it, to FILE.png (replaced
// atomically), and --events prints one line per thing the window did: "window XID" once it is
// on the screen, "screen WxH DEGREES" when it takes a new shape, "frame N" after each new frame,
// "stylus down|move|up X Y" (screen coordinates) and "key VK down|up".
#include "control.h"
#include "gfx/Png.h"
#include "geometry.h"
#include "gfx/Surface.h"
#include "keys.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr Uint32 kFrameMs = 33;
constexpr Uint32 kAliveCheckMs = 1000;

struct Options {
    std::string dir;
    int scale = 0;  // 0: chosen from the screen size
    std::string title;
    bool shutdownOnClose = false;
    std::string dump;
    bool events = false;
};

const char kUsage[] =
    "usage: ppc-window DIR [--scale N] [--title TEXT] [--shutdown-on-close] [--dump FILE.png] "
    "[--events]\n";

int Fail(const std::string& message)
{
    std::fprintf(stderr, "ppc-window: %s\n", message.c_str());
    return 1;
}

bool ParseOptions(int argc, char** argv, Options* o, std::string* why)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--scale") {
            long long n;
            if (!value(&v) || !control::ParseNumber(v, &n) || n < 1 || n > 8) {
                *why = "--scale takes a whole number from 1 to 8";
                return false;
            }
            o->scale = int(n);
        } else if (a == "--title") {
            if (!value(&o->title)) {
                *why = "--title TEXT";
                return false;
            }
        } else if (a == "--dump") {
            if (!value(&o->dump)) {
                *why = "--dump FILE.png";
                return false;
            }
        } else if (a == "--shutdown-on-close") {
            o->shutdownOnClose = true;
        } else if (a == "--events") {
            o->events = true;
        } else if (!a.empty() && a[0] == '-') {
            *why = "unknown option " + a;
            return false;
        } else if (o->dir.empty()) {
            o->dir = a;
        } else {
            *why = "one device at a time";
            return false;
        }
    }
    if (o->dir.empty()) {
        *why = "which device? (ppc-window DIR)";
        return false;
    }
    return true;
}

// A file of the server's (the framebuffer, the status page), mapped read-only.
class Mapping {
public:
    ~Mapping()
    {
        if (data_) munmap(const_cast<uint8_t*>(data_), size_);
    }
    bool open(const char* what, const std::string& path, size_t size, std::string* why)
    {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            *why = std::string("cannot open the ") + what + " " + path + ": " + strerror(errno);
            return false;
        }
        struct stat st;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) < size) {
            ::close(fd);
            *why = std::string("the ") + what + " " + path + " is shorter than it should be";
            return false;
        }
        void* p = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
        ::close(fd);
        if (p == MAP_FAILED) {
            *why = std::string("cannot map the ") + what + " " + path + ": " + strerror(errno);
            return false;
        }
        data_ = static_cast<const uint8_t*>(p);
        size_ = size;
        return true;
    }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// The screen record of the status page, copied between two reads of the same even sequence
// number (the server's seqlock). False while a write seems never to end.
bool ReadScreen(const proto::StatusPage& page, proto::ViewScreen* out)
{
    const proto::ViewScreen& slot = page.screen;
    for (int tries = 0; tries < (1 << 16); ++tries) {
        uint32_t before = __atomic_load_n(&slot.seq, __ATOMIC_ACQUIRE);
        if (before & 1) continue;
        std::memcpy(static_cast<void*>(out), static_cast<const void*>(&slot), sizeof *out);
        __atomic_thread_fence(__ATOMIC_ACQUIRE);
        if (__atomic_load_n(&slot.seq, __ATOMIC_RELAXED) == before) return true;
    }
    return false;
}

class EmulatorWindow {
public:
    EmulatorWindow(control::Device& device, const Options& options)
        : device_(device), options_(options), info_(device.info())
    {}
    ~EmulatorWindow()
    {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
    }

    bool open(std::string* why);
    int run();

private:
    void event(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool makeTexture(std::string* why);
    void followScreen();
    bool refresh(bool force);
    void dumpFrame();
    void handle(const SDL_Event& e);
    window::Point screenPoint(int windowX, int windowY) const;
    void stylus(proto::StylusAction action, window::Point at);
    bool alive();

    control::Device& device_;
    Options options_;
    control::DeviceInfo info_;   // width and height: the screen's shape as the window shows it
    int scale_ = 2;
    size_t frameBytes_ = 0;
    Mapping framebuffer_, statusPage_;
    uint32_t screenSeq_ = 0;
    uint32_t degrees_ = 0;
    bool redrawn_ = false;   // drawn anew since the last frame: the next frame counts as new
    std::vector<uint8_t> shown_;
    std::vector<uint32_t> widened_;  // a 16-bit screen as 0x00RRGGBB
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool penDown_ = false;
    int lastX_ = -1, lastY_ = -1;
    unsigned frames_ = 0;
    bool quit_ = false;
    bool announced_ = false;
};

void EmulatorWindow::event(const char* format, ...)
{
    if (!options_.events) return;
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::putchar('\n');
    std::fflush(stdout);
}

bool EmulatorWindow::open(std::string* why)
{
    if (info_.width == 0 || info_.height == 0 || info_.width > 4096 || info_.height > 4096 ||
        (info_.bitsPerPixel != 32 && info_.bitsPerPixel != 16)) {
        *why = "the device describes a screen this window cannot show";
        return false;
    }
    if (info_.framebuffer.empty()) {
        *why = "the device has no framebuffer to show";
        return false;
    }
    frameBytes_ = size_t(info_.width) * info_.height * (info_.bitsPerPixel / 8);
    if (!framebuffer_.open("framebuffer", info_.framebuffer, frameBytes_, why)) return false;
    // Without the status page the window still shows the screen, but cannot follow a turn.
    std::string noPage;
    if (info_.statusPage.empty() ||
        !statusPage_.open("status page", info_.statusPage, sizeof(proto::StatusPage), &noPage))
        std::fprintf(stderr, "ppc-window: %s; the window keeps the screen's first shape\n",
                     noPage.empty() ? "the device has no status page" : noPage.c_str());

    // QVGA screens double; VGA ones are already large enough on a desktop monitor.
    const window::Size screen{int(info_.width), int(info_.height)};
    scale_ = options_.scale ? options_.scale : window::DefaultScale(screen);
    const window::Size size = window::WindowSize(screen, scale_);
    std::string title = options_.title.empty() ? "Pocket PC - " + options_.dir : options_.title;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");  // crisp pixels
    // A click that gives the window the focus is a tap too. Without this, SDL drops a press
    // that comes within a few milliseconds of the window gaining the focus, which is when a
    // user's first click on a window just opened, or a test's, may come.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               size.width, size.height, SDL_WINDOW_SHOWN);
    if (!window_) {
        *why = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    // A frame read back for --dump must be what was drawn: the software renderer guarantees it.
    renderer_ = SDL_CreateRenderer(window_, -1, options_.dump.empty() ? 0 : SDL_RENDERER_SOFTWARE);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        *why = std::string("cannot draw in the window: ") + SDL_GetError();
        return false;
    }
    if (info_.bitsPerPixel == 16) widened_.resize(size_t(info_.width) * info_.height);
    if (!makeTexture(why)) return false;
    if (statusPage_.data()) {
        proto::ViewScreen now;
        if (ReadScreen(*reinterpret_cast<const proto::StatusPage*>(statusPage_.data()), &now)) {
            screenSeq_ = now.seq;
            degrees_ = now.orientation * 90;
        }
    }
    return true;
}

// The texture the screen's pixels go into, of the screen's shape as it is now.
bool EmulatorWindow::makeTexture(std::string* why)
{
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 int(info_.width), int(info_.height));
    if (!texture_) {
        *why = std::string("cannot make the screen texture: ") + SDL_GetError();
        return false;
    }
    return true;
}

// Takes the screen's new shape when it has turned: the same pixels (the framebuffer keeps its
// size), rows of the new width. The window keeps its scale and resizes to the new shape.
void EmulatorWindow::followScreen()
{
    if (!statusPage_.data()) return;
    const auto* page = reinterpret_cast<const proto::StatusPage*>(statusPage_.data());
    if (__atomic_load_n(&page->screen.seq, __ATOMIC_ACQUIRE) == screenSeq_) return;
    proto::ViewScreen now;
    if (!ReadScreen(*page, &now)) return;
    screenSeq_ = now.seq;
    if (now.width <= 0 || now.height <= 0 || now.orientation > 3 ||
        size_t(now.width) * size_t(now.height) != size_t(info_.width) * info_.height)
        return;   // not a shape of these pixels: keep showing the last good one
    const uint32_t degrees = now.orientation * 90;
    if (uint32_t(now.width) == info_.width && uint32_t(now.height) == info_.height &&
        degrees == degrees_)
        return;
    info_.width = uint32_t(now.width);
    info_.height = uint32_t(now.height);
    degrees_ = degrees;
    std::string why;
    if (!makeTexture(&why)) {
        std::fprintf(stderr, "ppc-window: %s\n", why.c_str());
        quit_ = true;
        return;
    }
    const window::Size size = window::WindowSize({now.width, now.height}, scale_);
    SDL_SetWindowSize(window_, size.width, size.height);
    event("screen %dx%d %u", now.width, now.height, degrees);
    redrawn_ = true;
    refresh(true);
}

// Shows the framebuffer when it changed since it was last shown (or always, with force).
bool EmulatorWindow::refresh(bool force)
{
    const uint8_t* fb = framebuffer_.data();
    bool changed = shown_.size() != frameBytes_ || std::memcmp(shown_.data(), fb, frameBytes_) != 0;
    if (!changed && !force) return false;
    // A frame drawn anew (a new shape, a resized window) is a new frame even with the same pixels.
    if (redrawn_) changed = true;
    redrawn_ = false;
    shown_.assign(fb, fb + frameBytes_);
    if (info_.bitsPerPixel == 16) {
        // RGB565 widened the device's way (the high bits repeated below), not SDL's.
        const uint16_t* in = reinterpret_cast<const uint16_t*>(shown_.data());
        for (size_t i = 0; i < widened_.size(); ++i) widened_[i] = gfx::From565(in[i]);
        SDL_UpdateTexture(texture_, nullptr, widened_.data(), int(info_.width * 4));
    } else {
        SDL_UpdateTexture(texture_, nullptr, shown_.data(), int(info_.width * 4));
    }
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    if (changed) {
        ++frames_;
        if (!options_.dump.empty()) dumpFrame();
    }
    SDL_RenderPresent(renderer_);
    if (changed) event("frame %u", frames_);
    return changed;
}

void EmulatorWindow::dumpFrame()
{
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    auto bitmap = gfx::Bitmap::Create(w, h);
    if (!bitmap) return;
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, bitmap->Data(), w * 4) !=
        0) {
        std::fprintf(stderr, "ppc-window: cannot read the frame back: %s\n", SDL_GetError());
        return;
    }
    std::string temporary = options_.dump + ".tmp";
    if (gfx::SavePng(temporary, bitmap->View(), false, gfx::PngCompression::Fast))
        std::rename(temporary.c_str(), options_.dump.c_str());
}

// The point of the screen under a point of the window, in the screen's coordinates as it is
// turned now.
window::Point EmulatorWindow::screenPoint(int windowX, int windowY) const
{
    window::Size size;
    SDL_GetWindowSize(window_, &size.width, &size.height);
    return window::ScreenPoint({windowX, windowY}, size, {int(info_.width), int(info_.height)});
}

void EmulatorWindow::stylus(proto::StylusAction action, window::Point at)
{
    const int x = at.x, y = at.y;
    if (action == proto::StylusAction::Move && x == lastX_ && y == lastY_) return;
    lastX_ = x;
    lastY_ = y;
    proto::Status r;
    if (!device_.call(proto::Stylus{action, x, y}, r)) {
        quit_ = true;
        return;
    }
    static const char* names[] = {"down", "move", "up"};
    event("stylus %s %d %d", names[int(action)], x, y);
}

void EmulatorWindow::handle(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT || penDown_) break;
        penDown_ = true;
        SDL_CaptureMouse(SDL_TRUE);  // a drag that leaves the window still ends with Up
        stylus(proto::StylusAction::Down, screenPoint(e.button.x, e.button.y));
        break;
    case SDL_MOUSEMOTION:
        if (penDown_) stylus(proto::StylusAction::Move, screenPoint(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT || !penDown_) break;
        penDown_ = false;
        SDL_CaptureMouse(SDL_FALSE);
        stylus(proto::StylusAction::Up, screenPoint(e.button.x, e.button.y));
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        auto vk = window::VirtualKey(e.key.keysym.sym);
        if (!vk) break;
        bool down = e.type == SDL_KEYDOWN;
        proto::Empty r;
        if (!device_.call(proto::KeyEvent{*vk, 0, down ? 0u : 2u}, r)) {
            quit_ = true;
            break;
        }
        event("key %u %s", unsigned(*vk), down ? "down" : "up");
        break;
    }
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
            // Announced once it is on the screen, when clicks in it can reach it.
            if (!announced_) {
                announced_ = true;
                if (unsigned long xid = window::X11WindowId(window_)) event("window 0x%lx", xid);
            }
            refresh(true);
        }
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            redrawn_ = true;   // the picture fills the window's new size
            refresh(true);
        }
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && penDown_) {
            penDown_ = false;  // the button may come up where the window never hears of it
            stylus(proto::StylusAction::Up, {lastX_, lastY_});
        }
        break;
    }
}

bool EmulatorWindow::alive()
{
    proto::InputState::Reply r;
    return device_.call(proto::InputState{}, r);
}

int EmulatorWindow::run()
{
    refresh(true);
    Uint32 nextFrame = SDL_GetTicks() + kFrameMs, nextCheck = SDL_GetTicks() + kAliveCheckMs;
    while (!quit_) {
        Uint32 now = SDL_GetTicks();
        SDL_Event e;
        int wait = SDL_TICKS_PASSED(now, nextFrame) ? 0 : int(nextFrame - now);
        if (SDL_WaitEventTimeout(&e, wait)) {
            handle(e);
            while (!quit_ && SDL_PollEvent(&e)) handle(e);
        }
        now = SDL_GetTicks();
        if (SDL_TICKS_PASSED(now, nextFrame)) {
            followScreen();
            refresh(false);
            nextFrame = now + kFrameMs;
        }
        if (SDL_TICKS_PASSED(now, nextCheck)) {
            if (!alive()) {
                std::fprintf(stderr, "ppc-window: the device has stopped\n");
                return 0;
            }
            nextCheck = now + kAliveCheckMs;
        }
    }
    if (!device_.connected()) {
        std::fprintf(stderr, "ppc-window: lost the connection to the device\n");
        return 0;
    }
    if (options_.shutdownOnClose) {
        if (control::Result r = device_.shutdown(); !r.ok) return Fail(r.error);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string why;
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!ParseOptions(argc, argv, &options, &why)) {
        std::fprintf(stderr, "ppc-window: %s\n%s", why.c_str(), kUsage);
        return 2;
    }
    control::Device device;
    if (control::Result r = device.connect(options.dir); !r.ok) return Fail(r.error);
    // Without a display SDL would fall back to its invisible off-screen driver and the window
    // would wait for input that never comes; only a driver the user chose may be one of those.
    const bool driverChosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
    auto noDisplay = [&](const std::string& why) {
        return Fail("no display to open the window on (" + why +
                    "); the device keeps running, see `ppc -d " + options.dir + " screenshot`");
    };
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return noDisplay(SDL_GetError());
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driverChosen && driver &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_Quit();
        return noDisplay(std::string("only SDL's ") + driver + " driver is available");
    }
    int code;
    {
        EmulatorWindow window(device, options);
        code = window.open(&why) ? window.run() : Fail(why);
    }
    SDL_Quit();
    return code;
}
