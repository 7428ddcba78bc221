// A device with dknob's task list running in the probe program dktasks, and the test windows of
// dkwindows: what the list holds after each command, and what was done to the windows.
#pragma once

#include "harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace product {

using namespace std::chrono_literals;

struct Task {
    uint32_t window = 0, pid = 0, icon = 0, owned = 0;
    std::u16string title, className;
};

// One window of dkwindows: FLAGS:CLASS:TITLE (see dkwindows.cpp).
struct NewWindow {
    std::u16string flags, className, title;
};

class TasksProbe {
public:
    explicit TasksProbe(harness::TestDevice& device);

    // Runs a command of dktasks and waits, in device time, until it is done.
    void run(const std::string& command, std::chrono::milliseconds limit = 2000ms);
    std::vector<Task> refresh();
    std::vector<Task> tasks();
    bool changed();
    uint32_t value(const std::u16string& name);
    std::vector<std::u16string> titles();

    // Starts dkwindows (or another image of it) with these windows; returns the pid.
    uint32_t windows(const std::vector<NewWindow>& made,
                     const std::u16string& image = u"\\Tests\\dkwindows.exe");
    // The window of that title, 0 if there is none.
    uint32_t find(const std::u16string& title);
    // How often the window of that title got "Ok", "CtrlQ" or "Close".
    uint32_t got(const std::u16string& title, const std::u16string& what);

    harness::TestDevice& device;

private:
    uint32_t probe_ = 0;
    uint32_t done_ = 0;
};

std::string Narrow(const std::u16string& s);
std::u16string Widen(const std::string& s);

}  // namespace product
