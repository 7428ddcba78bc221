// What a user sees of the device's own programs, read back from screenshots on the QVGA and VGA
// profiles: windows that come back to the front repaint with their children, each program's own
// soft keys, the input panel's keyboard, the help viewer's text runs.
//
// Each screenshot is also written next to the test's device as NAME.png; with
// PPC_KEEP_TEST_DEVICES set the folder stays for a look.
#include "scenario.h"

#include <fstream>

using namespace harness;
using namespace peers;

namespace {

struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels.at(size_t(y) * size_t(width) + size_t(x)); }
    // How many pixels of the rectangle have that colour.
    int count(int left, int top, int right, int bottom, uint32_t colour) const
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += at(x, y) == colour;
        return n;
    }
};

Shot Screenshot(TestDevice& d, const std::string& name)
{
    proto::Screenshot::Reply png;
    if (d.control().call(proto::Screenshot{proto::kScreenshotPng}, png) && !png.error) {
        std::ofstream out(d.dir() + "/../" + name + ".png", std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data.data()), std::streamsize(png.data.size()));
    }
    proto::Screenshot::Reply r;
    if (!d.control().call(proto::Screenshot{proto::kScreenshotRaw}, r) || r.error)
        throw Failure("screenshot failed");
    Shot s{int(r.width), int(r.height), {}};
    s.pixels.resize(r.data.size() / 4);
    for (size_t i = 0; i < s.pixels.size(); ++i)
        s.pixels[i] = uint32_t(r.data[i * 4]) | (uint32_t(r.data[i * 4 + 1]) << 8) |
                      (uint32_t(r.data[i * 4 + 2]) << 16);
    return s;
}

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0;

struct Profile {
    const char* name;
    int scale;
};
void PrintTo(const Profile& p, std::ostream* out) { *out << p.name; }

class Look : public ::testing::TestWithParam<Profile> {
protected:
    int s = GetParam().scale;
    TestDevice device{GetParam().name};
    std::string shot(const char* what) { return std::string(what) + "-" + GetParam().name; }
    // The shell's X at the right end of its taskbar.
    void tapClose() { device.tap(240 * s - 12 * s, 13 * s); }
};

}  // namespace

// Memo is filled by its edit control: when Notes, in front of it, goes behind, Memo's whole
// client area is the white edit control again, not the black of a window never repainted.
TEST_P(Look, WindowFilledByAChildRepaintsWhenUncovered)
{
    device.run(u"\\Windows\\memo.exe", u"Hello");
    device.advance(1500ms);
    device.run(u"\\Windows\\notes.exe");
    device.advance(1500ms);
    tapClose();
    device.advance(1500ms);
    ASSERT_EQ(device.foregroundTitle(), u"Memo");
    Shot screen = Screenshot(device, shot("memo-uncovered"));
    int top = 26 * s, bottom = (320 - 26) * s;
    int width = 240 * s;
    // The edit control's white, but for its text and scroll bar.
    int area = (bottom - top) * width;
    EXPECT_GT(screen.count(0, top, width, bottom, kWhite), area * 8 / 10);
    EXPECT_LT(screen.count(0, top, width, bottom, kBlack), area / 20);
}

INSTANTIATE_TEST_SUITE_P(Profiles, Look, ::testing::Values(Profile{"wm6", 1}, Profile{"wm6-vga", 2}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& c : n) if (c == '-') c = '_';
                             return n;
                         });
