// What the peer programs' scenario tests share: finding a program's window and doing to it what
// a user or another program would.
#pragma once

#include "harness.h"

#include <gtest/gtest.h>

namespace peers {

constexpr uint32_t kWmClose = 0x0010, kWmCommand = 0x0111;
constexpr uint32_t kIdOk = 1;
constexpr uint8_t kVkControl = 0x11, kVkBack = 0x08, kVkOff = 0xDF;

// The top-level or child window of that process and class (and title), or 0.
inline uint32_t WindowOf(harness::TestDevice& device, uint32_t pid, std::u16string_view className,
                         const std::u16string* title = nullptr)
{
    for (const control::WindowInfo& w : device.windows().windows)
        if (w.record.pid == pid && w.record.className == className &&
            (!title || w.record.text == *title))
            return w.record.hwnd;
    return 0;
}

inline uint32_t ForegroundPid(harness::TestDevice& device)
{
    control::WindowList list = device.windows();
    const control::WindowInfo* w = list.find(list.foreground);
    return w ? w->record.pid : 0;
}

inline bool SameNoCase(std::u16string_view a, std::u16string_view b)
{
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// The text of the first child of a window with that class (class names ignore case).
inline std::u16string ChildText(harness::TestDevice& device, uint32_t parent,
                                std::u16string_view className)
{
    for (const control::WindowInfo& w : device.windows().windows)
        if (w.record.parent == parent && SameNoCase(w.record.className, className))
            return w.record.text;
    return u"<no such child>";
}

inline void CtrlQ(harness::TestDevice& device)
{
    device.key(kVkControl, true);
    device.keyPress('Q');
    device.key(kVkControl, false);
}

// Ends a program that would not go, so that the next case starts without it.
inline void Kill(harness::TestDevice& device, uint32_t pid)
{
    if (!device.isRunning(pid)) return;
    device.kill(pid);
    device.waitExit(pid);
    device.settle();
}

inline std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

}  // namespace peers
