// dknob's setup library on a device, through the device's installer: what it does after
// installing, before removal and after it, and the program path it builds from the install
// directory.
#include "dknob_device.h"

#include <filesystem>
#include <fstream>
#include <set>

using namespace product;

namespace {

namespace fs = std::filesystem;

const std::u16string kProbe = u"\\Tests\\dkprobe.exe";
const std::u16string kCaller = u"\\Tests\\dksetupcall.exe";
const std::u16string kBarStandIn = u"\\Tests\\dkbarstandin.exe";
const std::u16string kBarStandInKey = u"HKEY_CURRENT_USER\\Software\\DKBarStandIn";
const std::string kPackageName = "Deft Knob";

fs::path HostPath(DknobDevice& d, const std::string& devicePath)
{
    fs::path path = fs::path(d.device.dir()) / "fs";
    std::string rest = devicePath;
    for (char& c : rest)
        if (c == '\\') c = '/';
    return path / rest.substr(1);
}

std::u16string HelpTitle(DknobDevice& d)
{
    const control::WindowList list = d.device.windows();
    for (const control::WindowInfo& w : list.windows)
        if (w.record.className == u"PegHelp") return w.record.text;
    return u"<no help>";
}

bool KeyExists(DknobDevice& d, const std::string& key)
{
    std::string text;
    d.device.control().regExport(&text);
    return text.find("[" + key + "]") != std::string::npos;
}

void Uninstall(DknobDevice& d)
{
    std::vector<std::string> log;
    control::Result r = d.device.control().uninstall(kPackageName, &log);
    ASSERT_TRUE(r.ok) << r.error;
}

TEST(Setup, InstallingOpensTheHelpAtItsIntroductionAndStartsTheProgram)
{
    DknobDevice d("wm6", /*keepStarted=*/true);
    EXPECT_TRUE(fs::exists(HostPath(d, "\\Windows\\dknob.htm")));
    ASSERT_EQ(d.running(kHelpViewer).size(), 1u);
    d.device.advance(300ms);
    EXPECT_EQ(HelpTitle(d), u"Deft Knob");
    EXPECT_EQ(d.device.foregroundTitle(), u"Deft Knob");

    ASSERT_EQ(d.running(kDknob).size(), 1u);
    EXPECT_NE(d.waitForTaskBar(), 0u);

    // The main menu's Help opens the same page at its contents.
    d.device.run(kHelpViewer, u"file:dknob.htm#main_contents");
    d.device.advance(300ms);
    EXPECT_EQ(HelpTitle(d), u"Contents");
}

TEST(Setup, InstallingAgainWhileItRunsTogglesItsTaskBar)
{
    DknobDevice d("wm6", /*keepStarted=*/true);
    ASSERT_NE(d.waitForTaskBar(), 0u);
    d.device.advance(600ms);
    const std::vector<uint32_t> first = d.running(kDknob);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_FALSE(d.overlay().bar.visible);

    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "second install" : "third install");
        // The running program's file is in use and stays as it is; the installer still calls
        // the setup library when it is done.
        control::Result r = d.device.control().install(DKNOB_PACKAGE);
        EXPECT_TRUE(r.ok || r.error.find("dknob.exe") != std::string::npos) << r.error;
        d.device.advance(600ms);
        EXPECT_EQ(d.running(kDknob), first);   // the new one handed off and ended
        EXPECT_EQ(d.overlay().bar.visible, shown);
    }
    size_t ended = 0;
    for (const proto::ProcessRecord& p : d.device.control().processes())
        if (p.image == kDknob && p.state == proto::kProcessExited) {
            EXPECT_EQ(p.exitCode, 1u);
            ++ended;
        }
    EXPECT_EQ(ended, 2u);
}

// Removal asks the running program to quit; afterwards nothing of what it made at run time is
// left: the auto-start shortcut, the settings, the marks and the dictionary's path.
TEST(Setup, RemovalEndsTheRunningProgramAndLeavesNothingItMade)
{
    DknobDevice d("wm6", /*keepStarted=*/true);
    ASSERT_NE(d.waitForTaskBar(), 0u);
    const std::vector<uint32_t> running = d.running(kDknob);
    ASSERT_EQ(running.size(), 1u);

    EXPECT_EQ(d.device.waitExit(d.device.run(kProbe, u"autostart 1")), 0u);
    EXPECT_EQ(d.device.waitExit(d.device.run(kProbe, u"save 1 1 900 0 3 1")), 0u);
    d.device.regSetDword(kProgramKey, u"CP12345", 1);
    d.device.regSetString(kProgramKey, u"Dictionary", u"\\Program Files\\Lexicard\\lexicard.exe");
    const fs::path shortcut = HostPath(d, "\\Windows\\StartUp\\Deft Knob.lnk");
    ASSERT_TRUE(fs::exists(shortcut));
    // What the package itself made besides the files: the Start menu's entry and a value.
    const fs::path menu = HostPath(d, "\\Windows\\Start Menu\\Programs\\Deft Knob.lnk");
    std::ifstream link(menu, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(link), {}),
              "36#\"\\Program Files\\Deft Knob\\dknob.exe\"");
    EXPECT_EQ(d.device.regString(u"HKEY_LOCAL_MACHINE\\Software\\Velmora\\DeftKnob", u"InstallDir"),
              u"\\Program Files\\Deft Knob");

    Uninstall(d);
    EXPECT_EQ(d.device.waitExit(running[0]), 0u);
    EXPECT_FALSE(fs::exists(shortcut));
    EXPECT_FALSE(KeyExists(d, "HKEY_CURRENT_USER\\Software\\Velmora\\DeftKnob"));
    EXPECT_FALSE(fs::exists(HostPath(d, "\\Program Files\\Deft Knob\\dknob.exe")));
    EXPECT_FALSE(fs::exists(HostPath(d, "\\Windows\\dknob.htm")));
    EXPECT_FALSE(fs::exists(menu));
    EXPECT_FALSE(KeyExists(d, "HKEY_LOCAL_MACHINE\\Software\\Velmora"));
}

TEST(Setup, RemovalClosesATaskBarThatDoesNotQuitAfterATenthOfASecond)
{
    struct Case {
        const char16_t* mode;
        bool closed;   // WM_CLOSE follows
    };
    const Case cases[] = {{u"stay", true}, {u"quit", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode, c.mode + 4));
        DknobDevice d;
        uint32_t standIn = d.device.run(kBarStandIn, std::u16string(c.mode) + u" DKTaskBar");
        d.device.advance(200ms);
        Uninstall(d);
        EXPECT_EQ(d.device.waitExit(standIn), 0u);
        std::optional<std::u16string> messages = d.device.regString(kBarStandInKey, u"Messages");
        ASSERT_TRUE(messages);
        std::u16string expected;
        size_t at = messages->find(u'@');
        ASSERT_NE(at, std::u16string::npos);
        ASSERT_EQ(messages->substr(0, at), u"1225");
        size_t end = messages->find(u',');
        const unsigned long t =
            std::stoul(std::string(messages->begin() + long(at) + 1,
                                   end == std::u16string::npos ? messages->end()
                                                               : messages->begin() + long(end)));
        if (c.closed) {
            std::string tail = "16@" + std::to_string(t + 100);
            EXPECT_EQ(std::string(messages->begin() + long(end) + 1, messages->end()), tail);
        } else {
            EXPECT_EQ(end, std::u16string::npos);
        }
        // Asked before the installer removed the program's files.
        EXPECT_EQ(d.device.regDword(kBarStandInKey, u"ProgramThere"), 1u);
    }
}

// The program frozen with its task bar window in the taskbar (a stand-in in its place, stuck on
// a lock, reading no message): the quit request and WM_CLOSE go unanswered, and the removal
// ends it, says so, and removes its files. The package then installs and runs again.
TEST(Setup, RemovalEndsAFrozenProgramAndSaysSo)
{
    DknobDevice d;
    const fs::path program = HostPath(d, "\\Program Files\\Deft Knob\\dknob.exe");
    fs::copy_file(HostPath(d, "\\Tests\\dkbarstandin.exe"), program,
                  fs::copy_options::overwrite_existing);
    const uint32_t frozen = d.device.run(kDknob, u"freeze DKTaskBar");
    d.device.advance(200ms);
    ASSERT_TRUE(d.device.isRunning(frozen));
    const std::u16string barName = u"DKTaskBar";
    ASSERT_NE(d.device.findWindow(u"DKBarStandIn", &barName), 0u);

    std::vector<std::string> log;
    control::Result r = d.device.control().uninstall(kPackageName, &log);
    ASSERT_TRUE(r.ok) << r.error;
    std::string said;
    for (const std::string& line : log) said += line + "\n";
    EXPECT_NE(said.find("\\Program Files\\Deft Knob\\dknob.exe did not quit when asked; it was "
                        "ended"),
              std::string::npos)
        << said;
    EXPECT_FALSE(d.device.isRunning(frozen));
    EXPECT_EQ(d.device.exitCode(frozen), 1u);   // TerminateProcess's code, not its own
    EXPECT_EQ(d.device.regString(kBarStandInKey, u"Messages"), u"");
    EXPECT_EQ(d.device.findWindow(u"DKBarStandIn", &barName), 0u);
    EXPECT_FALSE(fs::exists(program));

    // Installing starts the program again, and its smart button closes a program.
    ASSERT_TRUE(d.device.control().install(DKNOB_PACKAGE).ok);
    ASSERT_NE(d.waitForTaskBar(), 0u);
    d.device.advance(600ms);
    ASSERT_EQ(d.running(kDknob).size(), 1u);
    const OverlayWindow button = d.overlay().button;
    const uint32_t notes = d.device.run(u"\\Windows\\notes.exe");
    d.device.advance(500ms);
    ASSERT_EQ(d.device.foregroundTitle(), u"Notes");
    d.device.tap((button.rect.left + button.rect.right) / 2,
                 (button.rect.top + button.rect.bottom) / 2);
    d.device.advance(1000ms);
    EXPECT_FALSE(d.device.isRunning(notes));
}

TEST(Setup, RemovalSendsNothingWhenTheProgramDoesNotRun)
{
    // Names that are not the task bar's: the comparison is exact.
    for (const char16_t* name : {u"dktaskbar", u"DKTaskBar2", u"DKTask"}) {
        SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
        DknobDevice d;
        uint32_t standIn = d.device.run(kBarStandIn, std::u16string(u"stay ") + name);
        d.device.advance(200ms);
        Uninstall(d);
        EXPECT_EQ(d.device.regString(kBarStandInKey, u"Messages"), u"");
        EXPECT_TRUE(d.device.isRunning(standIn));
    }
}

// The program path is the install directory, one backslash, "dknob.exe"; a path that would not
// fit in 260 characters starts nothing rather than a cut one.
TEST(Setup, TheProgramPathFollowsTheInstallDirectory)
{
    DknobDevice d;
    const std::string longFolder = "\\Long\\" + std::string(200, 'x') + "\\" + std::string(42, 'y');
    ASSERT_EQ(longFolder.size(), 249u);
    const std::string longer = longFolder + "z";
    for (const std::string& folder : {std::string("\\Tests\\Setup"), longFolder, longer}) {
        fs::create_directories(HostPath(d, folder));
        fs::copy_file(HostPath(d, "\\Tests\\dksetupcall.exe"), HostPath(d, folder + "\\dknob.exe"));
    }
    fs::copy_file(HostPath(d, "\\Tests\\dksetupcall.exe"), HostPath(d, "\\Windows\\dknob.exe"));

    auto wide = [](const std::string& s) { return std::u16string(s.begin(), s.end()); };
    struct Case {
        std::string directory;
        std::optional<std::string> started;   // none: nothing
    };
    const Case cases[] = {
        {"\\Tests\\Setup", "\\Tests\\Setup\\dknob.exe"},
        {"\\Tests\\Setup\\", "\\Tests\\Setup\\dknob.exe"},
        {"", "\\Windows\\dknob.exe"},
        {longFolder, longFolder + "\\dknob.exe"},          // 259 characters
        {longFolder + "\\", longFolder + "\\dknob.exe"},   // the same with its own backslash
        {longer, std::nullopt},                            // 260: does not fit
        // Cut to fit, this would name the program in the long folder.
        {longFolder + "\\dknob.exe\\more", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.directory + "\"");
        std::set<uint32_t> before;
        for (const proto::ProcessRecord& p : d.device.control().processes()) before.insert(p.pid);
        uint32_t caller = d.device.run(kCaller, u"call " + wide(c.directory));
        EXPECT_EQ(d.device.waitExit(caller), 0u);
        d.device.advance(300ms);
        std::vector<std::u16string> started;
        for (const proto::ProcessRecord& p : d.device.control().processes())
            if (!before.count(p.pid) && p.pid != caller && p.image != kHelpViewer)
                started.push_back(p.image);
        if (c.started) {
            EXPECT_EQ(started, std::vector<std::u16string>{wide(*c.started)});
        } else {
            EXPECT_TRUE(started.empty());
        }
    }
}

}  // namespace
