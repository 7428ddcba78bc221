// Pocket Outlook's views and the Phone as the shell sees them: one process behind the views,
// the shortcuts beside them with icons of their own, and which windows answer WM_GETICON.
#include "scenario.h"

#include <fstream>
#include <sstream>

using namespace harness;
using namespace peers;

namespace {

const std::u16string kReport = u"HKEY_CURRENT_USER\\Software\\PeerProbe";

std::string DeviceFile(TestDevice& device, const std::string& path)
{
    std::ifstream in(device.dir() + "/fs/" + path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(ShellIcons, ViewsShareOneProcessAndShortcutsStartThem)
{
    TestDevice device;
    uint32_t first = device.run(u"\\Windows\\poutlook.exe", u"contacts");
    device.advance(200ms);
    for (const char16_t* view : {u"calendar", u"tasks", u"CALENDAR"})
        EXPECT_EQ(device.waitExit(device.run(u"\\Windows\\poutlook.exe", view)), 0u);
    device.advance(200ms);
    for (const char16_t* cls : {u"Contacts", u"Calendar", u"Tasks"})
        EXPECT_NE(WindowOf(device, first, cls), 0u) << Narrow(cls);
    EXPECT_EQ(device.foregroundTitle(), u"Calendar");

    // The shortcuts are CE's text shortcuts: the count, '#', the target with its argument and
    // the icon the shell shows for them.
    struct Link { std::string path, text; };
    const Link links[] = {
        {"Windows/addrbook.lnk",
         "57#\\Windows\\poutlook.exe contacts?\\Windows\\poutlook.exe,-102"},
        {"Windows/calendar.lnk",
         "57#\\Windows\\poutlook.exe calendar?\\Windows\\poutlook.exe,-103"},
        {"Windows/Start Menu/Phone.lnk", "42#\\Windows\\cprog.exe?\\Windows\\cprog.exe,-102"},
    };
    for (const Link& l : links) EXPECT_EQ(DeviceFile(device, l.path), l.text);

    // Closing the views one by one ends the program with the last.
    for (const char16_t* cls : {u"Contacts", u"Tasks"})
        device.post(WindowOf(device, first, cls), kWmClose);
    device.advance(300ms);
    EXPECT_TRUE(device.isRunning(first));
    device.post(WindowOf(device, first, u"Calendar"), kWmClose);
    EXPECT_EQ(device.waitExit(first, 1000ms), 0u);
}

TEST(ShellIcons, ShortcutsHaveTheirOwnIconsAndOnlyTasksAnswersGetIcon)
{
    TestDevice device;
    device.run(u"\\Windows\\poutlook.exe", u"contacts");
    device.run(u"\\Windows\\poutlook.exe", u"calendar");
    device.run(u"\\Windows\\poutlook.exe", u"tasks");
    device.advance(300ms);
    EXPECT_EQ(device.waitExit(device.run(u"\\Tests\\peerprobe.exe", u"icons")), 0u);

    auto icon = [&](const char16_t* name) {
        return device.regDword(kReport, std::u16string(u"Icon.") + name).value_or(0xDEAD);
    };
    // The Contacts and Calendar windows have no icon of their own; Tasks has.
    EXPECT_EQ(icon(u"Contacts"), 0u);
    EXPECT_EQ(icon(u"Calendar"), 0u);
    std::vector<uint32_t> icons = {icon(u"poutlook.exe"), icon(u"addrbook.lnk"),
                                   icon(u"calendar.lnk"), icon(u"Tasks")};
    for (uint32_t a : icons) EXPECT_NE(a, 0u);
    for (size_t i = 0; i < icons.size(); ++i)
        for (size_t j = i + 1; j < icons.size(); ++j)
            EXPECT_NE(icons[i], icons[j]) << "icons " << i << " and " << j << " look the same";
    EXPECT_NE(icon(u"cprog.exe"), 0u);
    EXPECT_NE(icon(u"Phone.lnk"), 0u);
    EXPECT_NE(icon(u"cprog.exe"), icon(u"Phone.lnk"));
}

TEST(ShellIcons, PhoneIsADialogTitledPhoneAndComesBackOnASecondStart)
{
    TestDevice device;
    uint32_t phone = device.run(u"\\Windows\\cprog.exe");
    device.advance(200ms);
    std::u16string title = u"Phone";
    uint32_t dialog = WindowOf(device, phone, u"Dialog", &title);
    ASSERT_NE(dialog, 0u);
    device.run(u"\\Windows\\notes.exe");
    device.advance(200ms);
    EXPECT_EQ(device.waitExit(device.run(u"\\Windows\\cprog.exe")), 0u);
    device.advance(100ms);
    EXPECT_EQ(ForegroundPid(device), phone);
}
