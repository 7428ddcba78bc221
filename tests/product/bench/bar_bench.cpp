// dknob's task bar, shown, with 20 programs of two processes listed, each with its icon: what its one-second refresh
// and the paint of the whole bar cost, measured on the device by the device program barbench
// (see barbench.cpp): CPU time per run as the benchmark's time, wall time and server requests
// per run as counters, and how many runs repainted the bar. A tick of an unchanged device must
// repaint nothing. Run by hand: dknob_bar_bench.
#include "harness.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <map>
#include <memory>

namespace {

const std::u16string kReport = u"HKEY_CURRENT_USER\\Software\\BarBench";
const uint32_t kWmApp = 0x8000;
const int kPrograms = 20, kBatch = 200;

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::deque<uint32_t> Values(harness::TestDevice& device, const std::u16string& name)
{
    std::deque<uint32_t> values;
    auto bytes = device.regBinary(kReport, name);
    if (!bytes || bytes->size() < 4) throw harness::Failure("no results");
    for (size_t i = 0; i + 4 <= bytes->size(); i += 4)
        values.push_back(uint32_t((*bytes)[i]) | uint32_t((*bytes)[i + 1]) << 8 |
                         uint32_t((*bytes)[i + 2]) << 16 | uint32_t((*bytes)[i + 3]) << 24);
    return values;
}

struct Bench {
    std::unique_ptr<harness::TestDevice> device;
    uint32_t window = 0;
    int kind;
    std::deque<uint32_t> cpu;
    uint32_t batches = 0;
    double runs = 0, wall = 0, requests = 0, repainted = 0;
    uint32_t listed = 0, slots = 0;
    std::map<int, double> ops;

    explicit Bench(int what) : kind(what)
    {
        device = std::make_unique<harness::TestDevice>("wm6", /*virtualTime=*/true);
        // Where dknob has saved its settings, every refresh looks the programs' marks up in
        // its key.
        device->regSetDword(u"HKEY_CURRENT_USER\\Software\\Velmora\\DeftKnob", u"Bench", 0);
        for (int p = 0; p < 2; ++p) {
            std::u16string specs;
            for (int i = 0; i < kPrograms / 2; ++i)
                specs += (specs.empty() ? u"ci::" : u"|ci::") +
                         Widen("Program " + std::to_string(p) + "." + std::to_string(i));
            // Its path holds "poutlook": the task list asks its windows for their icons, which
            // they have, so that no refresh has to look for one again.
            device->run(u"\\Tests\\dkpoutlook.exe", specs);
            device->settle();
        }
        device->run(u"\\Tests\\barbench.exe");
        device->settle();
        window = device->findWindow(u"BarBench");
        if (!window) throw harness::Failure("no benchmark window");
        device->advance(std::chrono::milliseconds(1000));   // the bar's first refresh
    }

    double next()
    {
        if (cpu.empty()) {
            device->post(window, kWmApp, kBatch, uint64_t(kind));
            for (int i = 0; i < 100 && device->regDword(kReport, u"Done").value_or(0) <= batches;
                 ++i)
                device->settle();
            ++batches;
            cpu = Values(*device, u"Cpu");
            for (uint32_t ns : Values(*device, u"Wall")) wall += ns * 1e-9;
            runs += double(cpu.size());
            requests += device->regDword(kReport, u"Requests").value_or(0);
            repainted += device->regDword(kReport, u"Repainted").value_or(0);
            listed = device->regDword(kReport, u"Listed").value_or(0);
            slots = device->regDword(kReport, u"Slots").value_or(0);
            for (int op = 0; op < 256; ++op)
                if (auto n = device->regDword(kReport, u"Op" + Widen(std::to_string(op))))
                    ops[op] += *n;
        }
        double t = cpu.front() * 1e-9;
        cpu.pop_front();
        return t;
    }
};

void TaskBar(benchmark::State& state, int kind)
{
    Bench bench(kind);
    for (auto _ : state) state.SetIterationTime(bench.next());
    const double per = bench.runs ? 1.0 / bench.runs : 0;
    state.counters["listed"] = bench.listed;
    state.counters["buttons"] = bench.slots;
    state.counters["requests"] = bench.requests * per;
    state.counters["wall_us"] = 1e6 * bench.wall * per;
    state.counters["repainted"] = bench.repainted * per;
    std::string label;   // requests per run by op number (see platform/protocol/protocol.h)
    for (const auto& [op, n] : bench.ops)
        label += (label.empty() ? "op" : " op") + std::to_string(op) + "=" +
                 std::to_string(n * per).substr(0, 5);
    state.SetLabel(label);
}

}  // namespace

// The time is the product thread's CPU time per run.
BENCHMARK_CAPTURE(TaskBar, tick_unchanged, 0)->UseManualTime()->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TaskBar, tick_new_foreground_and_repaint, 1)->UseManualTime()->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TaskBar, refresh_alone_unchanged, 3)->UseManualTime()->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TaskBar, paint_whole_bar, 2)->UseManualTime()->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
