// Cross-process calls on a real-time device, in microseconds per call (the median of five rounds),
// with the device's processes on one core, on two cores and wherever the scheduler puts them,
// each beside the same calls under Wine 8 in the same placement, so that every ratio compares the
// same work on the same machine at the same moment:
//
//   SendMessageW round trip          a message to another process's window and its answer
//   GetWindowTextW, shared record    another process's window, read from the record the server
//                                    shares with every program
//   GetWindowTextW, server request   a window whose title is longer than that record holds: one
//                                    request (Wine answers every such read with a request)
//   PostMessageW, posting alone      20000 posts, timed as the anchor times them
//   PostMessageW until handled       the posts and the target's handling of all of them
//   socket round trip (floor)        no device: a 40-byte packet to another host process over a
//                                    Unix stream socket and back, the least a request can cost
//   socket relay (send floor)        the same through a middle process and on to a third and
//                                    back, the way a sent message travels through the server:
//                                    the least a cross-process SendMessageW can cost
//
// Usage: platform_bench [--anchor DIR | --no-anchor] [--cpus A,B]
//   --anchor DIR  the Wine anchor (run.sh); by default shared/anchors/wine-sendmessage in a folder
//                 that holds the source tree
//   --cpus A,B    the two cores of the pinned placements (default: the first two allowed)
// Ctrl+C, a failure or an exception end it with the device stopped and its folder removed.
#include "harness.h"

#include "base/text.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sched.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

volatile std::sig_atomic_t g_stop = 0;

// The title of the probe's second window (as in probe.cpp): longer than a shared record holds.
const char16_t kLongTitle[] = u"A title longer than the one hundred and twenty-eight characters "
                              u"that the shared window record holds, so that reading it asks the server";

void OnSignal(int) { g_stop = 1; }

struct Figures {
    double send = -1, text = -1, textAsked = -1, post = -1, postHandled = -1;
    double trip = -1, relay = -1;
};

// One device booted for this placement; its processes inherit the placement from this one.
Figures MeasureDevice()
{
    harness::TestDevice device("wm6", /*virtualTime=*/false);
    device.run(u"\\Tests\\probe.exe", u"window Pong");
    device.run(u"\\Tests\\probe.exe", std::u16string(u"window ") + kLongTitle);
    // Not run(): the benchmark is busy from its first call, so the device settles only at its end.
    const uint32_t bench = device.start(u"\\Tests\\probe.exe", u"bench Pong");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (device.isRunning(bench)) {
        if (g_stop) throw harness::Failure("interrupted");
        if (std::chrono::steady_clock::now() > deadline)
            throw harness::Failure("the benchmark program did not finish within 10 minutes");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (device.exitCode(bench).value_or(1) != 0)
        throw harness::Failure("the benchmark program failed (no window Pong?)");
    const std::u16string report = u"HKEY_CURRENT_USER\\Software\\Probe";
    auto us = [&](const char16_t* name) {
        auto ns = device.regDword(report, name);
        if (!ns) throw harness::Failure("the benchmark program reported no " + base::Utf16ToUtf8(name));
        return *ns / 1000.0;
    };
    return Figures{us(u"SendNs"), us(u"TextNs"), us(u"TextAskedNs"), us(u"PostNs"),
                   us(u"PostHandledNs")};
}

double Median(std::vector<double> v)
{
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

constexpr size_t kPacket = 40;

// Passes packets on until the socket it reads closes: back on the same socket, or (when next
// is open) to next first and its answer back.
[[noreturn]] void Echo(int from, int next)
{
    char packet[kPacket];
    while (recv(from, packet, kPacket, MSG_WAITALL) == ssize_t(kPacket)) {
        if (next >= 0 && (send(next, packet, kPacket, 0) != ssize_t(kPacket) ||
                          recv(next, packet, kPacket, MSG_WAITALL) != ssize_t(kPacket)))
            break;
        if (send(from, packet, kPacket, 0) != ssize_t(kPacket)) break;
    }
    _exit(0);
}

// µs per round trip of bare Unix-socket packets between host processes of this placement
// (the median of five rounds of 20000): to a second process and back, or (relay) through a
// second to a third and back.
double SocketRoundTrip(bool relay)
{
    int near[2], far[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, near) != 0 ||
        (relay && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, far) != 0))
        throw harness::Failure(std::string("socketpair: ") + std::strerror(errno));
    std::vector<pid_t> children;
    if (relay) {
        pid_t end = fork();
        if (end == 0) {
            close(near[0]); close(near[1]); close(far[0]);
            Echo(far[1], -1);
        }
        children.push_back(end);
    }
    pid_t middle = fork();
    if (middle == 0) {
        close(near[0]);
        if (relay) close(far[1]);
        Echo(near[1], relay ? far[0] : -1);
    }
    children.push_back(middle);
    close(near[1]);
    if (relay) { close(far[0]); close(far[1]); }
    std::vector<double> rounds;
    char packet[kPacket] = {};
    const int n = 20000;
    bool ok = true;
    for (int round = 0; round < 5 && ok && !g_stop; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < n && ok; ++i)
            ok = send(near[0], packet, kPacket, 0) == ssize_t(kPacket) &&
                 recv(near[0], packet, kPacket, MSG_WAITALL) == ssize_t(kPacket);
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        rounds.push_back(took.count() / n);
    }
    close(near[0]);
    for (pid_t child : children) waitpid(child, nullptr, 0);
    if (!ok) throw harness::Failure("the socket round trip failed");
    return Median(rounds);
}

// The anchor's run.sh prints one line per round: "sendmessage_rtt_us X getwindowtext_... Y ...".
Figures MeasureAnchor(const std::string& dir, std::string* why)
{
    // Wine keeps files of its own under $TMPDIR: a folder of this run's, removed after it.
    const char* tmp = getenv("TMPDIR");
    std::string scratch = std::string(tmp && *tmp ? tmp : "/tmp") + "/ppc-anchor-XXXXXX";
    if (!mkdtemp(scratch.data())) {
        *why = std::string("cannot make a folder for the anchor: ") + std::strerror(errno);
        return {};
    }
    struct Scratch {
        std::string dir;
        ~Scratch()
        {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } removed{scratch};
    std::string command = "TMPDIR='" + scratch + "' '" + dir + "/run.sh' 5 2>&1";
    FILE* out = popen(command.c_str(), "r");
    if (!out) {
        *why = std::string("cannot run the anchor: ") + std::strerror(errno);
        return {};
    }
    std::vector<double> send, text, post;
    char line[512];
    std::string last;
    while (fgets(line, sizeof line, out)) {
        double s, t, p;
        if (std::sscanf(line, "sendmessage_rtt_us %lf getwindowtext_other_process_us %lf postmessage_us %lf",
                        &s, &t, &p) == 3) {
            send.push_back(s);
            text.push_back(t);
            post.push_back(p);
        } else {
            last = line;
        }
    }
    int status = pclose(out);
    if (send.empty()) {
        while (!last.empty() && (last.back() == '\n' || last.back() == '\r')) last.pop_back();
        *why = "the anchor printed no figures (exit status " + std::to_string(status) + "): " + last;
        return {};
    }
    Figures f;
    f.send = Median(send);
    f.text = f.textAsked = Median(text);
    f.post = Median(post);
    return f;
}

struct Placement {
    std::string name;
    cpu_set_t cpus;
};

std::string CpuList(const cpu_set_t& set)
{
    std::string list;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) list += (list.empty() ? "" : ",") + std::to_string(cpu);
    return list;
}

void Print(const std::string& placement, const Figures& d, const Figures* wine)
{
    const struct { const char* call; double device, anchor; } rows[] = {
        {"SendMessageW round trip", d.send, wine ? wine->send : -1},
        {"GetWindowTextW, shared record", d.text, wine ? wine->text : -1},
        {"GetWindowTextW, server request", d.textAsked, wine ? wine->textAsked : -1},
        {"PostMessageW, posting alone", d.post, wine ? wine->post : -1},
        {"PostMessageW until handled", d.postHandled, -1},
        {"socket round trip (floor)", d.trip, -1},
        {"socket relay (send floor)", d.relay, -1},
    };
    bool first = true;
    for (const auto& r : rows) {
        std::printf("%-22s %-33s %9.2f", first ? placement.c_str() : "", r.call, r.device);
        if (r.anchor > 0) std::printf(" %9.2f %11.3f\n", r.anchor, r.device / r.anchor);
        else std::printf(" %9s %11s\n", "-", "-");
        first = false;
    }
    if (d.relay > 0)
        std::printf("%-22s %-33s %9.3f\n", "", "SendMessageW / send floor", d.send / d.relay);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string anchor;
    for (std::string up = PPC_SOURCE_DIR; anchor.empty() && up.size() > 1;
         up = up.substr(0, std::max<size_t>(1, up.find_last_of('/')))) {
        struct stat st;
        std::string dir = up + "/shared/anchors/wine-sendmessage";
        if (stat((dir + "/run.sh").c_str(), &st) == 0) anchor = dir;
    }
    bool useAnchor = true;
    int pinned[2] = {-1, -1};
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--anchor" && i + 1 < argc) anchor = argv[++i];
        else if (a == "--no-anchor") useAnchor = false;
        else if (a == "--cpus" && i + 1 < argc && std::sscanf(argv[++i], "%d,%d", &pinned[0], &pinned[1]) == 2) {
        } else {
            std::fprintf(stderr, "usage: platform_bench [--anchor DIR | --no-anchor] [--cpus A,B]\n");
            return 2;
        }
    }
    struct stat st;
    if (useAnchor && (anchor.empty() || stat((anchor + "/run.sh").c_str(), &st) != 0)) {
        std::fprintf(stderr, "platform_bench: no Wine anchor%s%s; the device's figures only\n",
                     anchor.empty() ? "" : " at ", anchor.c_str());
        useAnchor = false;
    }

    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    cpu_set_t free;
    CPU_ZERO(&free);
    if (sched_getaffinity(0, sizeof free, &free) != 0) {
        std::perror("platform_bench: sched_getaffinity");
        return 1;
    }
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &free)) allowed.push_back(cpu);
    if (pinned[0] < 0) {
        pinned[0] = allowed[0];
        pinned[1] = allowed.size() > 1 ? allowed[1] : allowed[0];
    }
    std::vector<Placement> placements(3);
    placements[0].name = "one core";
    CPU_ZERO(&placements[0].cpus);
    CPU_SET(pinned[0], &placements[0].cpus);
    placements[1].name = "two cores";
    CPU_ZERO(&placements[1].cpus);
    CPU_SET(pinned[0], &placements[1].cpus);
    CPU_SET(pinned[1], &placements[1].cpus);
    placements[2].name = "free";
    placements[2].cpus = free;

    std::printf("µs per call, median of 5 rounds; Wine 8 in the same placement right after each device\n");
    std::printf("%-22s %-33s %9s %9s %11s\n", "placement (cpus)", "call", "device", "wine", "device/wine");
    int status = 0;
    try {
        for (const Placement& p : placements) {
            if (sched_setaffinity(0, sizeof p.cpus, &p.cpus) != 0)
                throw harness::Failure(std::string("sched_setaffinity: ") + std::strerror(errno));
            Figures device = MeasureDevice();
            device.trip = SocketRoundTrip(false);
            device.relay = SocketRoundTrip(true);
            Figures wine;
            std::string why;
            if (useAnchor && !g_stop) wine = MeasureAnchor(anchor, &why);
            if (g_stop) throw harness::Failure("interrupted");
            Print(p.name + " (" + (p.name == "free" ? std::to_string(allowed.size()) + " cpus" : CpuList(p.cpus)) + ")",
                  device, useAnchor && why.empty() ? &wine : nullptr);
            if (!why.empty()) std::fprintf(stderr, "platform_bench: %s\n", why.c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "platform_bench: %s\n", e.what());
        status = 1;
    }
    sched_setaffinity(0, sizeof free, &free);
    return status;
}
