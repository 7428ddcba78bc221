// Timing of the pixel paths the device uses most: a 240x26 strip (a taskbar or title bar) and a
// 480x640 screen. Run by hand: gfx_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include "gfx/Blit.h"
#include "gfx/Draw.h"
#include "gfx/Font.h"
#include "gfx/Region.h"
#include "gfx/TextLayout.h"

namespace {

using namespace gfx;

void BM_FillRect(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    Bitmap b(w, h);
    for (auto _ : state) {
        FillRect(b.View(), {0, 0, w, h}, 0x3366CC);
        benchmark::DoNotOptimize(b.Data());
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_FillRect)->Args({240, 26})->Args({480, 640});

void BM_BitBltSrcCopy(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    Bitmap src(w, h, 0x123456), screen(480, 640);
    for (auto _ : state) {
        BitBlt(screen.View(), 0, 0, w, h, src.View(), 0, 0, kRopSrcCopy);
        benchmark::DoNotOptimize(screen.Data());
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_BitBltSrcCopy)->Args({240, 26})->Args({480, 640});

void BM_BitBltSrcInvert(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    Bitmap src(w, h, 0x123456), screen(480, 640);
    for (auto _ : state) {
        BitBlt(screen.View(), 0, 0, w, h, src.View(), 0, 0, kRopSrcInvert);
        benchmark::DoNotOptimize(screen.Data());
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_BitBltSrcInvert)->Args({240, 26})->Args({480, 640});

// A blit clipped to a visible region of several rectangles (a window partly covered).
void BM_BitBltThroughRegion(benchmark::State& state)
{
    Bitmap src(480, 640, 0x123456), screen(480, 640);
    Region visible = Region(Rect{0, 0, 480, 640}) - Region(Rect{100, 100, 300, 400}) -
                     Region(Rect{350, 500, 470, 620});
    for (auto _ : state) {
        BitBlt(screen.View(), 0, 0, 480, 640, src.View(), 0, 0, kRopSrcCopy, {}, visible);
        benchmark::DoNotOptimize(screen.Data());
    }
}
BENCHMARK(BM_BitBltThroughRegion);

void BM_Gradient(benchmark::State& state)
{
    Bitmap b(240, 26);
    const bool vertical = state.range(0);
    for (auto _ : state) {
        GradientFillRect(b.View(), {0, 0, 240, 26}, {0x0000, 0x3000, 0x9000},
                         {0x4000, 0x8000, 0xFF00}, vertical);
        benchmark::DoNotOptimize(b.Data());
    }
}
BENCHMARK(BM_Gradient)->Arg(0)->Arg(1);

void BM_DrawText20(benchmark::State& state)
{
    auto font = FontLibrary::Default().Open({u"Tahoma", -11, int(state.range(0))});
    Bitmap b(240, 26, 0xFFFFFF);
    const std::u16string text = u"Tuesday 12:45 Owner:";  // 20 characters
    font->Draw(b.View(), 0, 0, text, 0);                  // glyphs cached before timing
    for (auto _ : state) {
        font->Draw(b.View(), 2, 6, text, 0x000000);
        benchmark::DoNotOptimize(b.Data());
    }
}
BENCHMARK(BM_DrawText20)->Arg(400)->Arg(700);

void BM_MeasureText20(benchmark::State& state)
{
    auto font = FontLibrary::Default().Open({u"Tahoma", -11});
    const std::u16string text = u"Tuesday 12:45 Owner:";
    for (auto _ : state) benchmark::DoNotOptimize(font->PartialExtents(text));
}
BENCHMARK(BM_MeasureText20);

// The product's paint path for a 240x26 window: draw into an off-screen bitmap (gradient,
// caption text), then composite it onto the screen clipped to the window's visible region.
void BM_PaintAndComposite(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    auto font = FontLibrary::Default().Open({u"Tahoma", -11, 700});
    Bitmap offscreen(w, h), screen(480, 640);
    Region visible = Region(Rect{0, 0, w, h}) - Region(Rect{w - 30, 0, w, 10});
    for (auto _ : state) {
        GradientFillRect(offscreen.View(), {0, 0, w, h}, {0, 0x2000, 0x8000},
                         {0x6000, 0x9000, 0xFF00}, true);
        TextLayout l = LayoutText(*font, u"Settings", {4, 0, w - 4, h},
                                  kDtSingleLine | kDtVCenter | kDtLeft);
        DrawTextLayout(offscreen.View(), *font, l, 0xFFFFFF);
        BitBlt(screen.View(), 0, 0, w, h, offscreen.View(), 0, 0, kRopSrcCopy, {}, visible);
        benchmark::DoNotOptimize(screen.Data());
    }
}
BENCHMARK(BM_PaintAndComposite)->Args({240, 26})->Args({480, 640});

void BM_ConvertTo565(benchmark::State& state)
{
    Bitmap screen(480, 640, 0x336699);
    std::vector<uint16_t> fb(480 * 640);
    Surface16 s16{fb.data(), 480, 640, 480};
    for (auto _ : state) {
        Convert32To565(screen.View(), s16, {0, 0, 480, 640});
        benchmark::DoNotOptimize(fb.data());
    }
}
BENCHMARK(BM_ConvertTo565);

}  // namespace

BENCHMARK_MAIN();
