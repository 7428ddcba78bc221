// What dknob costs while nothing changes: the device runs in real time with the task bar shown
// and ten programs listed, and over ten seconds the bench measures the CPU time of the product
// and of the server (every thread, from the kernel's scheduler statistics), the product's
// requests to the server and its heap allocations (counted by count_shim, preloaded into every
// device process), per device-second. The same is measured with the bar hidden and without the
// product, for comparison, and last the floor under all of it: the same timer wakeups and
// round trips made by two bare host processes doing nothing else. Run by hand:
// dknob_idle_bench [SECONDS].
#include "harness.h"

#include <dirent.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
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
    Counts before = product ? Count(countDir, product) : Counts{};
    const uint64_t p0 = product ? CpuNs(product) : 0, s0 = CpuNs(server);
    const uint32_t t0 = Tick(device);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double deviceSeconds = (Tick(device) - t0) / 1000.0;
    const uint64_t p1 = product ? CpuNs(product) : 0, s1 = CpuNs(server);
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

// What the wakeups themselves cost on this machine: one host process stands for the server and
// one for the programs. At each timer's expiry the first sends a 40-byte packet (a WM_TIMER
// reply), the second wakes, answers (its next GetMessage), and the first wakes again to read it:
// the pattern of a timer of a program that waits in GetMessage, with no other work. The timers
// are the shell's 500 ms poll and, with the product, its 500 ms, 1 s and 5 s ones.
void MeasureFloor(int seconds, bool withProduct, const char* what)
{
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        throw harness::Failure("socketpair failed");
    const pid_t program = fork();
    if (program == 0) {
        close(pair[0]);
        char packet[40];
        while (recv(pair[1], packet, sizeof packet, MSG_WAITALL) == ssize_t(sizeof packet))
            if (send(pair[1], packet, sizeof packet, 0) != ssize_t(sizeof packet)) break;
        _exit(0);
    }
    close(pair[1]);
    const int epoll = epoll_create1(EPOLL_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN;
    epoll_ctl(epoll, EPOLL_CTL_ADD, pair[0], &ev);
    using Clock = std::chrono::steady_clock;
    std::vector<std::chrono::milliseconds> periods = {std::chrono::milliseconds(500)};
    if (withProduct)
        for (int ms : {500, 1000, 5000}) periods.push_back(std::chrono::milliseconds(ms));
    const Clock::time_point start = Clock::now();
    std::vector<Clock::time_point> due;
    for (size_t i = 0; i < periods.size(); ++i)
        due.push_back(start + periods[i] + std::chrono::milliseconds(37 * int(i)));
    const uint64_t s0 = CpuNs(uint32_t(getpid())), p0 = CpuNs(uint32_t(program));
    const Clock::time_point end = start + std::chrono::seconds(seconds);
    char packet[40] = {};
    while (Clock::now() < end) {
        const size_t next = size_t(std::min_element(due.begin(), due.end()) - due.begin());
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due[next] - Clock::now());
        epoll_event got;
        if (epoll_wait(epoll, &got, 1, int(std::max<int64_t>(0, wait.count()))) > 0) {
            if (recv(pair[0], packet, sizeof packet, MSG_WAITALL) != ssize_t(sizeof packet)) break;
            continue;
        }
        if (Clock::now() < due[next]) continue;
        due[next] += periods[next];
        if (send(pair[0], packet, sizeof packet, 0) != ssize_t(sizeof packet)) break;
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const uint64_t s1 = CpuNs(uint32_t(getpid())), p1 = CpuNs(uint32_t(program));
    close(pair[0]);
    close(epoll);
    waitpid(program, nullptr, 0);
    const double programUs = double(p1 - p0) / 1000 / elapsed, serverUs = double(s1 - s0) / 1000 / elapsed;
    std::printf("%-34s cpu_us_per_s program %7.1f server %7.1f total %7.1f\n", what, programUs,
                serverUs, programUs + serverUs);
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
        MeasureFloor(seconds, false, "floor: the shell's timer alone");
        MeasureFloor(seconds, true, "floor: the shell's and the product's");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dknob_idle_bench: %s\n", e.what());
        return 1;
    }
    std::string cleanup = "rm -rf " + countDir;
    (void)!system(cleanup.c_str());
    return 0;
}
