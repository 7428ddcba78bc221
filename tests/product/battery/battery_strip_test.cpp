// The battery strip on the screen: a white bar along the taskbar's top edge from CE 5 on, an
// upright gauge filled from the bottom before, both following the device's battery.
#include "dknob_device.h"

#include <fstream>
#include <iterator>

using namespace product;

namespace {

const uint32_t kWhite = 0xFFFFFF;
const uint32_t kFrameGrey = 0xC0C0C0;
const uint32_t kFlat = 0x906030;   // the caption colour 0x00306090 set below, on the screen

void SetBattery(DknobDevice& d, int percent, int ac = 0, int flag = 1)
{
    proto::PowerRecord power;
    power.acLineStatus = uint8_t(ac);
    power.batteryFlag = uint8_t(flag);
    power.batteryLifePercent = uint8_t(percent);
    ASSERT_TRUE(d.device.control().power(power).ok);
}

// How far the white bar reaches in each of the strip's rows.
std::vector<int> BarLengths(DknobDevice& d)
{
    const Overlay o = d.overlay();
    const Screen screen = d.screenshot();
    std::vector<int> lengths;
    for (int y = o.battery.rect.top; y < o.battery.rect.bottom; ++y) {
        int x = o.battery.rect.left;
        while (x < o.battery.rect.right && screen.at(x, y) == kWhite) ++x;
        int rest = x;
        while (rest < o.battery.rect.right && screen.at(rest, y) != kWhite) ++rest;
        EXPECT_EQ(rest, o.battery.rect.right) << "white again after the bar, row " << y;
        lengths.push_back(x - o.battery.rect.left);
    }
    return lengths;
}

TEST(BatteryStrip, TheTopEdgeBarIsAsLongAsTheCharge)
{
    DknobDevice d;
    d.storeSettings({0, 1, 400, 1, 2, 0});
    SetBattery(d, 37);
    d.start();
    // 240 x 37 / 100 = 88.8: the bar is 88 pixels long in both rows.
    EXPECT_EQ(BarLengths(d), (std::vector<int>{88, 88}));

    SetBattery(d, 50);
    d.device.advance(4000ms);   // the first poll is five seconds after the start
    EXPECT_EQ(BarLengths(d), (std::vector<int>{88, 88}));
    d.device.advance(1000ms);
    EXPECT_EQ(BarLengths(d), (std::vector<int>{120, 120}));

    // The driver does not know the charge: a low battery shows as half full, none as empty.
    SetBattery(d, 255, 0, 2);
    d.device.advance(5000ms);
    EXPECT_EQ(BarLengths(d), (std::vector<int>{120, 120}));
    SetBattery(d, 255, 1, 128);
    d.device.advance(5000ms);
    EXPECT_EQ(BarLengths(d), (std::vector<int>{0, 0}));
}

// The gauge bitmap of scale 1 as the screen shows it: 0x00RRGGBB, rows top-down.
std::vector<uint32_t> GaugeRamp(int& width, int& height)
{
    std::ifstream file(DKNOB_RESOURCE_DIR "/battery_gauge.bmp", std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(file)), {});
    auto u32 = [&](size_t at) {
        return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 |
               uint32_t(b.at(at + 3)) << 24;
    };
    const uint32_t pixels = u32(10), header = u32(14), colours = u32(46);
    width = int(u32(18));
    height = int(u32(22));
    EXPECT_EQ(b.at(28), 8);   // 8 bits per pixel
    const size_t palette = 14 + header, stride = (size_t(width) + 3) / 4 * 4;
    std::vector<uint32_t> ramp;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t index = b.at(pixels + size_t(height - 1 - y) * stride + size_t(x));
            EXPECT_LT(index, colours ? colours : 256u);
            ramp.push_back(u32(palette + 4 * size_t(index)) & 0xFFFFFF);
        }
    }
    return ramp;
}

TEST(BatteryStrip, TheUprightGaugeFillsFromTheBottom)
{
    int width = 0, height = 0;
    const std::vector<uint32_t> ramp = GaugeRamp(width, height);
    ASSERT_EQ(width, 4);
    ASSERT_EQ(height, 24);

    DknobDevice d("ppc2003");
    d.device.regSetDword(u"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Color", u"8", 0x00306090);
    d.storeSettings({0, 1, 400, 1, 2, 0});
    SetBattery(d, 50);
    d.start();

    // 24 x 50 / 100: rows 12 to 23 show the ramp; above it the dotted frame on the background.
    // At 3 % no row is filled (24 x 3 / 100 = 0): only the frame shows.
    for (int percent : {50, 3}) {
        SCOPED_TRACE(percent);
        SetBattery(d, percent);
        d.device.advance(5000ms);
        const int filled = 24 * percent / 100;
        const Overlay o = d.overlay();
        ASSERT_EQ(o.battery.rect.right - o.battery.rect.left, 4);
        ASSERT_EQ(o.battery.rect.bottom - o.battery.rect.top, 24);
        const Screen screen = d.screenshot();
        int frame = 0;
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 4; ++x) {
                const uint32_t pixel = screen.at(o.battery.rect.left + x, o.battery.rect.top + y);
                if (y >= 24 - filled) {
                    EXPECT_EQ(pixel, ramp[size_t(y) * 4 + size_t(x)]) << x << ", " << y;
                } else {
                    const bool dotted = (x == 0 || x == 3 || y == 0 || y == 23) && (x + y) % 2 == 0;
                    EXPECT_EQ(pixel, dotted ? kFrameGrey : kFlat) << x << ", " << y;
                    frame += dotted;
                }
            }
        }
        EXPECT_GT(frame, 0);
    }
}

}  // namespace
