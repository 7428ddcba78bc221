// Presses on one hot spot, routed the way its owner window routes the stylus: the pressed look
// after each step and the commands the owner gets.
#include "fake_platform.h"

#include "look/PressTracker.h"
#include "shell/AppState.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

const HWND kOwner = fake::Window(0xB1);
const UINT kCommand = 40006;
const WPARAM kTap = MAKEWPARAM(kCommand, 0);
const WPARAM kHold = MAKEWPARAM(kCommand, 1);

// Down, Move and Up are stylus messages at (x, y); Tick is the hold timer; Enable passes x.
enum Op { Down, Move, Up, Tick, Enable };
struct Step {
    Op op;
    int x = 5, y = 5;   // inside the 24 x 22 hot spot; 30 is outside
};

struct TrackerCase {
    const char* name;
    BOOL holdEnabled;
    std::vector<Step> steps;
    const char* states;             // the press state after each step
    std::vector<WPARAM> commands;   // what the owner was posted
    size_t holdTimersStarted;
};

const TrackerCase kCases[] = {
    {"tap", TRUE, {{Down}, {Up}}, "10", {kTap}, 1},
    {"dragged out and lifted outside", TRUE, {{Down}, {Move, 30}, {Up, 30}}, "100", {}, 1},
    {"dragged out and back in", TRUE, {{Down}, {Move, 30}, {Move}, {Up}}, "1010", {kTap}, 1},
    {"held", TRUE, {{Down}, {Tick}, {Up}}, "100", {kHold}, 1},
    {"held while moved off", TRUE, {{Down}, {Move, 30}, {Tick}, {Up, 30}}, "1000", {kHold}, 1},
    {"held without tap-and-hold", FALSE, {{Down}, {Tick}, {Tick}, {Up}}, "1110", {kTap}, 0},
    {"pressed outside", TRUE, {{Down, 30}, {Up, 30}}, "00", {}, 0},
    {"disabled", TRUE, {{Enable, 0}, {Down}, {Up}}, "333", {}, 0},
    {"enabled while pressed", TRUE, {{Down}, {Enable, 1}, {Up}}, "110", {kTap}, 1},
    {"disabled while pressed, released", TRUE, {{Down}, {Enable, 0}, {Up}}, "133", {}, 1},
    {"disabled while pressed, moved, released", TRUE, {{Down}, {Enable, 0}, {Move}, {Up}},
     "1300", {kTap}, 1},
    {"enabled again after disabling", TRUE, {{Enable, 0}, {Enable, 1}, {Down}, {Up}}, "3010",
     {kTap}, 1},
    {"pressed twice before the hold delay", TRUE, {{Down}, {Down}, {Tick}}, "110", {kHold}, 2},
};

class PressTrackers : public testing::TestWithParam<TrackerCase> {
protected:
    void SetUp() override
    {
        fake::Reset();
        AppState.holdDelay = 400;
        std::memset(&tracker, 0, sizeof(tracker));   // as the task bar makes its trackers
        tracker.Setup(RECT{0, 0, 24, 22}, kOwner, kCommand, GetParam().holdEnabled);
    }

    void Do(const Step& step)
    {
        switch (step.op) {
        case Down: TrackerButtonDown(&captured, &tracker, 1, step.x, step.y); break;
        case Move: TrackerMouseMove(&captured, step.x, step.y); break;
        case Up: TrackerButtonUp(&captured, step.x, step.y); break;
        case Tick: TrackerHoldTimer(&captured); break;
        case Enable: tracker.Enable(step.x); break;
        }
    }

    PressTracker tracker;
    PressTracker* captured = nullptr;
};

TEST_P(PressTrackers, FollowTheStylusAndPostWhatThePressWas)
{
    const TrackerCase& c = GetParam();
    fake::Platform& device = fake::Device();
    std::string states;
    for (const Step& step : c.steps) {
        const int before = tracker.GetState();
        const size_t repaints = device.invalidations.size();
        Do(step);
        states += char('0' + tracker.GetState());
        // A changed look is repainted, except where Enable changes it without a press.
        if (step.op != Enable && tracker.GetState() != before) {
            EXPECT_GT(device.invalidations.size(), repaints) << states;
        }
    }
    EXPECT_EQ(states, c.states);

    std::vector<WPARAM> commands;
    for (const fake::Posted& p : device.posted) {
        EXPECT_EQ(p.hwnd, kOwner);
        EXPECT_EQ(p.msg, UINT(WM_COMMAND));
        EXPECT_EQ(p.lp, 0);
        commands.push_back(p.wp);
    }
    EXPECT_EQ(commands, c.commands);

    // Every press that started the hold timer stopped it again, and gave the stylus back.
    size_t started = 0, stopped = 0;
    for (const auto& t : device.timersSet) started += t == std::make_pair(kOwner, kHoldTimer);
    for (const auto& t : device.timersKilled) stopped += t == std::make_pair(kOwner, kHoldTimer);
    EXPECT_EQ(started, c.holdTimersStarted);
    if (started) {
        EXPECT_GE(stopped, 1u);
    }
    for (UINT period : device.timerPeriods) EXPECT_EQ(period, 400u);
    EXPECT_EQ(device.capture, nullptr);
    EXPECT_EQ(captured, nullptr);
    EXPECT_EQ(tracker.holdTicks, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, PressTrackers, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TrackerCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

TEST(PressTracker, MoveAndReleaseWithoutAPressChangeNothing)
{
    fake::Reset();
    PressTracker tracker;
    std::memset(&tracker, 0, sizeof(tracker));
    tracker.Setup(RECT{0, 0, 24, 22}, kOwner, kCommand, TRUE);
    EXPECT_EQ(tracker.Move(5, 5), 0);
    EXPECT_EQ(tracker.Release(5, 5), 0);
    EXPECT_EQ(tracker.GetState(), kPressNormal);
    EXPECT_TRUE(fake::Device().posted.empty());
    EXPECT_TRUE(fake::Device().invalidations.empty());
    EXPECT_TRUE(fake::Device().timersKilled.empty());

    // A tracker nobody set up has an empty hot spot and is never hit.
    PressTracker blank;
    std::memset(&blank, 0, sizeof(blank));
    EXPECT_FALSE(blank.HitTest(0, 0));
    EXPECT_EQ(blank.Press(0, 0), 0);
}

}  // namespace
