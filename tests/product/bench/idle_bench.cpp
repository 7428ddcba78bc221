// What dknob costs while nothing changes: the device runs in real time with the task bar shown
// and ten programs listed, and over ten seconds the bench measures the CPU time of the product
// and of the server (every thread, from the kernel's scheduler statistics), the product's
// requests to the server and its heap allocations (counted by count_shim, preloaded into every
// device process), per device-second. The same is measured with the bar hidden and without the
// product, for comparison, and last the floor under all of it: the same timer wakeups made by a
// bare host process doing nothing else. Run by hand:
// dknob_idle_bench [SECONDS].
#include "harness.h"

#include <dirent.h>
#include <signal.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

const std::u16string kDknob = u"\\Program Files\\Deft Knob\\dknob.exe";
const std::u16string kHelpViewer = u"\\Windows\\peghelp.exe";
const uint32_t kToggleTaskBarMsg = 1224;

// CPU time of every thread of a process, in ns.
uint64_t CpuNs(uint32_t pid)
{
    uint64_t total = 0;
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d) return 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream in(dir + "/" + e->d_name + "/schedstat");
        uint64_t ns = 0;
        if (in >> ns) total += ns;
    }
    closedir(d);
    return total;
}

// The server of the device in dir: the process whose current directory or command line names it.
uint32_t ServerPid(const std::string& deviceDir)
{
    DIR* d = opendir("/proc");
    uint32_t found = 0;
    while (dirent* e = readdir(d)) {
        uint32_t pid = uint32_t(strtoul(e->d_name, nullptr, 10));
        if (!pid) continue;
        // A process may end while it is read: its command line then reads as empty.
        std::string cmd;
        try {
            std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
            cmd.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } catch (const std::exception&) {
            cmd.clear();
        }
        if (cmd.find("gwes") != std::string::npos && cmd.find(deviceDir) != std::string::npos)
            found = pid;
    }
    closedir(d);
    return found;
}

struct Counts { uint64_t requests = 0, allocations = 0; };

Counts Count(const std::string& countDir, uint32_t pid)
{
    std::string path = countDir + "/" + std::to_string(pid);
    unlink(path.c_str());
    kill(pid_t(pid), SIGUSR2);
    Counts c;
    for (int i = 0; i < 200; ++i) {
        std::ifstream in(path);
        if (in >> c.requests >> c.allocations) return c;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    throw harness::Failure("no counts from " + std::to_string(pid));
}

uint32_t Tick(harness::TestDevice& device)
{
    proto::GetTime::Reply r;
    if (!device.control().call(proto::GetTime{}, r)) throw harness::Failure("no device clock");
    return r.tick;
}

uint32_t Running(harness::TestDevice& device, const std::u16string& image)
{
    for (const proto::ProcessRecord& p : device.control().processes())
        if (p.image == image && p.state != proto::kProcessExited) return p.pid;
    return 0;
}

// The product's task bar: the third window of class MxWndClass among the system taskbar's
// children (the button first, the battery strip second).
const control::WindowInfo* Bar(const control::WindowList& list)
{
    int seen = 0;
    for (const control::WindowInfo& w : list.windows)
        if (w.record.className == u"MxWndClass" && ++seen == 3) return &w;
    return nullptr;
}

void Measure(harness::TestDevice& device, const std::string& countDir, uint32_t product,
             int seconds, const char* what)
{
    const uint32_t server = ServerPid(device.dir());
    std::this_thread::sleep_for(std::chrono::seconds(2));   // let what just changed settle
    // The bench's own requests (the device clock read at either end) and count signals fall
    // outside the span the CPU times are taken over, so that the server's figure is the idle
    // device's, not the bench's questions.
    Counts before = product ? Count(countDir, product) : Counts{};
    const uint32_t t0 = Tick(device);
    const uint64_t p0 = product ? CpuNs(product) : 0, s0 = CpuNs(server);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const uint64_t p1 = product ? CpuNs(product) : 0, s1 = CpuNs(server);
    const double deviceSeconds = (Tick(device) - t0) / 1000.0;
    Counts after = product ? Count(countDir, product) : Counts{};
    const double perS = 1.0 / deviceSeconds;
    const double productUs = double(p1 - p0) / 1000 * perS, serverUs = double(s1 - s0) / 1000 * perS;
    std::printf("%-34s cpu_us_per_s product %7.1f server %7.1f total %7.1f", what, productUs,
                serverUs, productUs + serverUs);
    if (product)
        std::printf("  requests/s %6.2f allocations/s %7.2f",
                    double(after.requests - before.requests) * perS,
                    double(after.allocations - before.allocations) * perS);
    std::printf("\n");
}

// What the wakeups themselves cost on this machine: a bare host process that wakes when the
// product's timers (500 ms, 1 s and 5 s, set a millisecond or two apart) go off and does
// nothing else, as the product's thread does when none of them finds anything changed. Its
// timers are its own, so the server does not wake for them, and like the client library the
// process takes timers that go off within 10 ms of each other in one wakeup.
void MeasureFloor(int seconds)
{
    const pid_t program = fork();
    if (program == 0) {
        using Clock = std::chrono::steady_clock;
        const std::chrono::milliseconds periods[] = {std::chrono::milliseconds(500),
                                                     std::chrono::milliseconds(1000),
                                                     std::chrono::milliseconds(5000)};
        const Clock::time_point start = Clock::now();
        Clock::time_point due[3];
        for (int i = 0; i < 3; ++i) due[i] = start + periods[i] + std::chrono::milliseconds(i);
        for (;;) {
            const Clock::time_point first = *std::min_element(due, due + 3);
            Clock::time_point wake = first;
            for (const Clock::time_point d : due)
                if (d <= first + std::chrono::milliseconds(10)) wake = std::max(wake, d);
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now());
            poll(nullptr, 0, int(std::max<int64_t>(0, wait.count())));
            for (Clock::time_point& d : due)
                if (Clock::now() >= d) d += periods[&d - due];
        }
    }
    const uint64_t p0 = CpuNs(uint32_t(program));
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const uint64_t p1 = CpuNs(uint32_t(program));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
    std::printf("%-34s cpu_us_per_s program %7.1f\n", "floor: the product's timers alone",
                double(p1 - p0) / 1000 / elapsed);
}

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    char countTemplate[] = "/tmp/dknob-idle-XXXXXX";
    const std::string countDir = mkdtemp(countTemplate);
    setenv("COUNT_DIR", countDir.c_str(), 1);
    setenv("LD_PRELOAD", COUNT_SHIM, 1);
    try {
        harness::TestDevice device("wm6", /*virtualTime=*/false);
        unsetenv("LD_PRELOAD");
        // Ten programs, each with a window the task bar lists.
        for (int i = 0; i < 10; ++i)
            device.run(u"\\Tests\\dkwindows.exe", u":: Program " + std::u16string(1, u'0' + i));
        device.settle();
        Measure(device, countDir, 0, seconds, "ten programs, no product");

        std::vector<std::string> log;
        control::Result r = device.control().install(DKNOB_PACKAGE, &log);
        if (!r.ok) throw harness::Failure("installing dknob: " + r.error);
        device.settle();
        // The help viewer that installing opens goes, so that it is not one more program.
        if (uint32_t help = Running(device, kHelpViewer)) {
            for (const control::WindowInfo& w : device.windows().windows)
                if (w.record.pid == help && w.record.parent == 0) device.post(w.record.hwnd, 0x0010);
            device.waitExit(help);
        }
        const uint32_t product = Running(device, kDknob);
        if (!product) throw harness::Failure("dknob is not running");
        auto barShown = [&] {
            const control::WindowInfo* bar = Bar(device.windows());
            return bar && bar->record.visible;
        };
        auto toggle = [&] {
            const control::WindowInfo* bar = Bar(device.windows());
            if (!bar) throw harness::Failure("no task bar window");
            device.post(bar->record.hwnd, kToggleTaskBarMsg);
            device.settle();
        };
        if (!barShown()) toggle();
        Measure(device, countDir, product, seconds, "ten programs, bar shown");
        toggle();
        if (barShown()) throw harness::Failure("the bar did not hide");
        Measure(device, countDir, product, seconds, "ten programs, bar hidden");
        MeasureFloor(seconds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dknob_idle_bench: %s\n", e.what());
        return 1;
    }
    std::string cleanup = "rm -rf " + countDir;
    (void)!system(cleanup.c_str());
    return 0;
}
