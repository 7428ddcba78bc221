#include "tasks_probe.h"

namespace product {

namespace {

const std::u16string kTasksKey = u"HKEY_CURRENT_USER\\Software\\DKTasks";
const std::u16string kWindowsKey = u"HKEY_CURRENT_USER\\Software\\DKWindows";
const uint32_t kWmApp = 0x8000;

std::u16string Indexed(const char16_t* what, size_t i)
{
    return what + Widen(std::to_string(i));
}

}  // namespace

std::string Narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s) out += c < 0x80 ? char(c) : '?';
    return out;
}

std::u16string Widen(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

TasksProbe::TasksProbe(harness::TestDevice& d) : device(d)
{
    device.run(u"\\Tests\\dktasks.exe");
    device.advance(100ms);
    probe_ = device.findWindow(u"DKTasksProbe");
    if (!probe_) throw harness::Failure("the task list probe did not start");
}

void TasksProbe::run(const std::string& command, std::chrono::milliseconds limit)
{
    device.regSetString(kTasksKey, u"Command", Widen(command));
    device.post(probe_, kWmApp);
    ++done_;
    for (auto waited = 0ms; waited <= limit; waited += 20ms) {
        device.advance(20ms);
        if (device.regDword(kTasksKey, u"Done").value_or(0) >= done_) return;
    }
    throw harness::Failure("the probe did not finish \"" + command + "\"");
}

uint32_t TasksProbe::value(const std::u16string& name)
{
    std::optional<uint32_t> v = device.regDword(kTasksKey, name);
    if (!v) throw harness::Failure("the probe reported no " + Narrow(name));
    return *v;
}

std::vector<Task> TasksProbe::tasks()
{
    std::vector<Task> list(value(u"Count"));
    for (size_t i = 0; i < list.size(); ++i) {
        list[i].window = value(Indexed(u"Window", i));
        list[i].pid = value(Indexed(u"Pid", i));
        list[i].icon = value(Indexed(u"Icon", i));
        list[i].owned = value(Indexed(u"Owned", i));
        list[i].title = device.regString(kTasksKey, Indexed(u"Title", i)).value_or(u"?");
        list[i].className = device.regString(kTasksKey, Indexed(u"Class", i)).value_or(u"?");
    }
    return list;
}

std::vector<Task> TasksProbe::refresh()
{
    run("refresh");
    return tasks();
}

bool TasksProbe::changed()
{
    return value(u"Changed") != 0;
}

std::vector<std::u16string> TasksProbe::titles()
{
    std::vector<std::u16string> out;
    for (const Task& t : tasks()) out.push_back(t.title);
    return out;
}

uint32_t TasksProbe::windows(const std::vector<NewWindow>& made, const std::u16string& image)
{
    std::u16string line;
    for (const NewWindow& s : made) {
        if (!line.empty()) line += u"|";
        line += s.flags + u":" + s.className + u":" + s.title;
    }
    uint32_t pid = device.run(image, line);
    device.advance(100ms);
    return pid;
}

uint32_t TasksProbe::find(const std::u16string& title)
{
    for (const control::WindowInfo& w : device.windows().windows)
        if (w.record.parent == 0 && w.record.text == title) return w.record.hwnd;
    return 0;
}

uint32_t TasksProbe::got(const std::u16string& title, const std::u16string& what)
{
    return device.regDword(kWindowsKey, title + u"." + what).value_or(0);
}

}  // namespace product
