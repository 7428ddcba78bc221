// Painting and compositing a window the way the product paints (an off-screen bitmap, one BitBlt
// to the window DC, EndPaint), timed inside the device program from the call of BeginPaint to the
// return of EndPaint: taking the update region, the drawing, the hand-over of the pixels and the
// server's compositing. Run by hand: gdi_bench [--benchmark_...].
#include "harness.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>

namespace {

struct Bench {
    std::unique_ptr<harness::TestDevice> device;
    uint32_t hwnd = 0;
    std::deque<uint32_t> times;

    Bench(const char* profile, int w, int h)
    {
        device = std::make_unique<harness::TestDevice>(profile, /*virtualTime=*/false);
        std::u16string args = base16(w) + u" " + base16(h);
        device->run(u"\\Tests\\paintbench.exe", args);
        device->settle();
        hwnd = device->findWindow(u"PaintBench");
        if (!hwnd) throw harness::Failure("no benchmark window");
    }
    static std::u16string base16(int v)
    {
        std::string s = std::to_string(v);
        return std::u16string(s.begin(), s.end());
    }
    // The next paint's time in seconds, asking the device for a batch when none are left.
    double next()
    {
        if (times.empty()) {
            device->post(hwnd, 0x0400 + 10, 200);
            device->settle();
            auto bytes = device->regBinary(u"HKEY_CURRENT_USER\\Software\\PaintBench", u"Times");
            if (!bytes || bytes->size() < 4) throw harness::Failure("no times");
            for (size_t i = 0; i + 4 <= bytes->size(); i += 4)
                times.push_back(uint32_t((*bytes)[i]) | uint32_t((*bytes)[i + 1]) << 8 |
                                uint32_t((*bytes)[i + 2]) << 16 | uint32_t((*bytes)[i + 3]) << 24);
        }
        double t = times.front() * 1e-9;
        times.pop_front();
        return t;
    }
};

void PaintWindow(benchmark::State& state, const char* profile, int w, int h)
{
    Bench bench(profile, w, h);
    for (auto _ : state) state.SetIterationTime(bench.next());
    state.SetLabel(std::to_string(w) + "x" + std::to_string(h));
}

}  // namespace

BENCHMARK_CAPTURE(PaintWindow, caption_240x26, "wm6", 240, 26)->UseManualTime()->Iterations(2000);
BENCHMARK_CAPTURE(PaintWindow, full_screen_480x640, "wm6-vga", 480, 640)
    ->UseManualTime()->Iterations(1000);
BENCHMARK_MAIN();
