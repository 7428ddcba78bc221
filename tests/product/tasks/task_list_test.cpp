// dknob's task list against real windows of the device: which windows count as programs, how a
// program's windows fold into one entry, what a refresh reports, and the icons.
#include "tasks_probe.h"

#include <algorithm>
#include <filesystem>
#include <set>

using namespace product;

namespace {

const uint32_t kWmApp = 0x8000;
const uint32_t kDestroy = kWmApp + 2, kShow = kWmApp + 4, kEnable = kWmApp + 5;
const uint32_t kWmClose = 0x0010;

std::set<std::u16string> Titles(const std::vector<Task>& tasks)
{
    std::set<std::u16string> titles;
    for (const Task& t : tasks) titles.insert(t.title);
    return titles;
}

const Task* Titled(const std::vector<Task>& tasks, const std::u16string& title)
{
    for (const Task& t : tasks)
        if (t.title == title) return &t;
    return nullptr;
}

// The windows of the device with that title, oldest (lowest handle) first.
std::vector<uint32_t> WindowsTitled(harness::TestDevice& device, const std::u16string& title)
{
    std::vector<uint32_t> found;
    for (const control::WindowInfo& w : device.windows().windows)
        if (w.record.parent == 0 && w.record.text == title) found.push_back(w.record.hwnd);
    std::sort(found.begin(), found.end());
    return found;
}

std::string Str(uint32_t v) { return std::to_string(v); }

TEST(TaskList, ListsOnlyTheWindowsAUserCallsPrograms)
{
    harness::TestDevice device;
    TasksProbe tasks(device);
    tasks.windows({{u"", u"", u"Listed"},
                   {u"h", u"", u"Hidden"},
                   {u"d", u"", u"Disabled"},
                   {u"z", u"", u"No size"},
                   {u"b", u"", u"No client area"},
                   {u"", u"", u""},
                   {u"", u"", u"Pocket PC Emulation"},
                   {u"", u"", u"CursorWindow"},
                   {u"", u"", u"Password"},
                   {u"", u"", u"Turn Off"},
                   {u"", u"", u"Desktop"},
                   {u"", u"menu_worker", u"A menu worker"},
                   {u"", u"MS_SIPBUTTON", u"An input panel button"},
                   {u"", u"Explore", u"An explorer"},
                   {u"", u"", u"desktop"}});
    // Titles are compared whole and with their case: "desktop" is a program.
    EXPECT_EQ(Titles(tasks.refresh()), (std::set<std::u16string>{u"Listed", u"desktop"}));
    // The system's own taskbar and desktop are not listed either, nor the file explorer.
    device.run(u"\\Windows\\fexplore.exe");
    device.advance(200ms);
    EXPECT_EQ(Titles(tasks.refresh()), (std::set<std::u16string>{u"Listed", u"desktop"}));
}

TEST(TaskList, KeepsTitlesOf47CharactersAndComparesThemCut)
{
    harness::TestDevice device;
    TasksProbe tasks(device);
    const std::u16string head = u"A title that goes on and on past what the bar k";   // 47
    ASSERT_EQ(head.size(), 47u);
    tasks.windows({{u"", u"", head + u"eeps: first window"}, {u"", u"", head + u"eeps: second"}});
    std::vector<Task> list = tasks.refresh();
    ASSERT_EQ(list.size(), 1u);   // one process, one title as far as the list can tell
    EXPECT_EQ(list[0].title, head);
    EXPECT_EQ(list[0].className, u"DKWindow");
}

TEST(TaskList, FoldsAProgramsDialogsAndSecondWindowsIntoItsEntry)
{
    harness::TestDevice device;
    TasksProbe tasks(device);
    uint32_t pid = tasks.windows({{u"", u"", u"Main"},
                                  {u"ho", u"Dialog", u"Its dialog"},
                                  {u"", u"", u"Twin"},
                                  {u"", u"", u"Twin"}});
    std::vector<uint32_t> twins = WindowsTitled(device, u"Twin");
    ASSERT_EQ(twins.size(), 2u);
    std::vector<Task> list = tasks.refresh();
    ASSERT_EQ(Titles(list), (std::set<std::u16string>{u"Main", u"Twin"}));
    for (const Task& t : list) EXPECT_EQ(t.pid, pid);
    // The twin made first lies below the other, so the walk meets it last and the entry ends
    // holding it.
    EXPECT_EQ(Titled(list, u"Twin")->window, twins[0]);
    tasks.run("foreground " + Str(twins[0]));
    EXPECT_EQ(Titled(tasks.refresh(), u"Twin")->window, twins[1]);

    // The program opens a dialog and disables its main window meanwhile, as a modal dialog
    // does: the dialog keeps the program's entry and gets none of its own.
    const uint32_t main = tasks.find(u"Main");
    const uint32_t dialog = tasks.find(u"Its dialog");
    device.post(dialog, kShow);
    device.post(main, kEnable, 0);
    device.advance(100ms);
    ASSERT_EQ(device.foreground(), dialog);
    list = tasks.refresh();
    ASSERT_EQ(Titles(list), (std::set<std::u16string>{u"Main", u"Twin"}));
    EXPECT_EQ(Titled(list, u"Main")->window, main);
    // The owner's entry is the active one while its dialog is in front.
    tasks.run("query");
    int mainIndex = Titled(list, u"Main") == &list[0] ? 0 : 1;
    EXPECT_EQ(tasks.value(u"FirstActive"), uint32_t(mainIndex));
}

TEST(TaskList, ListsADontShowWhenInactiveProgramOnlyWhileItIsInFront)
{
    harness::TestDevice device;
    TasksProbe tasks(device);
    tasks.windows({{u"", u"", u"Shy"}});
    tasks.windows({{u"", u"", u"Other"}});
    const uint32_t shy = tasks.find(u"Shy"), other = tasks.find(u"Other");
    tasks.run("flags 2 " + Str(shy));
    std::optional<std::u16string> name =
        device.regString(u"HKEY_CURRENT_USER\\Software\\DKTasks", u"ValueName");
    ASSERT_TRUE(name);
    EXPECT_EQ(device.regDword(u"HKEY_CURRENT_USER\\Software\\Velmora\\DeftKnob", *name), 2u);

    EXPECT_EQ(Titles(tasks.refresh()), (std::set<std::u16string>{u"Other"}));
    tasks.run("foreground " + Str(shy));
    EXPECT_EQ(Titles(tasks.refresh()), (std::set<std::u16string>{u"Shy", u"Other"}));
    tasks.run("foreground " + Str(other));
    EXPECT_EQ(Titles(tasks.refresh()), (std::set<std::u16string>{u"Other"}));
    EXPECT_TRUE(tasks.changed());
}

TEST(TaskList, ReportsAChangeOfWhatTheBarShowsOnly)
{
    harness::TestDevice device;
    TasksProbe tasks(device);
    tasks.windows({{u"", u"", u"In front"}});
    tasks.windows({{u"n", u"", u"Pair"}, {u"n", u"", u"Pair"}});
    std::vector<uint32_t> pair = WindowsTitled(device, u"Pair");
    ASSERT_EQ(pair.size(), 2u);
    ASSERT_EQ(device.foregroundTitle(), u"In front");

    tasks.refresh();
    EXPECT_TRUE(tasks.changed());   // from nothing to two programs
    tasks.refresh();
    EXPECT_FALSE(tasks.changed());

    // The entry's window goes and the program's other window of that title takes its place.
    ASSERT_EQ(Titled(tasks.tasks(), u"Pair")->window, pair[0]);
    device.post(pair[0], kDestroy);
    device.advance(100ms);
    EXPECT_EQ(Titled(tasks.refresh(), u"Pair")->window, pair[1]);
    EXPECT_FALSE(tasks.changed());

    // Another program in front, with the same entries, is a change.
    tasks.run("foreground " + Str(pair[1]));
    EXPECT_EQ(tasks.refresh().size(), 2u);
    EXPECT_TRUE(tasks.changed());

    // A program that ends drops its entry.
    device.post(tasks.find(u"In front"), kDestroy);
    device.advance(100ms);
    EXPECT_EQ(Titles(tasks.refresh()), (std::set<std::u16string>{u"Pair"}));
    EXPECT_TRUE(tasks.changed());
}

TEST(TaskList, AFullListEndsTheWalkOnceItHasMetEveryEntry)
{
    harness::TestDevice device;
    TasksProbe tasks(device);
    std::vector<NewWindow> programs;
    for (int i = 1; i <= 22; ++i) {
        char title[16];
        snprintf(title, sizeof title, "Program %02d", i);
        programs.push_back({u"", u"", Widen(title)});
    }
    tasks.windows(programs);
    std::set<std::u16string> listed = Titles(tasks.refresh());
    EXPECT_EQ(listed.size(), 20u);
    EXPECT_FALSE(listed.count(u"Program 01"));   // the two at the bottom find no place
    EXPECT_FALSE(listed.count(u"Program 02"));
    // The walk ended at the twentieth: the filter was asked about the 19 behind the front one.
    EXPECT_EQ(tasks.value(u"FilterCalls"), 19u);

    // The next walk meets the same twenty and keeps them all.
    EXPECT_EQ(Titles(tasks.refresh()), listed);
    EXPECT_FALSE(tasks.changed());
    EXPECT_EQ(tasks.value(u"FilterCalls"), 19u);

    // A program started while the list is full is not listed, and the list stays as it was.
    tasks.windows({{u"", u"", u"Newcomer"}});
    EXPECT_EQ(Titles(tasks.refresh()), listed);
    EXPECT_TRUE(tasks.changed());   // the foreground window changed
    // Once a program ends there is room again.
    device.post(tasks.find(u"Program 10"), kDestroy);
    device.advance(100ms);
    EXPECT_EQ(tasks.refresh().size(), 19u);
    EXPECT_TRUE(Titles(tasks.refresh()).count(u"Newcomer"));
}

TEST(TaskList, NextTaskMoveToFrontAndFirstActive)
{
    harness::TestDevice device;
    TasksProbe tasks(device);
    tasks.run("query");
    EXPECT_EQ(tasks.value(u"FirstActive"), uint32_t(-1));   // an empty list
    EXPECT_EQ(tasks.value(u"Next"), 0u);

    // Made from T to P, P ends up in front: the walk lists P Q R S T.
    tasks.windows({{u"", u"", u"T"}, {u"", u"", u"S"}, {u"", u"", u"R"}, {u"", u"", u"Q"},
                   {u"", u"", u"P"}});
    auto order = [&] {
        std::u16string s;
        for (const Task& t : tasks.tasks()) s += t.title;
        return s;
    };
    tasks.refresh();
    ASSERT_EQ(order(), u"PQRST");
    tasks.run("query");
    EXPECT_EQ(tasks.value(u"FirstActive"), 0u);
    EXPECT_EQ(tasks.value(u"Next"), tasks.find(u"Q"));

    tasks.run("front 3");
    EXPECT_EQ(order(), u"SPQRT");
    tasks.run("query");
    EXPECT_EQ(tasks.value(u"FirstActive"), 1u);   // P, in front, is now at index 1
    EXPECT_EQ(tasks.value(u"Next"), tasks.find(u"Q"));
    tasks.run("front 7");   // out of range: nothing moves
    EXPECT_EQ(order(), u"SPQRT");

    // With the last entry in front the next is the first; one not listed also gives the first.
    tasks.run("foreground " + Str(tasks.find(u"T")));
    tasks.refresh();
    tasks.run("query");
    EXPECT_EQ(tasks.value(u"Next"), tasks.find(u"S"));
    tasks.run("foreground " + Str(device.windows().desktop));
    tasks.refresh();
    tasks.run("query");
    EXPECT_EQ(tasks.value(u"Next"), tasks.find(u"S"));
    EXPECT_EQ(tasks.value(u"FirstActive"), uint32_t(-1));

    // With one entry there is no next.
    for (const char16_t* t : {u"S", u"P", u"Q", u"R"}) device.post(tasks.find(t), kDestroy);
    device.advance(100ms);
    ASSERT_EQ(tasks.refresh().size(), 1u);
    tasks.run("query");
    EXPECT_EQ(tasks.value(u"Next"), 0u);
}

TEST(TaskList, KnowsTheProgramInFrontByAnotherWindowWithItsLongTitle)
{
    harness::TestDevice device;
    TasksProbe tasks(device);
    const std::u16string title = u"A program whose title is longer than 31";
    tasks.windows({{u"", u"", title}, {u"", u"", title}});
    std::vector<uint32_t> twins = WindowsTitled(device, title);
    ASSERT_EQ(twins.size(), 2u);
    std::vector<Task> list = tasks.refresh();
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(list[0].window, twins[0]);
    ASSERT_EQ(device.foreground(), twins[1]);
    tasks.run("query");
    EXPECT_EQ(tasks.value(u"Active0"), 1u);
}

TEST(TaskList, TakesTheIconsOfPocketOutlookFromItsShortcutsOrItsWindows)
{
    harness::TestDevice device;
    TasksProbe tasks(device);
    for (const char16_t* view : {u"contacts", u"calendar", u"tasks"}) {
        device.run(u"\\Windows\\poutlook.exe", view);
        device.advance(200ms);
    }
    device.run(u"\\Windows\\notes.exe");
    device.advance(200ms);
    std::vector<Task> list = tasks.refresh();
    ASSERT_EQ(Titles(list), (std::set<std::u16string>{u"Contacts", u"Calendar", u"Tasks",
                                                       u"Notes"}));
    auto hash = [&](const std::string& command) {
        tasks.run(command);
        return tasks.value(u"Hash");
    };
    const uint32_t program = hash("filehash \\Windows\\poutlook.exe");
    const Task* contacts = Titled(list, u"Contacts");
    const Task* calendar = Titled(list, u"Calendar");
    const Task* tasksView = Titled(list, u"Tasks");
    const Task* notes = Titled(list, u"Notes");
    EXPECT_EQ(contacts->owned, 1u);
    EXPECT_EQ(hash("iconhash " + Str(contacts->icon)), hash("filehash \\Windows\\addrbook.lnk"));
    EXPECT_EQ(calendar->owned, 1u);
    EXPECT_EQ(hash("iconhash " + Str(calendar->icon)), hash("filehash \\Windows\\calendar.lnk"));
    EXPECT_NE(hash("iconhash " + Str(contacts->icon)), program);
    // The Tasks window has an icon of its own, which stays the window's.
    tasks.run("geticon " + Str(tasksView->window));
    EXPECT_NE(tasksView->icon, 0u);
    EXPECT_EQ(tasksView->icon, tasks.value(u"Icon"));
    EXPECT_EQ(tasksView->owned, 0u);
    EXPECT_EQ(notes->owned, 1u);
    EXPECT_EQ(hash("iconhash " + Str(notes->icon)), hash("filehash \\Windows\\notes.exe"));

    // Icons the list got from the shell go with their entries; a window's own icon stays.
    auto index = [&](const char16_t* title) {
        std::vector<Task> now = tasks.tasks();
        return std::to_string(Titled(now, title) - now.data());
    };
    tasks.run("front " + index(u"Notes"));
    EXPECT_NE(hash("iconhash " + Str(notes->icon)), 0u);   // moving destroys nothing
    tasks.run("remove " + index(u"Contacts"));
    EXPECT_EQ(tasks.value(u"IconValid"), 0u);
    tasks.run("remove " + index(u"Tasks"));
    EXPECT_EQ(tasks.value(u"IconValid"), 1u);
    tasks.refresh();   // both come back, with icons fetched again
    list = tasks.tasks();
    ASSERT_EQ(list.size(), 4u);
    tasks.run("clear");
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(tasks.value(u"IconValid" + Widen(std::to_string(i))), list[i].owned ? 0u : 1u)
            << Narrow(list[i].title);
}

TEST(TaskList, TakesThePhonesIconFromTheFirstOfItsShortcutsThatExists)
{
    harness::TestDevice device;
    TasksProbe tasks(device);
    namespace fs = std::filesystem;
    const fs::path menu = fs::path(device.dir()) / "fs" / "Windows" / "Start Menu";
    ASSERT_TRUE(fs::exists(menu / "Phone.lnk"));
    fs::create_directories(menu / "Programs");
    fs::copy_file(menu / "Phone.lnk", menu / "Programs" / "Phone.lnk",
                  fs::copy_options::overwrite_existing);

    auto hash = [&](const std::string& command) {
        tasks.run(command);
        return tasks.value(u"Hash");
    };
    const uint32_t shortcut = hash("filehash \\Windows\\Start Menu\\Phone.lnk");
    const uint32_t program = hash("filehash \\Windows\\cprog.exe");
    ASSERT_NE(shortcut, program);

    // Each time a new Phone, so that its entry fetches its icon afresh.
    auto phoneIcon = [&] {
        uint32_t pid = device.run(u"\\Windows\\cprog.exe");
        device.advance(200ms);
        std::vector<Task> list = tasks.refresh();
        const Task* phone = Titled(list, u"Phone");
        if (!phone) throw harness::Failure("the Phone is not listed");
        EXPECT_EQ(phone->className, u"Dialog");
        EXPECT_EQ(phone->owned, 1u);
        uint32_t h = hash("iconhash " + Str(phone->icon));
        device.post(phone->window, kWmClose);
        device.waitExit(pid, 2000ms);
        tasks.refresh();
        return h;
    };
    EXPECT_EQ(phoneIcon(), shortcut);
    fs::remove(menu / "Phone.lnk");
    EXPECT_EQ(phoneIcon(), shortcut);   // the one in Programs
    fs::remove(menu / "Programs" / "Phone.lnk");
    EXPECT_EQ(phoneIcon(), program);
}

TEST(TaskList, AHungProgramGetsNoIconButDoesNotHoldUpTheRefresh)
{
    harness::TestDevice device;
    TasksProbe tasks(device);
    tasks.windows({{u"i", u"", u"Sleeper"}, {u"i", u"", u"Sleeper"}},
                  u"\\Tests\\dkpoutlook.exe");
    const uint32_t sleeper = tasks.find(u"Sleeper");
    device.post(sleeper, kWmApp + 1, 30000);   // the program stops reading its messages
    device.advance(20ms);
    tasks.run("refresh", 1000ms);
    std::vector<Task> list = tasks.tasks();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].icon, 0u);

    // Awake again, it is asked again; the icon is its own and stays when the entry takes the
    // program's other window.
    device.advance(31000ms);
    list = tasks.refresh();
    ASSERT_NE(list[0].icon, 0u);
    EXPECT_EQ(list[0].owned, 0u);
    const uint32_t icon = list[0].icon;
    device.post(list[0].window, kDestroy);
    device.advance(100ms);
    list = tasks.refresh();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].icon, icon);
    EXPECT_NE([&] { tasks.run("iconhash " + Str(icon)); return tasks.value(u"Hash"); }(), 0u);
}

}  // namespace

namespace {

TEST(AppFlags, AProgramsMarksAreOneValueThatGoesWithItsLastMark)
{
    harness::TestDevice device;
    TasksProbe tasks(device);
    const std::u16string key = u"HKEY_CURRENT_USER\\Software\\Velmora\\DeftKnob";
    tasks.windows({{u"", u"", u"Marked"}});
    tasks.windows({{u"", u"", u"Marked"}}, u"\\Tests\\dkpoutlook.exe");
    std::vector<uint32_t> marked = WindowsTitled(device, u"Marked");
    ASSERT_EQ(marked.size(), 2u);

    auto mark = [&](uint32_t flags, uint32_t window) {
        tasks.run("flags " + Str(flags) + " " + Str(window));
        return *device.regString(u"HKEY_CURRENT_USER\\Software\\DKTasks", u"ValueName");
    };
    const std::u16string name = mark(1, marked[0]);
    EXPECT_EQ(device.regDword(key, name), 1u);
    EXPECT_EQ(mark(3, marked[0]), name);
    EXPECT_EQ(device.regDword(key, name), 3u);
    mark(2, marked[0]);
    EXPECT_EQ(device.regDword(key, name), 2u);
    mark(0, marked[0]);
    EXPECT_FALSE(device.regDword(key, name));

    // The same title from another executable is another program.
    EXPECT_NE(mark(1, marked[1]), name);
    EXPECT_FALSE(device.regDword(key, name));
}

TEST(TaskList, GivesTheExecutablePathOfAnEntrysProcessCutToTheRoomGiven)
{
    harness::TestDevice device;
    TasksProbe tasks(device);
    tasks.windows({{u"", u"", u"Pathfinder"}});
    ASSERT_EQ(tasks.refresh().size(), 1u);
    struct Case { int index, capacity; bool found; std::u16string path; };
    const Case cases[] = {
        {0, 260, true, u"\\Tests\\dkwindows.exe"},
        {0, 7, true, u"\\Tests"},        // cut to 6 characters and the terminator
        {0, 1, false, u"untouched"},     // no room for a character
        {1, 260, false, u"untouched"},   // no such entry
    };
    for (const Case& c : cases) {
        tasks.run("path " + std::to_string(c.index) + " " + std::to_string(c.capacity));
        EXPECT_EQ(tasks.value(u"PathFound"), uint32_t(c.found)) << c.index << " " << c.capacity;
        EXPECT_EQ(device.regString(u"HKEY_CURRENT_USER\\Software\\DKTasks", u"Path"), c.path);
    }
}

}  // namespace
