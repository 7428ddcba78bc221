// The client's CE file API on a real temporary image.
#include "file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Exercises the CE file calls against a throwaway directory tree on the host, built afresh for
// each test and found through the PPC_FSROOT environment variable. Tests plant and inspect files
// directly on the host and make the calls under test with CE-style backslash paths, so one side
// checks the other. The tree also holds a sibling directory beside the root, where a path that got
// out of the root would leave a trace. Much of the checking concerns names that match whatever
// their case, and the last error each call leaves, which is read before another call can replace
// it.
class FileApi : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so the template has to be a writable string;
        // afterwards tmpl holds the real directory name.
        std::string tmpl = (fs::temp_directory_path() / "fileapi-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        base = tmpl;
        root = base + "/fs";
        fs::create_directories(root + "/Windows/StartUp");
        // This lies beside root, not under it, so tests can assert that it is still empty after
        // attempts to leave the root.
        fs::create_directories(base + "/outside");
        // This has to be set before the first file call of a test, since CE paths are resolved
        // beneath it: \Windows becomes root + "/Windows".
        setenv("PPC_FSROOT", root.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("PPC_FSROOT");
        // Read-only entries must not stop the clean-up.
        for (auto& e : fs::recursive_directory_iterator(base))
            if (!e.is_symlink())
                fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
        // remove_all deletes a symbolic link itself and not its target, so the links some tests
        // plant need no special handling here.
        fs::remove_all(base);
    }

    // Bypasses the API and replaces any existing content. rel starts with a slash and is
    // case-sensitive on the host. The temporary stream closes at the end of the statement, so the
    // text is in the file before the next call.
    void Write(const std::string& rel, const std::string& text)
    {
        std::ofstream(root + rel, std::ios::binary) << text;
    }
    // A file that cannot be opened reads as an empty string, just like an empty file; where the
    // difference matters, check fs::exists as well.
    std::string Read(const std::string& rel)
    {
        std::ifstream in(root + rel, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // flags carries both FILE_ATTRIBUTE_ and FILE_FLAG_ values, as the sixth argument of
    // CreateFileW does.
    static HANDLE Open(const char16_t* path, DWORD access, DWORD disposition, DWORD flags = 0)
    {
        return CreateFileW(path, access, FILE_SHARE_READ, nullptr, disposition, flags, nullptr);
    }
    static void Close(HANDLE h) { EXPECT_TRUE(coredll::CloseLocalFileHandle(h)); }

    std::string base, root;
};

// One CreateFileW case: the state before the call, and the result, last error and file content
// expected after it.
struct Disposition {
    const char* what;
    DWORD disposition;
    bool existsBefore;
    bool succeeds;
    // Compared on success too: opening or replacing an existing file with an "always" disposition
    // succeeds and still sets ERROR_ALREADY_EXISTS.
    DWORD lastError;
    const char* contentAfter;  // nullptr: no file afterwards
};

// The valid dispositions run from 1 to 5, so 0 and 6 test both sides of the range. Those rows also
// show that a rejected value neither touches an existing file nor creates a new one.
const Disposition kDispositions[] = {
    {"create new", CREATE_NEW, false, true, ERROR_SUCCESS, ""},
    {"create new over existing", CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
    {"create always", CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
    {"create always over existing", CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
    {"open existing, missing", OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
    {"open existing", OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
    {"open always, missing", OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
    {"open always, existing", OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
    {"truncate existing, missing", TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
    {"truncate existing", TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
    {"no disposition", 0, true, false, ERROR_INVALID_PARAMETER, "old"},
    {"unknown disposition", 6, false, false, ERROR_INVALID_PARAMETER, nullptr},
};

TEST_F(FileApi, CreateFileFollowsEachDisposition)
{
    for (const auto& d : kDispositions) {
        SCOPED_TRACE(d.what);
        // The previous row may have left either spelling behind, and on a case-sensitive host they
        // are two separate files. Removing a missing file is no error.
        fs::remove(root + "/Windows/f.txt");
        fs::remove(root + "/Windows/F.TXT");
        if (d.existsBefore)
            Write("/Windows/f.txt", "old");
        // An unlikely value, so that a row expecting ERROR_SUCCESS passes only if the call itself
        // resets the last error.
        SetLastError(12345);
        // The path differs in case from the planted f.txt. For "create always over existing",
        // f.txt holds "old" beforehand; the call succeeds with ERROR_ALREADY_EXISTS, f.txt ends up
        // empty and no F.TXT appears.
        HANDLE h = Open(u"\\WINDOWS\\F.TXT", GENERIC_READ | GENERIC_WRITE, d.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, d.succeeds);
        EXPECT_EQ(GetLastError(), d.lastError);
        if (h != INVALID_HANDLE_VALUE)
            Close(h);
        // An existing file is used under its own name; a new one gets the name as spelled.
        const char* name = d.existsBefore ? "/Windows/f.txt" : "/Windows/F.TXT";
        const char* other = d.existsBefore ? "/Windows/F.TXT" : "/Windows/f.txt";
        if (d.contentAfter) {
            EXPECT_EQ(Read(name), d.contentAfter);
        } else {
            EXPECT_FALSE(fs::exists(root + name));
        }
        // Catches a second file created under the other spelling. This relies on a host file
        // system that tells the two names apart.
        EXPECT_FALSE(fs::exists(root + other));
    }
}

TEST_F(FileApi, CreateFileRefusesWhatItCannotOpen)
{
    // The errors separate the reasons for refusal: a missing parent is ERROR_PATH_NOT_FOUND, a
    // directory or a link leading out of the root is ERROR_ACCESS_DENIED, and ".." above the root
    // or a drive letter is ERROR_INVALID_NAME. The last row fails because truncating needs write
    // access.
    const struct {
        const char16_t* path;
        DWORD access, disposition, error;
    } cases[] = {
        {u"\\Missing\\f.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {u"\\Windows", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {u"\\Windows", GENERIC_WRITE, OPEN_ALWAYS, ERROR_ACCESS_DENIED},
        {u"\\", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {u"\\..\\outside\\x", GENERIC_WRITE, CREATE_ALWAYS, ERROR_INVALID_NAME},
        {u"\\escape\\x", GENERIC_WRITE, CREATE_ALWAYS, ERROR_ACCESS_DENIED},
        {u"\\dangle", GENERIC_WRITE, CREATE_ALWAYS, ERROR_ACCESS_DENIED},
        {u"C:\\x", GENERIC_WRITE, CREATE_ALWAYS, ERROR_INVALID_NAME},
        {u"\\Windows\\f.txt", GENERIC_READ, TRUNCATE_EXISTING, ERROR_INVALID_PARAMETER},
    };
    fs::create_directory_symlink(base + "/outside", root + "/escape");
    // The target does not exist, so a create that followed this link would make a new file in the
    // outside directory.
    fs::create_symlink(base + "/outside/made", root + "/dangle");
    // The file has to exist so that the TRUNCATE_EXISTING row fails for its access mode and not
    // for a missing file.
    Write("/Windows/f.txt", "x");
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(Open(c.path, c.access, c.disposition), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_TRUE(fs::is_empty(base + "/outside"));
    EXPECT_EQ(CreateFileW(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    unsetenv("PPC_FSROOT");  // a process the server did not start has no file system
    // f.txt is still on the host, so the failure comes from the unset variable alone.
    EXPECT_EQ(Open(u"\\Windows\\f.txt", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}

// The steps share one handle, and each depends on the file position and length left by the one
// before, so they cannot be reordered freely.
TEST_F(FileApi, ReadsWritesSeeksAndTruncates)
{
    HANDLE h = Open(u"\\Windows\\data.bin", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
    EXPECT_EQ(n, 11u);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), 0u);
    char buf[32] = {};
    ASSERT_TRUE(ReadFile(h, buf, 5, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "hello");
    // The read of 5 bytes left the position at 5; one more skips the space and lands on 6, the
    // "w".
    EXPECT_EQ(SetFilePointer(h, 1, nullptr, FILE_CURRENT), 6u);
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "world");
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));  // end of file is no error
    EXPECT_EQ(n, 0u);

    // The position is 11 here, so moving back 20 would give -9. The next seek counts from the end
    // and does not depend on where this failure leaves the pointer.
    EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NEGATIVE_SEEK));
    // 11 - 5 = 6, and SetEndOfFile cuts the file at the current position, leaving "hello " with
    // its trailing space.
    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
    ASSERT_TRUE(SetEndOfFile(h));
    // Starts as a nonzero value to show that GetFileSize really writes the high half.
    DWORD high = 99;
    EXPECT_EQ(GetFileSize(h, &high), 6u);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, 7), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    // 64-bit positions through the high part.
    LONG hi = 1;
    // The position is (1 << 32) + 16 = 4294967312; the return value is its low half, and hi
    // receives the high half. Since a low half can equal INVALID_SET_FILE_POINTER, the last error
    // has to be cleared on success, here from the ERROR_INVALID_PARAMETER set just above.
    EXPECT_EQ(SetFilePointer(h, 16, &hi, FILE_BEGIN), 16u);
    EXPECT_EQ(hi, 1);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    // A move of zero from the current position is a query: hi goes in as 0 and comes back as 1.
    hi = 0;
    EXPECT_EQ(SetFilePointer(h, 0, &hi, FILE_CURRENT), 16u);
    EXPECT_EQ(hi, 1);
    EXPECT_TRUE(FlushFileBuffers(h));
    Close(h);
    // Seeking beyond the end without writing does not lengthen the file, so the 6 bytes remain.
    EXPECT_EQ(Read("/Windows/data.bin"), "hello ");

    // Access is checked per handle.
    HANDLE ro = Open(u"\\Windows\\data.bin", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(ro, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(WriteFile(ro, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(SetEndOfFile(ro));
    Close(ro);
    HANDLE wo = Open(u"\\Windows\\data.bin", GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(wo, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(ReadFile(wo, buf, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    Close(wo);
}

TEST_F(FileApi, HandlesAreLocalValuesThatDieOnClose)
{
    Write("/Windows/a", "a");
    HANDLE a = Open(u"\\Windows\\a", GENERIC_READ, OPEN_EXISTING);
    HANDLE b = Open(u"\\Windows\\a", GENERIC_READ, OPEN_EXISTING);
    // File handles lie strictly between 0x40000000 and 0x80000000, a range that sets them apart
    // from other handle values.
    for (HANDLE h : {a, b}) {
        auto v = reinterpret_cast<uintptr_t>(h);
        EXPECT_GT(v, 0x40000000u);
        EXPECT_LT(v, 0x80000000u);
    }
    EXPECT_NE(a, b);
    EXPECT_TRUE(coredll::CloseLocalFileHandle(a));
    // A closed value must not be accepted again, even while another handle to the same file is
    // open.
    EXPECT_FALSE(coredll::CloseLocalFileHandle(a));
    char c;
    DWORD n;
    EXPECT_FALSE(ReadFile(a, &c, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    ASSERT_TRUE(ReadFile(b, &c, 1, &n, nullptr));  // the other handle is untouched
    EXPECT_EQ(c, 'a');
    Close(b);
    // Null, the all-ones value, a number below the file range, and the range's lower bound, which
    // is itself not a valid handle.
    for (HANDLE bogus : {HANDLE(nullptr), INVALID_HANDLE_VALUE, HANDLE(uintptr_t(0x1234)),
                         HANDLE(uintptr_t(0x40000000))}) {
        EXPECT_FALSE(coredll::CloseLocalFileHandle(bogus));
        EXPECT_EQ(GetFileSize(bogus, nullptr), INVALID_FILE_SIZE);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    }

    // The flag takes effect at close and not at open, so the file is visible on the host until
    // then.
    HANDLE temp = Open(u"\\Windows\\temp.tmp", GENERIC_WRITE, CREATE_NEW,
                       FILE_FLAG_DELETE_ON_CLOSE);
    ASSERT_NE(temp, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(fs::exists(root + "/Windows/temp.tmp"));
    Close(temp);
    EXPECT_FALSE(fs::exists(root + "/Windows/temp.tmp"));
}

TEST_F(FileApi, AttributesAndTheReadOnlyFlag)
{
    Write("/Windows/f.txt", "content");
    EXPECT_EQ(GetFileAttributesW(u"\\windows\\F.txt"), DWORD(FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesW(u"\\Windows"), DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributesW(u"\\"), DWORD(FILE_ATTRIBUTE_DIRECTORY));
    // A missing last component gives ERROR_FILE_NOT_FOUND, while a missing directory on the way
    // gives ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(GetFileAttributesW(u"\\Windows\\none"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesW(u"\\None\\none"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));

    ASSERT_TRUE(SetFileAttributesW(u"\\Windows\\f.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesW(u"\\Windows\\f.txt"), DWORD(FILE_ATTRIBUTE_READONLY));
    // Read-only is enforced by the API itself, whoever the host user is.
    for (DWORD disposition : {OPEN_EXISTING, CREATE_ALWAYS, TRUNCATE_EXISTING}) {
        EXPECT_EQ(Open(u"\\Windows\\f.txt", GENERIC_WRITE, disposition), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    }
    EXPECT_FALSE(DeleteFileW(u"\\Windows\\f.txt"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    Write("/Windows/g.txt", "g");
    EXPECT_FALSE(CopyFileW(u"\\Windows\\g.txt", u"\\Windows\\f.txt", FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // None of the refused opens, the delete or the copy may have truncated the file before
    // noticing the flag.
    EXPECT_EQ(Read("/Windows/f.txt"), "content");
    HANDLE ro = Open(u"\\Windows\\f.txt", GENERIC_READ, OPEN_EXISTING);
    EXPECT_NE(ro, INVALID_HANDLE_VALUE);
    Close(ro);

    // FILE_ATTRIBUTE_NORMAL clears the read-only flag, which is what lets the delete below
    // succeed.
    ASSERT_TRUE(SetFileAttributesW(u"\\Windows\\f.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesW(u"\\Windows\\f.txt"), DWORD(FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileW(u"\\Windows\\f.txt"));

    HANDLE made = Open(u"\\Windows\\ro.txt", GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_READONLY);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    DWORD n;
    EXPECT_TRUE(WriteFile(made, "x", 1, &n, nullptr));  // the creating handle may still write
    Close(made);
    EXPECT_EQ(GetFileAttributesW(u"\\Windows\\ro.txt"), DWORD(FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(SetFileAttributesW(u"\\Windows\\none", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileApi, CreatesAndRemovesDirectories)
{
    EXPECT_TRUE(CreateDirectoryW(u"\\windows\\New", nullptr));
    EXPECT_TRUE(fs::is_directory(root + "/Windows/New"));
    // Names that differ only in case collide, although the host itself would allow both
    // directories.
    EXPECT_FALSE(CreateDirectoryW(u"\\WINDOWS\\NEW", nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    // Only the last component is created; missing parents are not filled in.
    EXPECT_FALSE(CreateDirectoryW(u"\\Missing\\New", nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));

    Write("/Windows/New/f", "f");
    EXPECT_FALSE(RemoveDirectoryW(u"\\Windows\\New"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIR_NOT_EMPTY));
    // Each removal call refuses the other kind of entry with its own error: ERROR_DIRECTORY for a
    // file given to RemoveDirectoryW, ERROR_ACCESS_DENIED for a directory given to DeleteFileW.
    EXPECT_FALSE(RemoveDirectoryW(u"\\Windows\\New\\f"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIRECTORY));
    EXPECT_FALSE(DeleteFileW(u"\\Windows\\New"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // Empties the directory, without which RemoveDirectoryW below would still fail with
    // ERROR_DIR_NOT_EMPTY.
    EXPECT_TRUE(DeleteFileW(u"\\Windows\\new\\F"));
    EXPECT_FALSE(DeleteFileW(u"\\Windows\\new\\F"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(RemoveDirectoryW(u"\\Windows\\new"));
    EXPECT_FALSE(fs::exists(root + "/Windows/New"));
    EXPECT_FALSE(RemoveDirectoryW(u"\\Windows\\new"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(RemoveDirectoryW(u"\\"));
}

TEST_F(FileApi, CopiesFiles)
{
    // 200000 bytes is more than three 64 KiB blocks, so a copy that stopped after one such block
    // would be noticed.
    Write("/Windows/src.txt", std::string(200000, 'q'));
    // Dropping the host's write permission is what makes the source read-only to the API; the copy
    // is expected to inherit that along with the modification time.
    fs::permissions(root + "/Windows/src.txt", fs::perms::owner_read);
    ASSERT_TRUE(CopyFileW(u"\\WINDOWS\\SRC.TXT", u"\\Windows\\StartUp\\copy.txt", TRUE));
    EXPECT_EQ(Read("/Windows/StartUp/copy.txt"), std::string(200000, 'q'));
    EXPECT_EQ(GetFileAttributesW(u"\\Windows\\StartUp\\copy.txt"), DWORD(FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(fs::last_write_time(root + "/Windows/StartUp/copy.txt"),
              fs::last_write_time(root + "/Windows/src.txt"));

    Write("/Windows/other.txt", "other");
    EXPECT_FALSE(CopyFileW(u"\\Windows\\other.txt", u"\\Windows\\StartUp\\COPY.TXT", TRUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
    // The copy inherited the read-only flag, and overwriting a read-only target is refused, so the
    // flag has to go first.
    ASSERT_TRUE(SetFileAttributesW(u"\\Windows\\StartUp\\copy.txt", FILE_ATTRIBUTE_NORMAL));
    ASSERT_TRUE(CopyFileW(u"\\Windows\\other.txt", u"\\Windows\\StartUp\\COPY.TXT", FALSE));
    EXPECT_EQ(Read("/Windows/StartUp/copy.txt"), "other");
    EXPECT_FALSE(fs::exists(root + "/Windows/StartUp/COPY.TXT"));

    // Both paths name the same file. The copy must be refused before the target is truncated, or
    // the source would be lost; the content check below confirms that.
    EXPECT_FALSE(CopyFileW(u"\\Windows\\other.txt", u"\\windows\\OTHER.txt", FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(Read("/Windows/other.txt"), "other");
    EXPECT_FALSE(CopyFileW(u"\\Windows\\none", u"\\Windows\\x", FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(CopyFileW(u"\\Windows\\StartUp", u"\\Windows\\x", FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(CopyFileW(u"\\Windows\\other.txt", u"\\None\\x", FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}

TEST_F(FileApi, MovesAndRenames)
{
    Write("/Windows/a.txt", "a");
    Write("/Windows/b.txt", "b");
    // B.TXT matches the existing b.txt, and a move does not replace its target.
    EXPECT_FALSE(MoveFileW(u"\\Windows\\a.txt", u"\\Windows\\B.TXT"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    // The new name matches the source itself, which must not count as an existing target.
    ASSERT_TRUE(MoveFileW(u"\\Windows\\a.txt", u"\\Windows\\A.TXT"));  // a change of case
    EXPECT_TRUE(fs::exists(root + "/Windows/A.TXT"));
    EXPECT_FALSE(fs::exists(root + "/Windows/a.txt"));
    ASSERT_TRUE(MoveFileW(u"\\windows\\a.txt", u"\\Windows\\StartUp\\moved.txt"));
    EXPECT_EQ(Read("/Windows/StartUp/moved.txt"), "a");
    ASSERT_TRUE(MoveFileW(u"\\Windows\\StartUp", u"\\Boot"));  // folders move with their files
    EXPECT_EQ(Read("/Boot/moved.txt"), "a");
    EXPECT_FALSE(MoveFileW(u"\\Windows\\none", u"\\Windows\\x"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(MoveFileW(u"\\Windows\\b.txt", u"\\..\\outside\\b.txt"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME));
    EXPECT_TRUE(fs::is_empty(base + "/outside"));
}

// Returns the matching names in the order the API gives them. If the search cannot start, the
// result is empty and *error, when given, receives the last error; otherwise *error is left alone.
std::vector<std::u16string> FindAll(const char16_t* pattern, DWORD* error = nullptr)
{
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(pattern, &data);
    if (h == INVALID_HANDLE_VALUE) {
        if (error)
            *error = GetLastError();
        return names;
    }
    // FindFirstFileW has already filled data with the first match, so the name is stored before
    // asking for the next, which overwrites data.
    do
        names.emplace_back(data.cFileName);
    while (FindNextFileW(h, &data));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    EXPECT_FALSE(FindClose(h));
    return names;
}

TEST_F(FileApi, FindsFilesByPattern)
{
    Write("/Windows/StartUp/a.lnk", "12345");
    Write("/Windows/StartUp/B.LNK", "");
    Write("/Windows/StartUp/c.txt", "");
    fs::create_directory(root + "/Windows/StartUp/Sub.lnk");
    // The expected order ignores case: by plain character codes B.LNK would come before a.lnk.
    // Directories match the pattern like files.
    EXPECT_EQ(FindAll(u"\\windows\\startup\\*.lnk"),
              (std::vector<std::u16string>{u"a.lnk", u"B.LNK", u"Sub.lnk"}));
    // Three files and one directory; "." and ".." are not listed.
    EXPECT_EQ(FindAll(u"\\Windows\\StartUp\\*").size(), 4u);

    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(u"\\Windows\\StartUp\\A.LNK", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_GT(reinterpret_cast<uintptr_t>(h), 0x40000000u);
    EXPECT_FALSE(coredll::CloseLocalFileHandle(h));  // not a file handle
    EXPECT_EQ(std::u16string(data.cFileName), u"a.lnk");
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_EQ(data.dwFileAttributes, DWORD(FILE_ATTRIBUTE_NORMAL));
    struct statx st;
    ASSERT_EQ(statx(AT_FDCWD, (root + "/Windows/StartUp/a.lnk").c_str(), 0, STATX_MTIME, &st), 0);
    uint64_t ticks = (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) |
                     data.ftLastWriteTime.dwLowDateTime;
    // A FILETIME counts 100 ns ticks from 1601, while the host counts seconds and nanoseconds from
    // 1970; the constant is the gap between the two in ticks. A host time of 1 s and 500 ns gives
    // 10000000 + 5 on top of it, or 116444736010000005.
    EXPECT_EQ(ticks, uint64_t(st.stx_mtime.tv_sec) * 10000000 + st.stx_mtime.tv_nsec / 100 +
                         116444736000000000ULL);
    EXPECT_TRUE(FindClose(h));

    ASSERT_NE(h = FindFirstFileW(u"\\Windows\\StartUp\\sub.*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_TRUE(FindClose(h));

    DWORD error = 0;
    EXPECT_TRUE(FindAll(u"\\Windows\\StartUp\\*.zzz", &error).empty());
    EXPECT_EQ(error, DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(FindAll(u"\\Nowhere\\*", &error).empty());
    EXPECT_EQ(error, DWORD(ERROR_PATH_NOT_FOUND));
    EXPECT_TRUE(FindAll(u"\\..\\*", &error).empty());
    EXPECT_EQ(error, DWORD(ERROR_INVALID_NAME));
    EXPECT_FALSE(FindNextFileW(INVALID_HANDLE_VALUE, &data));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(FileApi, ReportsFileTimesAndTheVolume)
{
    HANDLE h = Open(u"\\Windows\\t.txt", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME written{0x12345600, 0x01d00000};  // some time in 2014
    // Null pointers leave the creation and access times out, so only the last write time is set.
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &written));
    FILETIME got{};
    ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &got));
    // The time must come back tick for tick, which requires a host file system that stores times
    // to 100 ns or finer.
    EXPECT_EQ(got.dwLowDateTime, written.dwLowDateTime);
    EXPECT_EQ(got.dwHighDateTime, written.dwHighDateTime);
    BY_HANDLE_FILE_INFORMATION info;
    ASSERT_TRUE(GetFileInformationByHandle(h, &info));
    EXPECT_EQ(info.dwFileAttributes, DWORD(FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(info.nNumberOfLinks, 1u);
    Close(h);

    ULARGE_INTEGER avail, total, free;
    ASSERT_TRUE(GetDiskFreeSpaceExW(u"\\Windows", &avail, &total, &free));
    EXPECT_GT(total.QuadPart, 0u);
    EXPECT_LE(avail.QuadPart, total.QuadPart);
    EXPECT_FALSE(GetDiskFreeSpaceExW(u"\\None", &avail, &total, &free));

    WCHAR buf[MAX_PATH];
    // On success the result is the length without the terminator: 6 characters for \Temp\.
    EXPECT_EQ(GetTempPathW(MAX_PATH, buf), 6u);
    EXPECT_EQ(std::u16string(buf), u"\\Temp\\");
    // When the buffer is too small, the result is the size needed including the terminator, 6 + 1
    // = 7.
    EXPECT_EQ(GetTempPathW(3, buf), 7u);
}

}  // namespace
