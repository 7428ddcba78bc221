// A hostile device program: it speaks the device protocol directly (not through the client
// library) and sends thousands of well-formed requests with random, extreme and inconsistent
// field values, as a device thread would. The server must answer or drop the connection, never
// crash. Exits 0 after its rounds, 1 if the server went away.
#include "channel.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::mt19937_64 g_rng;

// Fills every field of a record with values that stress the handlers.
struct Randomizer {
    template <class... T> void operator()(T&... values) { (fill(values), ...); }

    template <class T> requires std::is_integral_v<T> void fill(T& v)
    {
        static const uint64_t edges[] = {0, 1, 2, 3, 0x7F, 0x80, 0xFF, 0xFFFF, 0x10010, 0x10012,
                                         0x10014, 0x10016, 0x100, 0x104, 0x80000000, 0x80000001,
                                         0x80000002, 0x7FFFFFFF, 0xFFFFFFFF, 0xFFFFFFFE,
                                         0xFFFFFFFFFFFFFFFF};
        switch (g_rng() % 4) {
        case 0: v = T(edges[g_rng() % (sizeof edges / sizeof edges[0])]); break;
        case 1: v = T(g_rng() % 16); break;
        case 2: v = T(g_rng() % 2000); break;
        default: v = T(g_rng()); break;
        }
    }
    template <class T> requires std::is_enum_v<T> void fill(T& v)
    {
        v = T(g_rng() % 8);
    }
    void fill(bool& v) { v = g_rng() & 1; }
    void fill(proto::Text& s)
    {
        s.clear();
        size_t n = g_rng() % 4 == 0 ? g_rng() % 3000 : g_rng() % 12;
        for (size_t i = 0; i < n; ++i) s.push_back(char16_t(g_rng() % 3 ? 'a' + g_rng() % 26 : g_rng()));
        if (g_rng() % 5 == 0) s = u"HHTaskBar";
    }
    void fill(std::string& s) { s.assign(g_rng() % 8, 'x'); }
    void fill(proto::Bytes& b)
    {
        b.resize(g_rng() % 4 == 0 ? g_rng() % 70000 : g_rng() % 16);
        for (auto& x : b) x = uint8_t(g_rng());
    }
    template <class T> void fill(std::vector<T>& list)
    {
        list.resize(g_rng() % 4 == 0 ? g_rng() % 200 : g_rng() % 4);
        for (auto& x : list) fill(x);
    }
    template <proto::Record T> void fill(T& record) { record.fields(*this); }
};

proto::Channel g_channel;

// Blocking requests get short deadlines so that the program goes on; a message sent to this
// thread is answered at once.
template <class R> bool Fire()
{
    R req;
    Randomizer r;
    r.fill(req);
    if constexpr (std::is_same_v<R, proto::GetMessage>) req.flags &= ~proto::kPeekWait;
    if constexpr (std::is_same_v<R, proto::Sleep>) req.ms %= 20;
    if constexpr (std::is_same_v<R, proto::Wait>) req.timeout %= 20;
    if constexpr (std::is_same_v<R, proto::Send>) req.timeout %= 20;
    if constexpr (std::is_same_v<R, proto::ReplySent>) req.thenGet = 0;
    typename R::Reply reply;
    if (!g_channel.call(req, reply)) return false;
    if constexpr (std::is_same_v<typename R::Reply, proto::Event>) {
        for (int i = 0; i < 100 && reply.kind == proto::EventKind::Incoming; ++i) {
            proto::ReplySent answer;
            answer.id = reply.sent.id;
            answer.resume = std::is_same_v<R, proto::Send> ? 1 : 0;
            if (!g_channel.call(answer, reply)) return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* socketPath = getenv("PPC_SOCKET");
    const char* token = getenv("PPC_TOKEN");
    if (!socketPath || !token || !g_channel.connect(socketPath)) return 1;
    proto::Hello hello;
    hello.token = strtoull(token, nullptr, 10);
    hello.hostPid = uint32_t(getpid());
    hello.hostTid = uint32_t(syscall(SYS_gettid));
    proto::Hello::Reply greeting;
    if (!g_channel.call(hello, greeting) || greeting.error) return 1;
    g_rng.seed(argc > 1 ? strtoull(argv[1], nullptr, 10) : 1);

    using namespace proto;
    // Everything a device thread may ask, except what would end the test itself.
    bool (*const requests[])() = {
        Fire<CreateProcess>, Fire<OpenProcess>, Fire<ProcessInfo>, Fire<CloseHandle>, Fire<Wait>,
        Fire<Sleep>, Fire<CreateMutex>, Fire<ReleaseMutex>, Fire<CreateEvent>, Fire<SetEvent>,
        Fire<ThreadHandle>, Fire<ThreadInfo>, Fire<ExitThread>,
        Fire<CreateWindow>, Fire<DestroyWindow>, Fire<FinishDestroy>, Fire<QueryWindow>,
        Fire<SetWindowText>, Fire<SetWindowLong>, Fire<EnableWindow>,
        Fire<SetWindowPos>, Fire<Relatives>, Fire<FindWindow>, Fire<WindowFromPoint>,
        Fire<SetFocus>, Fire<SetCapture>, Fire<SetForeground>, Fire<InputState>, Fire<Post>,
        Fire<Send>, Fire<ReplySent>, Fire<GetMessage>, Fire<PostQuit>, Fire<TraceMessage>,
        Fire<GetTime>, Fire<KeyEvent>, Fire<KeyState>, Fire<RegOpen>,
        Fire<RegClose>, Fire<RegQueryValue>, Fire<RegSetValue>, Fire<RegDeleteValue>,
        Fire<RegEnumKey>, Fire<RegEnumValue>, Fire<RegQueryInfo>, Fire<Clipboard>,
        Fire<PowerStatus>, Fire<SysColors>, Fire<SetSysColors>, Fire<Locale>, Fire<RegisterName>,
        Fire<Invalidate>,
        Fire<BeginPaint>, Fire<PaintTarget>, Fire<Composite>, Fire<CreateIcon>, Fire<GetIcon>, Fire<DestroyIcon>,
    };
    const size_t count = sizeof requests / sizeof requests[0];
    for (int round = 0; round < 4000; ++round) {
        if (!requests[g_rng() % count]()) {
            // The server may drop a connection it does not like; it must still be there.
            proto::Channel probe;
            fprintf(stderr, "chaos: dropped after %d requests\n", round);
            return probe.connect(socketPath) ? 0 : 1;
        }
    }
    fprintf(stderr, "chaos: all requests answered\n");
    return 0;
}
