// What the interface tests share: the test program, its report key, and finding windows and
// their centres the way a user finds them on the screen.
#pragma once

#include "harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uitest {

using namespace harness;

const std::u16string kProgram = u"\\Tests\\uitest.exe";
const std::u16string kReport = u"HKEY_CURRENT_USER\\Software\\UiTest";

constexpr uint8_t kVkReturn = 0x0D, kVkEscape = 0x1B, kVkSpace = 0x20, kVkTab = 0x09,
                  kVkUp = 0x26, kVkDown = 0x28;
constexpr uint32_t kWsExTopmost = 0x8, kWsExCaptionOkButton = 0x80000000;

struct Box {
    int left, top, right, bottom;
    bool operator==(const Box&) const = default;
};
inline Box BoxOf(const proto::WindowRecord& w)
{
    return {w.window.left, w.window.top, w.window.right, w.window.bottom};
}
inline void PrintTo(const Box& b, std::ostream* os)
{
    *os << "(" << b.left << "," << b.top << ")-(" << b.right << "," << b.bottom << ")";
}

// Visible windows of a class, front first.
inline std::vector<proto::WindowRecord> Shown(TestDevice& device, std::u16string_view className)
{
    std::vector<proto::WindowRecord> found;
    for (const control::WindowInfo& w : device.windows().windows)
        if (w.record.className == className && w.record.visible) found.push_back(w.record);
    return found;
}

// A child of parent by class and title (or by control id when title is null).
inline proto::WindowRecord Child(TestDevice& device, uint32_t parent, std::u16string_view className,
                                 const std::u16string* title, int id = 0)
{
    for (const control::WindowInfo& w : device.windows().windows)
        if (w.record.parent == parent && w.record.className == className &&
            (title ? w.record.text == *title : w.record.id == id))
            return w.record;
    ADD_FAILURE() << "no such control";
    return {};
}

inline void TapCentre(TestDevice& device, const proto::WindowRecord& w)
{
    device.tap((w.window.left + w.window.right) / 2, (w.window.top + w.window.bottom) / 2);
}

inline uint32_t Reported(TestDevice& device, const std::u16string& name)
{
    return device.regDword(kReport, name).value_or(0xDEADBEEF);
}

}  // namespace uitest
