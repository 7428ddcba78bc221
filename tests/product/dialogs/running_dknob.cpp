#include "running_dknob.h"

namespace dialogs {

void RunningDknob::run()
{
    pid = start();
    bar = waitForTaskBar();
    if (!bar) throw harness::Failure("dknob did not start");
}

void RunningDknob::quit()
{
    if (!pid || !device.isRunning(pid)) return;
    device.post(bar, kQuitRequestMsg);
    device.waitExit(pid);
    pid = bar = 0;
}

void RunningDknob::command(uint32_t id)
{
    device.post(bar, kWmCommand, id);
    device.advance(300ms);
}

std::vector<proto::WindowRecord> RunningDknob::dialogs()
{
    std::vector<proto::WindowRecord> found;
    for (const control::WindowInfo& w : device.windows().windows)
        if (w.record.pid == pid && w.record.className == u"Dialog" && w.record.visible &&
            w.record.parent == 0)
            found.push_back(w.record);
    return found;
}

proto::WindowRecord RunningDknob::control(uint32_t dialog, std::u16string_view className, int id)
{
    for (const control::WindowInfo& w : device.windows().windows)
        if (w.record.parent == dialog && w.record.className == className && w.record.id == id)
            return w.record;
    throw harness::Failure("no such control");
}

proto::WindowRecord RunningDknob::button(uint32_t dialog, const std::u16string& title)
{
    for (const control::WindowInfo& w : device.windows().windows)
        if (w.record.parent == dialog && w.record.className == u"BUTTON" && w.record.text == title)
            return w.record;
    throw harness::Failure("no such button");
}

void RunningDknob::tapCentre(const proto::WindowRecord& w)
{
    device.tap((w.window.left + w.window.right) / 2, (w.window.top + w.window.bottom) / 2);
}

void RunningDknob::choose(const proto::WindowRecord& list, int item)
{
    tapCentre(list);
    for (int i = 0; i < 5; ++i) device.keyPress(kVkUp);
    for (int i = 0; i < item; ++i) device.keyPress(kVkDown);
    device.keyPress(kVkReturn);
}

void RunningDknob::tapDone()
{
    device.advance(600ms);   // the smart button's poll sees the window in front
    Rect taskbar = taskbarRect();
    device.tap(taskbar.right - 13, (taskbar.top + taskbar.bottom) / 2);
    device.advance(300ms);
}

void RunningDknob::ctrl(uint8_t vk)
{
    device.key(kVkControl, true);
    device.keyPress(vk);
    device.key(kVkControl, false);
}

std::optional<std::array<int32_t, 6>> RunningDknob::storedSettings()
{
    auto bytes = device.regBinary(kProgramKey, u"Settings");
    if (!bytes || bytes->size() != 24) return std::nullopt;
    std::array<int32_t, 6> fields{};
    for (size_t i = 0; i < 6; ++i)
        fields[i] = int32_t(uint32_t((*bytes)[4 * i]) | uint32_t((*bytes)[4 * i + 1]) << 8 |
                            uint32_t((*bytes)[4 * i + 2]) << 16 |
                            uint32_t((*bytes)[4 * i + 3]) << 24);
    return fields;
}

}  // namespace dialogs
