// dknob's task list refresh with 20 listed programs among 60 top-level windows, timed on a device
// running in real time by the device program refreshbench (see refreshbench.cpp for what it
// counts and how). Two cases: nothing changes between refreshes, so the client library answers
// most window questions from the records it keeps; and a window changes before each refresh,
// so every window is described by the server again. Run by hand: dknob_refresh_bench.
#include "harness.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>

namespace {

const std::u16string kReport = u"HKEY_CURRENT_USER\\Software\\RefreshBench";
const uint32_t kWmApp = 0x8000;
const int kListed = 20, kTopLevel = 60, kProcesses = 4;

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

const char* OpName(int op)
{
    static const std::map<int, const char*> names = {
        {11, "OpenProcess"}, {12, "ProcessInfo"}, {15, "CloseHandle"}, {43, "QueryWindow"},
        {49, "Relatives"}, {56, "InputState"}, {71, "Send"}, {100, "RegOpen"},
        {101, "RegClose"}, {102, "RegQueryValue"}, {151, "GetIcon"}};
    auto it = names.find(op);
    return it == names.end() ? "other" : it->second;
}

struct Bench {
    std::unique_ptr<harness::TestDevice> device;
    uint32_t window = 0;
    bool change;
    std::deque<uint32_t> times;
    uint32_t batches = 0;
    double requests = 0, allocations = 0, productAllocations = 0, refreshes = 0, seconds = 0;
    uint32_t listed = 0, windows = 0;
    std::map<int, double> ops;

    explicit Bench(bool changeEachTime, int topLevel = kTopLevel, int listedPrograms = kListed)
        : change(changeEachTime)
    {
        device = std::make_unique<harness::TestDevice>("wm6", /*virtualTime=*/false);
        // The program's key exists, as on a device where dknob has saved its settings, so that
        // every flag lookup opens it and reads a value.
        device->regSetDword(u"HKEY_CURRENT_USER\\Software\\Velmora\\DeftKnob", u"Bench", 0);
        device->run(u"\\Tests\\refreshbench.exe");
        device->settle();
        window = device->findWindow(u"RefreshBench");
        if (!window) throw harness::Failure("no benchmark window");
        // The listed programs first, so that they lie at the bottom and the walk passes every
        // hidden window before it has met them all. They answer WM_GETICON (their path holds
        // "poutlook"), so that each entry has its icon after its first refresh.
        int present = 0;
        for (const control::WindowInfo& w : device->windows().windows) present += !w.record.parent;
        const int hidden = std::max(0, topLevel - listedPrograms - present);
        for (int p = 0; p < kProcesses; ++p) {
            std::u16string specs;
            for (int i = 0; i < listedPrograms / kProcesses; ++i)
                specs += (specs.empty() ? u"" : u"|") +
                         Widen("i::Program " + std::to_string(p) + "." + std::to_string(i));
            device->run(u"\\Tests\\dkpoutlook.exe", specs);
            device->settle();
        }
        for (int p = 0; p < kProcesses; ++p) {
            std::u16string specs;
            int here = hidden / kProcesses + (p < hidden % kProcesses ? 1 : 0);
            for (int i = 0; i < here; ++i)
                specs += (specs.empty() ? u"" : u"|") +
                         Widen("h::Hidden " + std::to_string(p) + "." + std::to_string(i));
            if (!specs.empty()) device->run(u"\\Tests\\dkwindows.exe", specs);
            device->settle();
        }
    }

    double next()
    {
        if (times.empty()) {
            device->post(window, kWmApp, 200, change ? 1 : 0);
            for (int i = 0; i < 600 && device->regDword(kReport, u"Done").value_or(0) <= batches;
                 ++i)
                device->settle();
            ++batches;
            auto bytes = device->regBinary(kReport, u"Times");
            if (!bytes || bytes->size() < 4) throw harness::Failure("no times");
            for (size_t i = 0; i + 4 <= bytes->size(); i += 4)
                times.push_back(uint32_t((*bytes)[i]) | uint32_t((*bytes)[i + 1]) << 8 |
                                uint32_t((*bytes)[i + 2]) << 16 | uint32_t((*bytes)[i + 3]) << 24);
            refreshes += double(bytes->size() / 4);
            requests += device->regDword(kReport, u"Requests").value_or(0);
            allocations += device->regDword(kReport, u"Allocations").value_or(0);
            productAllocations += device->regDword(kReport, u"ProductAllocations").value_or(0);
            listed = device->regDword(kReport, u"Listed").value_or(0);
            windows = device->regDword(kReport, u"Windows").value_or(0);
            for (int op = 0; op < 256; ++op)
                if (auto n = device->regDword(kReport, u"Op" + Widen(std::to_string(op))))
                    ops[op] += *n;
        }
        double t = times.front() * 1e-9;
        times.pop_front();
        seconds += t;
        return t;
    }
};

void Report(benchmark::State& state, Bench& bench);

void Refresh(benchmark::State& state, bool change)
{
    Bench bench(change);
    for (auto _ : state) state.SetIterationTime(bench.next());
    Report(state, bench);
}

// The unchanged refresh against the number of top-level windows (the argument), with four
// programs listed: its cost grows with the windows the walk meets.
void RefreshByWindows(benchmark::State& state)
{
    Bench bench(false, int(state.range(0)), 4);
    for (auto _ : state) state.SetIterationTime(bench.next());
    Report(state, bench);
}

void Report(benchmark::State& state, Bench& bench)
{
    const double perRefresh = bench.refreshes ? 1.0 / bench.refreshes : 0;
    state.counters["listed"] = bench.listed;
    state.counters["windows"] = bench.windows;
    state.counters["requests"] = bench.requests * perRefresh;
    state.counters["requests/window"] = bench.requests * perRefresh / bench.windows;
    state.counters["us/window"] = 1e6 * bench.seconds / state.iterations() / bench.windows;
    state.counters["allocs"] = bench.allocations * perRefresh;
    state.counters["product_allocs"] = bench.productAllocations * perRefresh;
    std::string label;
    for (const auto& [op, n] : bench.ops)
        label += std::string(label.empty() ? "" : " ") + OpName(op) + "(" + std::to_string(op) +
                 ")=" + std::to_string(n * perRefresh).substr(0, 5);
    state.SetLabel(label);
}

}  // namespace

BENCHMARK_CAPTURE(Refresh, unchanged_device, false)->UseManualTime()->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Refresh, changed_window_each_time, true)->UseManualTime()->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(RefreshByWindows)->Arg(10)->Arg(30)->Arg(60)->Arg(120)->UseManualTime()
    ->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
