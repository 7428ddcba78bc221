// The overlay follows the system's clock: the task bar leaves room for the clock text of the
// moment, in the locale's 12- or 24-hour form, and for the wider clock over the Today screen.
#include "dknob_device.h"

#include <ctime>

using namespace product;

namespace {

const std::u16string kNotes = u"\\Windows\\notes.exe";

int64_t UtcMs(int hour, int minute, int second)
{
    std::tm t = {};
    t.tm_year = 2007 - 1900;
    t.tm_mon = 8;
    t.tm_mday = 12;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return int64_t(timegm(&t)) * 1000;
}

class ClockRoom : public testing::Test {
protected:
    void SetUp() override
    {
        d.storeSettings({0, 0, 400, 1, 2, 1});   // mode 2, task bar shown
    }

    void At(int hour, int minute, int second, bool clock24)
    {
        ASSERT_TRUE(d.device.control().setTime(UtcMs(hour, minute, second), 0).ok);
        ASSERT_TRUE(d.device.control().setLocale(clock24).ok);
    }

    int BarWidth()
    {
        Overlay o = d.overlay();
        return o.bar.rect.right - o.bar.rect.left;
    }

    DknobDevice d;
};

TEST_F(ClockRoom, TheTodayScreenGetsTheWideClockAndAProgramTheClockText)
{
    At(9, 30, 0, false);
    d.start();
    EXPECT_EQ(BarWidth(), 240 - 58 - (21 + 38));   // the desktop is in front

    uint32_t notes = d.device.run(kNotes);
    d.device.advance(600ms);
    const int withNotes = BarWidth();
    EXPECT_NE(withNotes, 240 - 58 - (21 + 38));
    EXPECT_GT(withNotes, 0);

    d.device.post(d.device.findWindow(u"NotesWindow"), 0x0010 /* WM_CLOSE */);
    d.device.waitExit(notes);
    d.device.advance(600ms);
    EXPECT_EQ(BarWidth(), 240 - 58 - (21 + 38));
}

TEST_F(ClockRoom, TheRoomFollowsTheWidthOfTheTime)
{
    At(9, 59, 30, false);
    d.device.run(kNotes);
    d.start();
    const int at959 = BarWidth();
    d.device.advance(31s);   // 10:00: one digit more
    const int at1000 = BarWidth();
    EXPECT_LT(at1000, at959);

    // 13:05 shows as 1:05 on a 12-hour clock, as 13:05 on a 24-hour one.
    At(13, 5, 0, false);
    d.device.advance(600ms);
    const int twelveHour = BarWidth();
    At(13, 5, 0, true);
    d.device.advance(600ms);
    EXPECT_LT(BarWidth(), twelveHour);
    At(1, 5, 0, true);
    d.device.advance(600ms);
    EXPECT_EQ(BarWidth(), twelveHour);
}

}  // namespace
