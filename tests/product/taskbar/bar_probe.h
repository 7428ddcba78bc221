// dknob's task bar run on its own by the probe program dkbar, at a size the test chooses, over
// the test windows of dkwindows: its buttons as the bar laid them out, and where they are on the
// screen.
#pragma once

#include "dknob_device.h"

#include <string>
#include <vector>

namespace product {

// One button record: its rectangle in the bar's client coordinates, state, id and hold flag.
struct Record {
    int left = 0, top = 0, right = 0, bottom = 0, state = 0, id = 0, hold = 0;
    bool operator==(const Record&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Record& r);

struct BarLayout {
    int slots = 0;
    std::vector<Record> records;   // slots task buttons, then the overflow and menu buttons
    int captured = -1;
    std::vector<std::u16string> order;   // the task list's titles

    const Record& overflow() const { return records.at(size_t(slots)); }
    const Record& menu() const { return records.at(size_t(slots) + 1); }
};

// Programs named "Program 0" to "Program n - 1" of one dkwindows process, listed in that order:
// Program 0 is in front.
uint32_t StartPrograms(harness::TestDevice& device, int n);
std::u16string ProgramName(int i);

class BarProbe {
public:
    // The bar's place in the system taskbar, as dknob's on a 240-pixel CE 5 screen.
    static constexpr int kX = 27, kY = 2;

    BarProbe(harness::TestDevice& device, int width, int height);

    BarLayout layout();
    void resize(int width);
    // Brings the task of that index to the front.
    void activate(int task);
    // The centre of a record on the screen.
    int screenX(const Record& r) const { return kX + (r.left + r.right) / 2; }
    int screenY(const Record& r) const { return kY + (r.top + r.bottom) / 2; }

    harness::TestDevice& device;

private:
    void command(uint32_t message, uint64_t wParam = 0);
    uint32_t control_ = 0;
};

}  // namespace product
