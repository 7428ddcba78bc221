// The emulator window on a virtual X server: what it renders is the device's screen scaled up
// (twice for QVGA), a mouse click in it reaches the device as a tap, a key press as a key, a change
// of the screen shows in the window. Skipped where Xvfb or xdotool is not installed.
//
// The device runs in virtual time; the waits here are for the X server and the window, which
// are host processes (bounded, and each ends at the event it waits for).
#include "base/text.h"
#include "gfx/Png.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using harness::TestDevice;
using namespace std::chrono_literals;

constexpr auto kHostWait = 20000ms;
const std::u16string kReport = u"HKEY_CURRENT_USER\\Software\\WindowTest";

std::string FindInPath(const std::string& name)
{
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t at = 0; at <= dirs.size();) {
        size_t end = std::min(dirs.find(':', at), dirs.size());
        std::string candidate = dirs.substr(at, end - at) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    return "";
}

// A host process started by the test, ended by it (by its own pid) when the test is done.
class HostProcess {
public:
    HostProcess() = default;
    HostProcess(const HostProcess&) = delete;
    ~HostProcess() { stop(SIGKILL); }

    // keepFd stays open in the child (for Xvfb's -displayfd).
    bool start(const std::vector<std::string>& argv, const std::string& display, bool readOutput,
               int keepFd = -1)
    {
        int out[2] = {-1, -1};
        if (readOutput && pipe2(out, O_CLOEXEC) != 0) return false;
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(readOutput ? out[1] : null, 1);
            if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        if (readOutput) {
            close(out[1]);
            out_ = out[0];
        }
        return true;
    }

    // The next line of its output, or nullopt when none comes in time.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout)
    {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            size_t nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || out_ < 0) return std::nullopt;
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, int(left.count())) <= 0) continue;
            char chunk[512];
            ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, size_t(n));
        }
    }

    // Reads lines until one equals `want`; false if it does not come.
    bool waitFor(const std::string& want, std::string* seen = nullptr)
    {
        while (auto line = readLine(kHostWait)) {
            if (seen) *seen += *line + "\n";
            if (*line == want) return true;
        }
        return false;
    }

    // Waits for the process to end; its exit status, or -1.
    int wait()
    {
        if (pid_ <= 0) return -1;
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Ends the process with a signal; its exit status, or -1.
    int stop(int signal)
    {
        int status = -1;
        if (pid_ > 0) {
            kill(pid_, signal);
            status = wait();
        }
        if (out_ >= 0) close(out_);
        out_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
};

struct Screen {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB
};

Screen DeviceScreen(TestDevice& device)
{
    proto::Screenshot::Reply r;
    Screen s;
    if (!device.control().call(proto::Screenshot{proto::kScreenshotRaw}, r) || r.error) return s;
    s.width = int(r.width);
    s.height = int(r.height);
    s.pixels.resize(r.data.size() / 4);
    std::memcpy(s.pixels.data(), r.data.data(), s.pixels.size() * 4);
    return s;
}

int Colours(const Screen& s)
{
    std::vector<uint32_t> seen;
    for (uint32_t p : s.pixels)
        if (std::find(seen.begin(), seen.end(), p) == seen.end() && seen.size() < 8)
            seen.push_back(p);
    return int(seen.size());
}

// Whether the dumped frame is the screen at `scale`, every device pixel a scale-square block.
bool FrameShows(const std::string& dump, const Screen& screen, int scale, std::string* why)
{
    std::ifstream in(dump, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto frame = gfx::DecodePng(bytes);
    if (!frame) {
        *why = "no frame dumped";
        return false;
    }
    if (frame->Width() != screen.width * scale || frame->Height() != screen.height * scale) {
        *why = "the frame is " + std::to_string(frame->Width()) + "x" +
               std::to_string(frame->Height());
        return false;
    }
    for (int y = 0; y < frame->Height(); ++y) {
        for (int x = 0; x < frame->Width(); ++x) {
            uint32_t want = screen.pixels[size_t(y / scale) * screen.width + x / scale] & 0xFFFFFF;
            uint32_t got = frame->Get(x, y) & 0xFFFFFF;
            if (got != want) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "window pixel (%d,%d) is %06x, the screen's is %06x",
                              x, y, got, want);
                *why = buf;
                return false;
            }
        }
    }
    return true;
}

// A device profile and the scale the window picks for it by itself.
struct Look {
    const char* profile;
    int scale;
};

void PrintTo(const Look& look, std::ostream* os)
{
    *os << look.profile << " at " << look.scale << "x";
}

class EmulatorWindow : public ::testing::TestWithParam<Look> {
protected:
    void SetUp() override
    {
        std::string xvfb = FindInPath("Xvfb");
        xdotool_ = FindInPath("xdotool");
        if (xvfb.empty() || xdotool_.empty())
            GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup.sh)";
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        ASSERT_TRUE(server_.start({xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                   "1024x768x24", "-nolisten", "tcp", "-noreset"},
                                  "", false, fds[1]));
        close(fds[1]);
        // Xvfb writes its display number to the descriptor once it accepts clients.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (poll(&p, 1, int(kHostWait.count())) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        display_ = ":" + number;
        dump_ = fs::path(device.dir()).parent_path() / "frame.png";
    }

    void openWindow()
    {
        ASSERT_TRUE(
            window_.start({PPC_WINDOW_BINARY, device.dir(), "--dump", dump_.string(), "--events"},
                          display_, true));
        // "window XID" comes once the window is on the X server's screen.
        while (auto line = window_.readLine(kHostWait)) {
            if (line->rfind("window ", 0) != 0) continue;
            xid_ = line->substr(7);
            return;
        }
        FAIL() << "the window did not open";
    }

    // Waits for the window to show what the device's screen shows now.
    void expectWindowShowsScreen()
    {
        Screen screen = DeviceScreen(device);
        ASSERT_GT(Colours(screen), 1) << "the device's screen is blank";
        std::string why;
        while (!FrameShows(dump_.string(), screen, scale, &why)) {
            auto line = window_.readLine(kHostWait);
            ASSERT_TRUE(line) << "the window never showed the screen: " << why;
        }
    }

    void xdotool(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{xdotool_};
        argv.insert(argv.end(), args.begin(), args.end());
        HostProcess p;
        ASSERT_TRUE(p.start(argv, display_, false));
        ASSERT_EQ(p.wait(), 0) << "xdotool failed";
    }

    const int scale = GetParam().scale;
    TestDevice device{GetParam().profile};
    HostProcess server_, window_;
    std::string xdotool_, display_, xid_;
    fs::path dump_;
};

TEST_P(EmulatorWindow, ShowsTheScreenScaledUpAndTurnsTheMouseAndKeysIntoStylusAndKeys)
{
    uint32_t touchpad = device.run(u"\\Tests\\touchpad.exe");
    device.settle();
    ASSERT_NO_FATAL_FAILURE(openWindow());
    ASSERT_NO_FATAL_FAILURE(expectWindowShowsScreen());

    proto::WindowRecord pad = device.window(device.findWindow(u"Touchpad"));
    int x = 100, y = 150;  // device pixels, inside the touchpad
    std::string seen;
    xdotool({"mousemove", "--window", xid_, std::to_string(x * scale + scale / 2),
             std::to_string(y * scale + scale / 2), "click", "1"});
    std::string down = "stylus down " + std::to_string(x) + " " + std::to_string(y);
    std::string up = "stylus up " + std::to_string(x) + " " + std::to_string(y);
    ASSERT_TRUE(window_.waitFor(down, &seen)) << seen;
    ASSERT_TRUE(window_.waitFor(up, &seen)) << seen;
    device.settle();
    std::u16string at = base::Utf8ToUtf16(std::to_string(x - pad.client.left) + "," +
                                          std::to_string(y - pad.client.top));
    EXPECT_EQ(device.regString(kReport, u"Down"), at);
    EXPECT_EQ(device.regString(kReport, u"Up"), at);
    // The tap changed the touchpad's colour; the window follows the screen.
    ASSERT_NO_FATAL_FAILURE(expectWindowShowsScreen());

    // A drag: the stylus moves only while it is down.
    int toX = 180, toY = 250;
    xdotool({"mousemove", "--window", xid_, std::to_string(x * scale), std::to_string(y * scale),
             "mousedown", "1", "mousemove", "--window", xid_, std::to_string(toX * scale),
             std::to_string(toY * scale), "mouseup", "1"});
    std::string moved = "stylus move " + std::to_string(toX) + " " + std::to_string(toY);
    ASSERT_TRUE(window_.waitFor(moved, &seen)) << seen;
    ASSERT_TRUE(
        window_.waitFor("stylus up " + std::to_string(toX) + " " + std::to_string(toY), &seen))
        << seen;
    device.settle();
    EXPECT_EQ(device.regString(kReport, u"Move"),
              base::Utf8ToUtf16(std::to_string(toX - pad.client.left) + "," +
                                std::to_string(toY - pad.client.top)));

    // Keys of the desktop keyboard as the device's virtual keys.
    const struct {
        const char* key;
        unsigned vk;
    } keys[] = {
        {"a", 'A'},    {"7", '7'},       {"Return", 0x0D}, {"BackSpace", 0x08},
        {"Tab", 0x09}, {"Escape", 0x1B}, {"Left", 0x25},   {"Down", 0x28},
        {"F1", 0x70},  {"shift", 0x10},  {"ctrl", 0x11},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        xdotool({"key", k.key});
        ASSERT_TRUE(window_.waitFor("key " + std::to_string(k.vk) + " up", &seen)) << seen;
        device.settle();
        EXPECT_EQ(device.regDword(kReport, u"Key"), k.vk);
    }

    // Closing the window leaves the device running.
    EXPECT_EQ(window_.stop(SIGTERM), 0);
    device.settle();
    EXPECT_TRUE(device.isRunning(touchpad));
}

// The screen turns under the open window: the window takes the turned shape at the same scale
// and shows the turned screen, and a click in it reaches the device in the turned screen's
// coordinates (the touchpad fills the turned screen, so the point it hears tells).
TEST_P(EmulatorWindow, TurnsWithTheScreenAndClicksLandInTheTurnedScreen)
{
    device.run(u"\\Tests\\touchpad.exe");
    device.settle();
    ASSERT_NO_FATAL_FAILURE(openWindow());
    ASSERT_NO_FATAL_FAILURE(expectWindowShowsScreen());
    const Screen first = DeviceScreen(device);
    for (int degrees : {90, 180, 270, 0}) {
        SCOPED_TRACE(std::to_string(degrees) + " degrees");
        ASSERT_TRUE(device.control().rotate(degrees).ok);
        const bool sideways = degrees % 180 != 0;
        const int width = sideways ? first.height : first.width;
        const int height = sideways ? first.width : first.height;
        std::string seen;
        ASSERT_TRUE(window_.waitFor("screen " + std::to_string(width) + "x" +
                                        std::to_string(height) + " " + std::to_string(degrees),
                                    &seen))
            << seen;
        ASSERT_NO_FATAL_FAILURE(expectWindowShowsScreen());   // the turned shape, same scale

        // Near the far corner: in landscape, x lies past the portrait screen's right edge.
        const int x = width * 7 / 8, y = height * 3 / 4;
        xdotool({"mousemove", "--window", xid_, std::to_string(x * scale + scale / 2),
                 std::to_string(y * scale + scale / 2), "click", "1"});
        ASSERT_TRUE(window_.waitFor("stylus down " + std::to_string(x) + " " + std::to_string(y),
                                    &seen))
            << seen;
        ASSERT_TRUE(
            window_.waitFor("stylus up " + std::to_string(x) + " " + std::to_string(y), &seen))
            << seen;
        device.settle();
        proto::WindowRecord pad = device.window(device.findWindow(u"Touchpad"));
        EXPECT_EQ(pad.window.right, width);
        EXPECT_EQ(device.regString(kReport, u"Up"),
                  base::Utf8ToUtf16(std::to_string(x - pad.client.left) + "," +
                                    std::to_string(y - pad.client.top)));
    }
}

// QVGA screens are shown at twice their size, VGA ones as they are; 16-bit screens too.
INSTANTIATE_TEST_SUITE_P(Profiles, EmulatorWindow,
                         ::testing::Values(Look{"wm6", 2}, Look{"wm6-16", 2}, Look{"wm6-vga", 1}),
                         [](const auto& info) {
                             std::string name = info.param.profile;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// On SDL's off-screen driver, chosen by the user, the window opens with no display at all and
// still follows a turn: each frame it dumps is the device's screen, in the turned shape.
TEST(EmulatorWindowOffscreen, FollowsATurnWithoutADisplay)
{
    harness::TestDevice device;
    const fs::path dump = fs::path(device.dir()).parent_path() / "frame.png";
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        if (const char* v = getenv(name)) saved.emplace_back(name, v);
        unsetenv(name);
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    HostProcess window;
    const bool started = window.start(
        {PPC_WINDOW_BINARY, device.dir(), "--dump", dump.string(), "--events"}, "", true);
    unsetenv("SDL_VIDEODRIVER");
    for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
    ASSERT_TRUE(started);
    std::string seen;
    ASSERT_TRUE(window.waitFor("frame 1", &seen)) << "the window did not open: " << seen;

    for (int degrees : {90, 180, 270, 0}) {
        SCOPED_TRACE(std::to_string(degrees) + " degrees");
        ASSERT_TRUE(device.control().rotate(degrees).ok);
        const Screen screen = DeviceScreen(device);
        ASSERT_EQ(screen.width, degrees % 180 ? 320 : 240);
        ASSERT_TRUE(window.waitFor("screen " + std::to_string(screen.width) + "x" +
                                       std::to_string(screen.height) + " " +
                                       std::to_string(degrees),
                                   &seen))
            << seen;
        std::string why;
        while (!FrameShows(dump.string(), screen, 2, &why)) {
            auto line = window.readLine(kHostWait);
            ASSERT_TRUE(line) << "the window never showed the turned screen: " << why;
        }
    }
    EXPECT_EQ(window.stop(SIGTERM), 0);
}

// Without a display the window says so and ends, rather than opening on SDL's invisible
// off-screen driver and waiting there for input that never comes.
TEST(EmulatorWindowWithoutDisplay, SaysSoAndEnds)
{
    harness::TestDevice device;
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        if (const char* v = getenv(name)) saved.emplace_back(name, v);
        unsetenv(name);
    }
    HostProcess window;
    const bool started = window.start({PPC_WINDOW_BINARY, device.dir()}, "", true);
    for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
    ASSERT_TRUE(started);
    window.readLine(kHostWait);   // its output ends when it does, or the wait gives up
    EXPECT_EQ(window.stop(SIGKILL), 1);
    EXPECT_NE(device.findWindow(u"HHTaskBar"), 0u);   // the device runs on
}

}  // namespace
