#include "HostDevice.h"

namespace dialogs {

void HostDevice::startHost()
{
    host = device.run(kHost);
    device.advance(300ms);
    const std::u16string name = u"DKHostCommands";
    commands = device.findWindow(u"DKHostCommands", &name);
    if (!commands) throw harness::Failure("the host did not start");
}

void HostDevice::stopHost()
{
    if (!host || !device.isRunning(host)) return;
    device.post(commands, kWmClose);
    device.waitExit(host);
    host = commands = 0;
}

void HostDevice::command(uint32_t id)
{
    device.post(commands, kWmCommand, id);
    device.advance(300ms);
}

uint32_t HostDevice::hostState(const std::u16string& name)
{
    device.post(commands, kWmApp);
    device.advance(50ms);
    return device.regDword(kHostKey, name).value_or(0xDEADBEEF);
}

std::vector<proto::WindowRecord> HostDevice::dialogs()
{
    std::vector<proto::WindowRecord> found;
    for (const control::WindowInfo& w : device.windows().windows)
        if (w.record.pid == host && w.record.className == u"Dialog" && w.record.visible &&
            w.record.parent == 0)
            found.push_back(w.record);
    return found;
}

proto::WindowRecord HostDevice::control(uint32_t dialog, std::u16string_view className, int id)
{
    for (const control::WindowInfo& w : device.windows().windows)
        if (w.record.parent == dialog && w.record.className == className && w.record.id == id)
            return w.record;
    throw harness::Failure("no such control");
}

proto::WindowRecord HostDevice::button(uint32_t dialog, const std::u16string& title)
{
    for (const control::WindowInfo& w : device.windows().windows)
        if (w.record.parent == dialog && w.record.className == u"BUTTON" && w.record.text == title)
            return w.record;
    throw harness::Failure("no such button");
}

void HostDevice::tapCentre(const proto::WindowRecord& w)
{
    device.tap((w.window.left + w.window.right) / 2, (w.window.top + w.window.bottom) / 2);
}

void HostDevice::choose(const proto::WindowRecord& list, int item)
{
    tapCentre(list);
    for (int i = 0; i < 5; ++i) device.keyPress(kVkUp);
    for (int i = 0; i < item; ++i) device.keyPress(kVkDown);
    device.keyPress(kVkReturn);
}

void HostDevice::tapDone()
{
    Rect bar = taskbarRect();
    device.tap(bar.right - 13, (bar.top + bar.bottom) / 2);
}

void HostDevice::ctrl(uint8_t vk)
{
    device.key(kVkControl, true);
    device.keyPress(vk);
    device.key(kVkControl, false);
}

std::optional<std::array<int32_t, 6>> HostDevice::storedSettings()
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
