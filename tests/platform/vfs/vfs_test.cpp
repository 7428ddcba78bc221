// CE paths map into the image folder case-insensitively and never reach outside it.
#include "vfs/vfs.h"

#include "base/text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace vfs;

namespace {

const std::string kCyrillicDir =
    "/\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD1\x8B";

// An image with a few folders, links that point out of it, and a secret file next to it.
class Image : public testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "vfs-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        base = tmpl;
        root = base + "/fs";
        fs::create_directories(root + "/Windows/StartUp");
        fs::create_directories(root + "/etc");
        fs::create_directories(root + kCyrillicDir);
        fs::create_directories(base + "/outside");
        Write(root + "/Windows/StartUp/x.lnk", "11#\\Windows\\x.exe");
        Write(root + "/Windows/StartUp/Y.LNK", "");
        Write(root + "/Windows/StartUp/a.txt", "hello");
        Write(base + "/outside/secret", "secret");
        fs::create_directory_symlink("/tmp", root + "/tmplink");
        fs::create_directory_symlink("../../", root + "/up");
        fs::create_directory_symlink("../../outside", root + "/Windows/esc");
        fs::create_symlink("../outside/secret", root + "/filelink");
        fs::create_symlink(base + "/outside/created", root + "/dangle");
        fs::create_directory_symlink("StartUp", root + "/Windows/inner");  // stays inside
        ASSERT_EQ(mkfifo((root + "/Windows/pipe").c_str(), 0600), 0);
        struct stat st;
        ASSERT_EQ(stat((base + "/outside/secret").c_str(), &st), 0);
        secretInode = st.st_ino;
    }
    void TearDown() override { fs::remove_all(base); }

    static void Write(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }

    std::string base, root;
    ino_t secretInode = 0;
};

struct Hostile {
    std::u16string path;
    int error;
};

std::vector<Hostile> HostilePaths()
{
    return {
        {u"\\..\\..\\etc\\passwd", kErrorInvalidName},
        {u"..\\x", kErrorInvalidName},
        {u"..", kErrorInvalidName},
        {u"\\Windows\\..\\..\\x", kErrorInvalidName},
        {u"/Windows/../../outside/secret", kErrorInvalidName},
        {u"\\Windows\\...\\x", kErrorInvalidName},
        {u"\\tmplink\\x", kErrorAccessDenied},
        {u"\\TMPLINK", kErrorAccessDenied},
        {u"\\up\\outside\\secret", kErrorAccessDenied},
        {u"\\windows\\ESC\\secret", kErrorAccessDenied},
        {u"\\Windows\\inner\\x.lnk", kErrorAccessDenied},  // links are refused even inside
        {u"\\filelink", kErrorAccessDenied},
        {u"\\dangle", kErrorAccessDenied},
        {u"\\Windows\\pipe", kErrorAccessDenied},
        {u"C:\\Windows", kErrorInvalidName},
        {u"c:secret", kErrorInvalidName},
        {u"\\\\server\\share", kErrorInvalidName},
        {u"//server/share", kErrorInvalidName},
        {u"\\/server", kErrorInvalidName},
        {u"\\\\?\\C:\\x", kErrorInvalidName},
        {u"\\\\.\\pipe\\x", kErrorInvalidName},
        {std::u16string(u"\\Windows\0/../../outside", 23), kErrorInvalidName},
        {u"\\Windows\\a|b", kErrorInvalidName},
        {u"\\Windows\\a*b", kErrorInvalidName},
        {u"\\Windows\\a?b", kErrorInvalidName},
        {u"\\Windows\\<x>", kErrorInvalidName},
        {u"\\Windows\\x\x01", kErrorInvalidName},
        {u"\\Windows\\x\ny", kErrorInvalidName},
        {u"\\" + std::u16string(300, u'a'), kErrorFilenameTooLong},
        {u"\\Windows\\" + std::u16string(256, u'a'), kErrorFilenameTooLong},
        {u"\\Windows\\" + std::u16string(200, u'\u0436'), kErrorFilenameTooLong},  // > NAME_MAX
    };
}

TEST_F(Image, HostilePathsNeverReachOutside)
{
    auto paths = HostilePaths();
    // The host's own absolute spelling of the secret is just a (missing) path inside the image.
    paths.push_back({base::Utf8ToUtf16(base + "/outside/secret"), kErrorPathNotFound});
    for (const auto& h : paths) {
        SCOPED_TRACE(base::Utf16ToUtf8(h.path));
        int error = 0;
        auto r = Resolve(root, h.path, error);
        EXPECT_FALSE(r.has_value()) << r->hostPath;
        EXPECT_EQ(error, h.error);

        for (int flags : {O_RDONLY, O_WRONLY | O_CREAT, O_RDWR | O_CREAT | O_TRUNC}) {
            int fd = OpenResolved(root, h.path, flags, 0600, error);
            EXPECT_LT(fd, 0);
            if (fd >= 0) {
                struct stat st;
                fstat(fd, &st);
                EXPECT_NE(st.st_ino, secretInode) << "opened the file outside the image";
                close(fd);
            }
        }
        int error2;
        EXPECT_FALSE(FindFiles(root, h.path + u"\\*", error2).has_value());
    }
    // Nothing was created or changed outside.
    EXPECT_FALSE(fs::exists(base + "/outside/created"));
    std::ifstream in(base + "/outside/secret");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "secret");
    EXPECT_EQ(std::distance(fs::directory_iterator(base), fs::directory_iterator()), 2);
}

TEST_F(Image, AbsoluteLookingPathsStayInside)
{
    int error;
    auto r = Resolve(root, u"/etc/passwd", error);
    ASSERT_TRUE(r.has_value()) << error;
    EXPECT_EQ(r->hostPath, root + "/etc/passwd");
    EXPECT_FALSE(r->exists);
}

struct Lookup {
    std::u16string path;
    std::string host;  // relative to the root
    bool exists, isDirectory;
};

TEST_F(Image, FindsEntriesIgnoringCase)
{
    const Lookup cases[] = {
        {u"\\WINDOWS\\startup", "/Windows/StartUp", true, true},
        {u"\\windows\\STARTUP\\X.LNK", "/Windows/StartUp/x.lnk", true, false},
        {u"\\Windows\\StartUp\\y.lnk", "/Windows/StartUp/Y.LNK", true, false},
        {u"Windows/StartUp//x.lnk", "/Windows/StartUp/x.lnk", true, false},
        {u"\\Windows\\.\\StartUp\\.", "/Windows/StartUp", true, true},
        {u"\\\u041F\u0420\u041E\u0413\u0420\u0410\u041C\u041C\u042B", kCyrillicDir, true, true},
        {u"\\windows\\New File.TXT", "/Windows/New File.TXT", false, false},
        {u"\\", "", true, true},
        {u"", "", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(base::Utf16ToUtf8(c.path));
        int error = -1;
        auto r = Resolve(root, c.path, error);
        ASSERT_TRUE(r.has_value()) << error;
        EXPECT_EQ(error, 0);
        EXPECT_EQ(r->hostPath, root + c.host);
        EXPECT_EQ(r->exists, c.exists);
        EXPECT_EQ(r->isDirectory, c.isDirectory);
    }
}

TEST_F(Image, MissingOrFileParentIsPathNotFound)
{
    for (auto path :
         {u"\\Windows\\Nope\\x", u"\\Nope\\Deeper\\x", u"\\Windows\\StartUp\\x.lnk\\y"}) {
        int error;
        EXPECT_FALSE(Resolve(root, path, error).has_value());
        EXPECT_EQ(error, kErrorPathNotFound);
    }
    int error;
    EXPECT_FALSE(Resolve(base + "/no-image", u"\\x", error).has_value());
    EXPECT_EQ(error, kErrorPathNotFound);
}

TEST_F(Image, OpensAndCreatesRelativeToTheWalkedFolders)
{
    int error;
    Resolved info;
    int fd = OpenResolved(root, u"\\WINDOWS\\made.TXT", O_WRONLY | O_CREAT | O_EXCL, 0644, error,
                          &info);
    ASSERT_GE(fd, 0) << error;
    EXPECT_EQ(write(fd, "abc", 3), 3);
    close(fd);
    EXPECT_TRUE(fs::exists(root + "/Windows/made.TXT"));
    EXPECT_FALSE(info.exists);

    // Another spelling opens the same file instead of creating a second one.
    fd = OpenResolved(root, u"\\windows\\MADE.txt", O_WRONLY | O_CREAT | O_EXCL, 0644, error);
    EXPECT_LT(fd, 0);
    EXPECT_EQ(error, 80);  // ERROR_FILE_EXISTS
    fd = OpenResolved(root, u"\\windows\\MADE.txt", O_RDONLY | O_CREAT, 0644, error, &info);
    ASSERT_GE(fd, 0);
    char buf[8] = {};
    EXPECT_EQ(read(fd, buf, sizeof buf), 3);
    close(fd);
    EXPECT_TRUE(info.exists);
    EXPECT_FALSE(fs::exists(root + "/Windows/MADE.txt"));

    fd = OpenResolved(root, u"\\Windows\\absent.txt", O_RDONLY, 0, error);
    EXPECT_LT(fd, 0);
    EXPECT_EQ(error, kErrorFileNotFound);
    fd = OpenResolved(root, u"\\", O_RDONLY, 0, error);
    EXPECT_LT(fd, 0);
    EXPECT_EQ(error, kErrorAccessDenied);
}

TEST_F(Image, MapsHostPathsBackToCePaths)
{
    EXPECT_EQ(ToCePath(root, root + "/Windows/StartUp/x.lnk"), u"\\Windows\\StartUp\\x.lnk");
    EXPECT_EQ(ToCePath(root + "/", root + "/Windows"), u"\\Windows");
    EXPECT_EQ(ToCePath(root, root), u"\\");
    EXPECT_EQ(ToCePath(root, root + "/"), u"\\");
    EXPECT_EQ(ToCePath(root, base + "/outside/secret"), u"");
    EXPECT_EQ(ToCePath(root, root + "/../outside/secret"), u"");
    EXPECT_EQ(ToCePath(root, base + "/fsx/thing"), u"");  // a sibling sharing the prefix
    EXPECT_EQ(ToCePath(root, "/etc/passwd"), u"");
    EXPECT_EQ(ToCePath(root, root + kCyrillicDir + "/a.exe"),
              u"\\\u041F\u0440\u043E\u0433\u0440\u0430\u043C\u043C\u044B\\a.exe");
    // The root reached through a link, the file by its real path (as /proc reports modules).
    fs::create_directory_symlink(root, base + "/rootlink");
    std::string real = fs::canonical(root).string();
    EXPECT_EQ(ToCePath(base + "/rootlink", real + "/Windows/StartUp/x.lnk"),
              u"\\Windows\\StartUp\\x.lnk");
    EXPECT_EQ(ToCePath(base + "/rootlink", real + "/Windows/new.exe"), u"\\Windows\\new.exe");
}

TEST(Pattern, MatchesCeWildcards)
{
    const struct {
        const char16_t* pattern;
        const char16_t* name;
        bool match;
    } cases[] = {
        {u"*", u"anything.txt", true},
        {u"*.*", u"noext", true},
        {u"*.*", u"a.b.c", true},
        {u"*.lnk", u"x.LNK", true},
        {u"*.lnk", u"x.lnk.bak", false},
        {u"*.lnk", u"lnk", false},
        {u"?.txt", u"a.txt", true},
        {u"?.txt", u"ab.txt", false},
        {u"a*b*c", u"aXXbYYc", true},
        {u"a*b*c", u"aXXbYY", false},
        {u"x.*", u"x", true},
        {u"X.*", u"x.exe", true},
        {u"\u0436*", u"\u0416\u0416", true},
        {u"exact.txt", u"EXACT.TXT", true},
        {u"exact.txt", u"exact.tx", false},
        {u"", u"", true},
        {u"**a", u"bba", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchPattern(c.pattern, c.name), c.match)
            << base::Utf16ToUtf8(c.pattern) << " vs " << base::Utf16ToUtf8(c.name);
}

std::vector<std::u16string> Names(const std::vector<DirEntry>& entries)
{
    std::vector<std::u16string> names;
    for (const auto& e : entries)
        names.push_back(e.name);
    return names;
}

TEST_F(Image, ListsFoldersWithCeNamesAndWildcards)
{
    int error;
    auto lnk = FindFiles(root, u"\\windows\\startup\\*.LNK", error);
    ASSERT_TRUE(lnk.has_value()) << error;
    EXPECT_EQ(Names(*lnk), (std::vector<std::u16string>{u"x.lnk", u"Y.LNK"}));

    auto all = FindFiles(root, u"/Windows/StartUp/*", error);
    ASSERT_TRUE(all.has_value());
    ASSERT_EQ(all->size(), 3u);
    EXPECT_EQ((*all)[0].name, u"a.txt");
    EXPECT_EQ((*all)[0].size, 5u);
    EXPECT_FALSE((*all)[0].isDirectory);
    EXPECT_GT((*all)[0].writeNs, 0);

    // Links, FIFOs and host names that are not CE names are left out.
    Write(root + "/Windows/bad:name", "");
    auto windows = FindFiles(root, u"\\Windows\\*.*", error);
    ASSERT_TRUE(windows.has_value());
    EXPECT_EQ(Names(*windows), (std::vector<std::u16string>{u"StartUp"}));
    EXPECT_TRUE((*windows)[0].isDirectory);

    auto top = FindFiles(root, u"*", error);
    ASSERT_TRUE(top.has_value());
    EXPECT_EQ(top->size(), 3u);  // etc, Windows, the Cyrillic folder

    auto one = FindFiles(root, u"\\Windows\\StartUp\\X.lnk", error);
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(Names(*one), (std::vector<std::u16string>{u"x.lnk"}));
    auto none = FindFiles(root, u"\\Windows\\StartUp\\*.zzz", error);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());

    EXPECT_FALSE(FindFiles(root, u"\\Nope\\*", error).has_value());
    EXPECT_EQ(error, kErrorPathNotFound);
    EXPECT_FALSE(FindFiles(root, u"\\Windows\\StartUp\\a.txt\\*", error).has_value());
    EXPECT_EQ(error, kErrorPathNotFound);
    EXPECT_FALSE(FindFiles(root, u"\\Windows\\a|*", error).has_value());
    EXPECT_EQ(error, kErrorInvalidName);
}

TEST_F(Image, StatsALocation)
{
    fs::permissions(root + "/Windows/StartUp/a.txt", fs::perms::owner_read);
    int error;
    auto loc = Locate(root, u"\\windows\\startup\\A.TXT", error);
    ASSERT_TRUE(loc.has_value());
    auto entry = StatLocation(*loc, error);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->name, u"a.txt");
    EXPECT_EQ(entry->size, 5u);
    EXPECT_TRUE(entry->readOnly);
}

TEST(ClientRoot, ComesFromTheEnvironment)
{
    unsetenv("PPC_FSROOT");
    EXPECT_EQ(ClientRoot(), "");
    setenv("PPC_FSROOT", "/dev/image/fs", 1);
    EXPECT_EQ(ClientRoot(), "/dev/image/fs");
    unsetenv("PPC_FSROOT");
}

TEST(Errors, MapHostErrnoToWin32)
{
    EXPECT_EQ(Win32Error(ENOENT), 2);
    EXPECT_EQ(Win32Error(ENOTDIR), 3);
    EXPECT_EQ(Win32Error(EACCES), 5);
    EXPECT_EQ(Win32Error(EEXIST), 80);
    EXPECT_EQ(Win32Error(ENOSPC), 112);
    EXPECT_EQ(Win32Error(ENOTEMPTY), 145);
    EXPECT_EQ(Win32Error(EOVERFLOW), 31);
}

}  // namespace
