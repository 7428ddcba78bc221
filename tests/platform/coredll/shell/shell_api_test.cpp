// The shell's file-level API on a real temporary image: special folders and shortcuts.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Drives the shell's folder and shortcut calls against a temporary host directory that PPC_FSROOT
// names as the root of the device's file system. Each test starts from a fresh tree holding only
// \Windows, since the fixture builds it before the test body and deletes it afterwards. Write and
// Read reach the same files from the host side without going through the API, so a test can plant
// a file first or check the exact bytes a call left behind.
class ShellApi : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so it needs a writable string, and base can be taken
        // only after it returns.
        std::string tmpl = (fs::temp_directory_path() / "shellapi-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        base = tmpl;
        // The root lies one level below base, so a path climbing one step out of it would land in
        // base, where a test can look for it.
        root = base + "/fs";
        fs::create_directories(root + "/Windows");
        setenv("PPC_FSROOT", root.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("PPC_FSROOT");
        fs::remove_all(base);
    }
    void Write(const std::string& rel, const std::string& text)
    {
        // The temporary stream is closed at the end of this statement, so the text is in the file
        // before the next shell call reads it.
        std::ofstream(root + rel, std::ios::binary) << text;
    }
    std::string Read(const std::string& rel)
    {
        std::ifstream in(root + rel, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::string base, root;
};

TEST_F(ShellApi, SpecialFoldersArePocketPcPathsCreatedOnRequest)
{
    struct Case {
        int csidl;
        std::u16string path;
        std::string host;
    } const cases[] = {
        {CSIDL_STARTUP, u"\\Windows\\StartUp", "/Windows/StartUp"},
        {CSIDL_STARTMENU, u"\\Windows\\Start Menu", "/Windows/Start Menu"},
        {CSIDL_PROGRAMS, u"\\Windows\\Start Menu\\Programs", "/Windows/Start Menu/Programs"},
        {CSIDL_PERSONAL, u"\\My Documents", "/My Documents"},
        {CSIDL_WINDOWS, u"\\Windows", "/Windows"},
        {CSIDL_DESKTOPDIRECTORY, u"\\Windows\\Desktop", "/Windows/Desktop"},
        {CSIDL_FAVORITES, u"\\Windows\\Favorites", "/Windows/Favorites"},
    };
    // A folder's parent comes before it, so that each case starts with its folder missing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        WCHAR path[MAX_PATH];
        ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, c.csidl, FALSE));
        EXPECT_EQ(std::u16string(path), c.path);
        // Without the create argument the call still succeeds and gives the path but makes
        // nothing; only \Windows is there already, from SetUp.
        EXPECT_EQ(fs::is_directory(root + c.host), c.host == "/Windows");
        ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, c.csidl, TRUE));
        EXPECT_TRUE(fs::is_directory(root + c.host));
    }
    WCHAR path[MAX_PATH];
    EXPECT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_FAVORITES | CSIDL_FLAG_CREATE, FALSE));
    EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, path, 0x7F, TRUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // The buffer still held the Favorites path from the call before, so a zero here shows that the
    // failed call emptied it.
    EXPECT_EQ(path[0], 0);
}

TEST_F(ShellApi, AFileInTheWayOfAFolderFailsTheCreation)
{
    Write("/My Documents", "not a folder");
    WCHAR path[MAX_PATH];
    EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, path, CSIDL_PERSONAL, TRUE));
    EXPECT_EQ(Read("/My Documents"), "not a folder");
}

TEST_F(ShellApi, ShortcutsAreWrittenOnceAndReadBackAsStored)
{
    WCHAR link[] = u"\\Windows\\notes.lnk";
    WCHAR target[] = u"\"\\Windows\\notes.exe\"";
    ASSERT_TRUE(SHCreateShortcut(link, target));
    // The count covers the quotes: 18 characters of path and 2 quotes make 20.
    EXPECT_EQ(Read("/Windows/notes.lnk"), "20#\"\\Windows\\notes.exe\"");

    WCHAR other[] = u"\\Windows\\other.exe";
    EXPECT_FALSE(SHCreateShortcut(link, other));   // an existing shortcut is kept
    EXPECT_EQ(Read("/Windows/notes.lnk"), "20#\"\\Windows\\notes.exe\"");

    WCHAR back[MAX_PATH];
    ASSERT_TRUE(SHGetShortcutTarget(link, back, MAX_PATH));
    EXPECT_EQ(std::u16string(back), u"\"\\Windows\\notes.exe\"");
    EXPECT_FALSE(SHGetShortcutTarget(link, back, 20));   // 20 characters need 21
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_TRUE(SHGetShortcutTarget(link, back, 21));
}

TEST_F(ShellApi, BadShortcutsAndTargetsAreRefused)
{
    WCHAR back[MAX_PATH];
    WCHAR missing[] = u"\\Windows\\missing.lnk";
    EXPECT_FALSE(SHGetShortcutTarget(missing, back, MAX_PATH));

    // The space ends the \x02 escape. With no '#' in the text, the file exists but cannot be
    // parsed, unlike the missing one above.
    Write("/Windows/garbage.lnk", "\x01\x02 no count here");
    WCHAR garbage[] = u"\\Windows\\garbage.lnk";
    EXPECT_FALSE(SHGetShortcutTarget(garbage, back, MAX_PATH));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_FORMAT));

    // The refusal comes below MAX_PATH, which is 260, and must leave no file behind.
    std::u16string longTarget(257, u'a');
    WCHAR link[] = u"\\Windows\\long.lnk";
    EXPECT_FALSE(SHCreateShortcut(link, longTarget.data()));
    EXPECT_FALSE(fs::exists(root + "/Windows/long.lnk"));

    // A shortcut path cannot leave the image.
    WCHAR escape[] = u"\\..\\..\\escape.lnk";
    // The result is not checked, because either refusing the path or keeping the file inside the
    // root would do. What counts is that nothing appears one or two levels above the root.
    WCHAR target[] = u"\\Windows\\notes.exe";
    SHCreateShortcut(escape, target);
    EXPECT_FALSE(fs::exists(base + "/escape.lnk"));
    EXPECT_FALSE(fs::exists(fs::path(base).parent_path() / "escape.lnk"));
}

}  // namespace
