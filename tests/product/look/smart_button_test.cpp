// The smart button on the device: what it shows for the program in front, and what a tap and a
// tap-and-hold on it do.
#include "dknob_device.h"
#include "tasks/tasks_probe.h"

using namespace product;

namespace {

const uint32_t kWmClose = 0x0010;

enum class Image { None, Close, ClosePressed, Ok, OkPressed, NothingPressed, Unknown };

const char* Name(Image i)
{
    switch (i) {
    case Image::None: return "none";
    case Image::Close: return "close";
    case Image::ClosePressed: return "close, pressed";
    case Image::Ok: return "ok";
    case Image::OkPressed: return "ok, pressed";
    case Image::NothingPressed: return "nothing, pressed";
    default: return "unknown";
    }
}

// Reads the glyph off the screen. The 24 x 26 images are drawn 2 pixels above the 22 pixels high
// button from CE 5 on, 1 pixel above the 24 pixels high one before; (ix, iy) below are image
// coordinates.
Image Shown(const Screen& screen, const OverlayWindow& button)
{
    const int above = button.rect.bottom - button.rect.top == 22 ? 2 : 1;
    auto at = [&](int ix, int iy) {
        return screen.at(button.rect.left + ix, button.rect.top + iy - above);
    };
    auto white = [&](int ix, int iy) { return at(ix, iy) == 0xFFFFFF; };
    int whites = 0, greys = 0;
    for (int y = button.rect.top; y < button.rect.bottom; ++y) {
        for (int x = button.rect.left; x < button.rect.right; ++x) {
            uint32_t p = screen.at(x, y);
            whites += p == 0xFFFFFF;
            greys += p == 0xC0C0C0 || p == 0x808080;
        }
    }
    if (whites == 0) return greys > 30 ? Image::NothingPressed : greys == 0 ? Image::None
                                                                            : Image::Unknown;
    // The disc with the glyph cut out of it, or the glyph alone.
    if (whites > 150) return white(10, 11) ? Image::Ok : Image::Close;
    if (whites > 15) return white(9, 10) ? Image::ClosePressed
                          : white(6, 14) ? Image::OkPressed : Image::Unknown;
    return Image::Unknown;
}

class SmartButtonOnDevice : public testing::Test {
protected:
    void start(int action = 0, const std::string& profile = "wm6")
    {
        d = std::make_unique<DknobDevice>(profile);
        d->storeSettings({action, 0, 400, 1, 2, 0});
        d->start();
        button = d->overlay().button;
        centreX = (button.rect.left + button.rect.right) / 2;
        centreY = (button.rect.top + button.rect.bottom) / 2;
    }
    Image shown() { return Shown(d->screenshot(), button); }
    uint32_t run(const std::u16string& image, const std::u16string& args = u"")
    {
        uint32_t pid = d->device.run(image, args);
        d->device.advance(500ms);   // the button's poll sees the new foreground window
        return pid;
    }
    void tap()
    {
        d->device.tap(centreX, centreY);
        d->device.advance(1000ms);
    }
    // What the button shows while the stylus is down on it; the press then leaves the button.
    Image pressed()
    {
        d->device.down(centreX, centreY);
        d->device.advance(100ms);
        Image i = shown();
        d->device.move(centreX, 200);
        d->device.advance(100ms);
        d->device.up(centreX, 200);
        d->device.advance(100ms);
        return i;
    }
    bool barShown() { return d->overlay().bar.visible; }

    std::unique_ptr<DknobDevice> d;
    OverlayWindow button;
    int centreX = 0, centreY = 0;
};

#define EXPECT_IMAGE(expected, actual) EXPECT_STREQ(Name(actual), Name(expected))

TEST_F(SmartButtonOnDevice, ShowsWhatATapWillDoToTheProgramInFront)
{
    start();
    EXPECT_IMAGE(Image::None, shown());
    EXPECT_IMAGE(Image::NothingPressed, pressed());
    EXPECT_IMAGE(Image::None, shown());   // the stylus left the button: back to normal
    EXPECT_FALSE(barShown());             // and lifted off it, nothing was done

    uint32_t notes = run(u"\\Windows\\notes.exe");
    EXPECT_IMAGE(Image::Close, shown());
    EXPECT_IMAGE(Image::ClosePressed, pressed());
    EXPECT_IMAGE(Image::Close, shown());
    EXPECT_TRUE(d->device.isRunning(notes));

    run(u"\\Windows\\owner.exe");
    EXPECT_IMAGE(Image::Ok, shown());
    EXPECT_IMAGE(Image::OkPressed, pressed());
}

TEST_F(SmartButtonOnDevice, FollowsTheForegroundWithinHalfASecondAndRepaintsOnlyOnAChange)
{
    // Before CE 5 each paint of the button reads the caption colour from the registry, so a new
    // colour there shows when, and only when, the button paints again.
    start(0, "ppc2003");
    uint32_t notes = run(u"\\Windows\\notes.exe");
    ASSERT_STREQ(Name(shown()), Name(Image::Close));
    Screen before = d->screenshot();

    d->device.regSetDword(u"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Color", u"8", 0x001E1EC8);
    d->device.advance(1500ms);
    Screen after = d->screenshot();
    for (int y = button.rect.top; y < button.rect.bottom; ++y)
        for (int x = button.rect.left; x < button.rect.right; ++x)
            ASSERT_EQ(after.at(x, y), before.at(x, y)) << x << ", " << y;

    d->device.post(d->device.findWindow(u"NotesWindow"), kWmClose);
    d->device.waitExit(notes, 100ms);
    d->device.advance(500ms);
    Screen now = d->screenshot();
    EXPECT_IMAGE(Image::None, Shown(now, button));
    EXPECT_EQ(now.at(button.rect.right - 2, button.rect.top + 12), 0xC81E1Eu);   // flat, red
}

TEST_F(SmartButtonOnDevice, ATapClosesTheProgramInFront)
{
    start();
    uint32_t notes = run(u"\\Windows\\notes.exe");
    tap();
    EXPECT_EQ(d->device.waitExit(notes, 100ms), 0u);
    EXPECT_EQ(d->device.foreground(), d->device.windows().desktop);
    EXPECT_IMAGE(Image::None, shown());
    EXPECT_FALSE(barShown());
}

TEST_F(SmartButtonOnDevice, KeepAliveProgramsAreMinimizedInstead)
{
    start();
    TasksProbe tasks(d->device);
    uint32_t notes = run(u"\\Windows\\notes.exe");
    tasks.run("flags 1 " + std::to_string(d->device.findWindow(u"NotesWindow")));
    d->device.advance(500ms);
    tap();
    EXPECT_TRUE(d->device.isRunning(notes));
    EXPECT_NE(d->device.foregroundTitle(), u"Notes");

    // The mark is filed under the title as the task list keeps it, 47 characters; the button
    // finds it for a longer title too. The window would quit on Ctrl+Q.
    const std::u16string title = u"A window with a title much longer than the task list keeps";
    tasks.windows({{u"q", u"", title}});
    tasks.run("flags 1 " + std::to_string(tasks.find(title)));
    d->device.advance(500ms);
    tap();
    EXPECT_EQ(tasks.got(title, u"CtrlQ"), 0u);
    EXPECT_EQ(tasks.got(title, u"Close"), 0u);
    EXPECT_NE(tasks.find(title), 0u);
    EXPECT_NE(d->device.foreground(), tasks.find(title));
}

TEST_F(SmartButtonOnDevice, TheMinimizeSettingMinimizesEveryProgram)
{
    start(1);
    uint32_t memo = run(u"\\Windows\\memo.exe");
    tap();
    EXPECT_TRUE(d->device.isRunning(memo));
    EXPECT_NE(d->device.foregroundTitle(), u"Memo");
}

TEST_F(SmartButtonOnDevice, AWindowWithTheCaptionOkButtonIsAnswered)
{
    start();
    uint32_t owner = run(u"\\Windows\\owner.exe");
    ASSERT_EQ(d->device.foregroundTitle(), u"Owner Information");
    tap();
    d->device.waitExit(owner, 1000ms);
    EXPECT_FALSE(d->device.isRunning(owner));
}

TEST_F(SmartButtonOnDevice, TapAndHoldShowsOrHidesTheTaskBar)
{
    start();
    uint32_t notes = run(u"\\Windows\\notes.exe");
    d->device.hold(centreX, centreY, 500ms);
    d->device.advance(200ms);
    EXPECT_TRUE(barShown());
    EXPECT_TRUE(d->device.isRunning(notes));   // and nothing closed
    EXPECT_EQ(d->device.foregroundTitle(), u"Notes");
    d->device.hold(centreX, centreY, 500ms);
    d->device.advance(200ms);
    EXPECT_FALSE(barShown());

    // With nothing in front a tap toggles it too.
    d->device.post(d->device.findWindow(u"NotesWindow"), kWmClose);
    d->device.waitExit(notes, 200ms);
    d->device.advance(500ms);
    tap();
    EXPECT_TRUE(barShown());
    tap();
    EXPECT_FALSE(barShown());
}

}  // namespace
