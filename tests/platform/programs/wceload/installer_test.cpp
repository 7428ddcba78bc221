// The device's installer, driven as `ppc install` drives it: host cabinets and package folders
// copied into the device and handed to \Windows\wceload.exe.
#include "CabWriter.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
using harness::TestDevice;

// Registry key the tests share with the setup library: the tests write Probe and Cancel here and
// read back Calls and a value per export. Take cuts the key out of its snapshots, so writing here
// does not count as a change to the device.
const std::u16string kReport = u"HKEY_CURRENT_USER\\Software\\InstallerTest";

// A file that cannot be opened reads as an empty string, just like an empty file, so a comparison
// with expected text fails instead of throwing.
std::string ReadHostFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes the parent folders first, because ofstream does not, and replaces a file already there.
// The temporary stream closes at the end of its statement, so the bytes are written out before the
// caller goes on to use the device.
void WriteHostFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// ASCII prefix test. The casts matter: std::tolower is undefined for negative values, and a char
// above 0x7F may be negative.
bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// Everything a package could change: the device's files, except \Temp (where packages are
// unpacked and the installer's log goes), and the registry, except the test library's report.
struct Snapshot {
    std::map<std::string, std::string> files;  // relative path -> contents ("<folder>" for folders)
    // The registry export as text, with the report key's sections cut out.
    std::string registry;
};

// Reads the device from two sides: its files straight from the host folder behind them, and its
// registry through an export by the control connection. Two snapshots are meant to be compared
// with Changes.
Snapshot Take(TestDevice& device)
{
    Snapshot s;
    fs::path root = fs::path(device.dir()) / "fs";
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        std::string rel = fs::relative(it->path(), root).string();
        // Matches \Temp in any case, but also names that merely begin that way. The size and slash
        // tests below sort them out: "Temp" and "Temp/x" are skipped, while "Template.txt" has 'l'
        // at index 4 and is kept.
        if (StartsWithNoCase(rel, "Temp")) {
            // Must come before the continue: it tells the iterator not to enter the folder on its
            // next step.
            if (it->is_directory() && rel.size() == 4) it.disable_recursion_pending();
            if (rel.size() == 4 || rel[4] == '/') continue;
        }
        // symlink_status looks at the link itself, so a link to a folder is recorded as "<link>"
        // and not as "<folder>". The iterator does not follow such links either, so what lies
        // behind one is not in the snapshot.
        auto st = it->symlink_status();
        if (fs::is_symlink(st))
            s.files[rel] = "<link>";
        else if (fs::is_directory(st))
            s.files[rel] = "<folder>";
        else
            s.files[rel] = ReadHostFile(it->path());
    }
    std::string text;
    device.control().regExport(&text);
    // Keep every section but the report key's.
    size_t at = 0;
    while (at < text.size()) {
        // A section runs up to the next '[' at the start of a line. For "[A]\nx\n[B]\ny\n" the
        // search finds 5, next becomes 6, and the first section is "[A]\nx\n" with its line break.
        // The last section runs to the end of the text.
        size_t next = text.find("\n[", at);
        next = next == std::string::npos ? text.size() : next + 1;
        std::string section = text.substr(at, next - at);
        // The prefix has no closing bracket, so the sections of subkeys below the report key are
        // dropped as well.
        if (!StartsWithNoCase(section, "[HKEY_CURRENT_USER\\Software\\InstallerTest"))
            s.registry += section;
        at = next;
    }
    return s;
}

// What changed between two snapshots, one line per difference ("" when nothing did).
std::string Changes(const Snapshot& before, const Snapshot& after)
{
    std::string out;
    // Folders and links have marker texts as contents, so a file that turned into a folder of the
    // same name shows up as changed.
    for (const auto& [path, bytes] : after.files) {
        auto it = before.files.find(path);
        if (it == before.files.end())
            out += "added " + path + "\n";
        else if (it->second != bytes)
            out += "changed " + path + "\n";
    }
    // The first loop cannot see names that exist only in the older snapshot, so a second pass
    // finds what was removed.
    for (const auto& [path, bytes] : before.files)
        if (!after.files.count(path)) out += "removed " + path + "\n";
    // The registry is compared as one text, so both versions are printed whole for the reader to
    // compare.
    if (before.registry != after.registry)
        out += "registry changed:\n--- before\n" + before.registry + "--- after\n" + after.registry;
    return out;
}

// A package folder on the host.
class HostPackage {
public:
    // Empties the folder first, so a package contains just what this object puts in it. Two
    // objects with the same parent and folder name share one folder on disk: making the second
    // wipes the first one's files, so the first has to be installed before that.
    HostPackage(const fs::path& parent, const std::string& folder) : path_(parent / folder)
    {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    // This and the methods below return the object itself, so a package can be put together in one
    // chained expression.
    HostPackage& manifest(const std::string& text) { return file("manifest.txt", text); }
    HostPackage& file(const std::string& name, const std::string& bytes)
    {
        WriteHostFile(path_ / name, bytes);
        return *this;
    }
    // The copy is called testsetup.dll because that is the name the SetupLibrary line of kManifest
    // gives.
    HostPackage& setupLibrary()
    {
        fs::copy_file(TEST_SETUP_LIBRARY, path_ / "testsetup.dll",
                      fs::copy_options::overwrite_existing);
        return *this;
    }
    // The host path, as the control connection takes it. The object holds nothing but this path,
    // so a copy refers to the same folder, and destroying either leaves the folder in place.
    std::string path() const { return path_.string(); }

private:
    fs::path path_;
};

// The expected results below are tied to this text: 2 File lines, 1 Shortcut and 3 Registry lines
// give the counts in the installer's summary. HKCU and HKEY_CURRENT_USER are two spellings of one
// root, so Version and Path must land in the same key, and %InstallDir% must be expanded in
// destinations, shortcut targets and string data alike.
const char kManifest[] =
    "# A package with a setup library, files in new and existing folders, a shortcut and values\n"
    "Name=Test Package\n"
    "Provider=Installer Tests\n"
    "InstallDir=\\Program Files\\Test Package\n"
    "SetupLibrary=testsetup.dll\n"
    "File=readme.txt|%InstallDir%\\readme.txt\n"
    "File=tool.dat|\\Windows\\Test Tools\\Deep\\tool.dat\n"
    "Shortcut=\\Windows\\Start Menu\\Programs\\Test Package.lnk|%InstallDir%\\readme.txt\n"
    "Registry=HKCU\\Software\\Test Vendor\\Test Package|Version|dword|0x102\n"
    "Registry=HKEY_CURRENT_USER\\Software\\Test Vendor\\Test Package|Path|sz|%InstallDir%\n"
    "Registry=HKLM\\Software\\Test Vendor|Blob|binary|01,02,ff\n";

// googletest builds a new fixture object for each test, so each test starts with a device of its
// own and nothing installed by another.
class Installer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Probe names a file the package installs. The setup library reports whether it exists at
        // each call, which shows whether that call came before or after the copying or the
        // deleting.
        device.regSetString(kReport, u"Probe", u"\\Program Files\\Test Package\\readme.txt");
    }

    HostPackage package(const std::string& folder = "test.pkg")
    {
        return HostPackage(packages_, folder);
    }
    // Rebuilds the folder from nothing on each call, so installing testPackage() twice in a test
    // installs the same content twice.
    HostPackage testPackage()
    {
        HostPackage p = package();
        // The chained contents are C strings, which end at the first zero byte. The data of
        // tool.dat has none, so all three bytes arrive.
        p.manifest(kManifest)
            .setupLibrary()
            .file("readme.txt", "Read me.\r\n")
            .file("tool.dat", "\x01\x02\x03");
        return p;
    }
    // said, when given, receives the lines the installer prints; success and the error text are in
    // the result.
    control::Result install(const HostPackage& p, std::vector<std::string>* said = nullptr)
    {
        return device.control().install(p.path(), said);
    }
    control::Result uninstall(const std::string& name, std::vector<std::string>* said = nullptr)
    {
        return device.control().uninstall(name, said);
    }
    // A missing value reads as "(none)", which keeps it apart from one that is there but empty, as
    // Calls is after a test clears it.
    std::u16string report(const std::u16string& name)
    {
        return device.regString(kReport, name).value_or(u"(none)");
    }
    // Takes forward slashes and no leading one: joining an absolute path with operator/ would
    // replace the device's folder instead of extending it.
    fs::path hostPath(const std::string& relative)
    {
        return fs::path(device.dir()) / "fs" / relative;
    }

    // Has to stay declared before packages_, whose initializer calls device.dir(): members are
    // initialized in the order of their declaration.
    TestDevice device;

private:
    // Beside the device's folder, not in it, so building a package does not show in a snapshot.
    fs::path packages_ = fs::path(device.dir()).parent_path() / "packages";
};

// Goes through a whole life on one device: install, install over it, remove, and try to remove
// again. The snapshot from before the first step is the measure for the state after the removal.
TEST_F(Installer, InstallsCallingTheSetupLibraryAroundTheCopyAndRemovesExactlyWhatItMade)
{
    Snapshot before = Take(device);
    std::vector<std::string> said;
    control::Result r = install(testPackage(), &said);
    ASSERT_TRUE(r.ok) << r.error;
    // An assertion that stops the test, since back() on an empty vector is undefined.
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(),
              "installed Test Package in \\Program Files\\Test Package: 2 files, 1 shortcuts, "
              "3 registry values");

    EXPECT_EQ(ReadHostFile(hostPath("Program Files/Test Package/readme.txt")), "Read me.\r\n");
    EXPECT_EQ(ReadHostFile(hostPath("Windows/Test Tools/Deep/tool.dat")), "\x01\x02\x03");
    std::string link = ReadHostFile(hostPath("Windows/Start Menu/Programs/Test Package.lnk"));
    // The target is quoted because its path contains spaces. The search begins at the '#', so the
    // count in front of it is not checked.
    EXPECT_NE(link.find("#\"\\Program Files\\Test Package\\readme.txt\""), std::string::npos)
        << link;
    // The manifest writes this number as 0x102, so hexadecimal input must be understood. A missing
    // value comes back as an empty optional, which does not equal any number.
    EXPECT_EQ(
        device.regDword(u"HKEY_CURRENT_USER\\Software\\Test Vendor\\Test Package", u"Version"),
        0x102u);
    EXPECT_EQ(device.regString(u"HKEY_CURRENT_USER\\Software\\Test Vendor\\Test Package", u"Path"),
              u"\\Program Files\\Test Package");
    EXPECT_EQ(device.regBinary(u"HKEY_LOCAL_MACHINE\\Software\\Test Vendor", u"Blob"),
              (std::vector<uint8_t>{0x01, 0x02, 0xff}));

    // Install_Init before anything is copied, Install_Exit after, in the installer's process.
    EXPECT_EQ(report(u"Calls"), u"Install_Init,Install_Exit");
    // The probe file is absent, so the call came before the copying; previous=0 says no earlier
    // installation was found.
    EXPECT_EQ(
        report(u"Install_Init"),
        u"parent=installer first=1 previous=0 dir=\\Program Files\\Test Package probe=absent");
    // The probe file is present now, so the files were in place before this call. The zeros are
    // the failure counts the call was given.
    EXPECT_EQ(report(u"Install_Exit"),
              u"parent=installer dir=\\Program Files\\Test Package failed=0,0,0,0,0 probe=present");

    // Installing again goes over the first installation, and says so.
    r = install(testPackage());
    ASSERT_TRUE(r.ok) << r.error;
    // Only previous and probe differ from the first time: the earlier installation is recognized,
    // and its files are still there when Install_Init runs.
    EXPECT_EQ(
        report(u"Install_Init"),
        u"parent=installer first=1 previous=1 dir=\\Program Files\\Test Package probe=present");

    r = uninstall("Test Package", &said);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(said.back(), "removed Test Package");
    // Calls adds up over the whole test. No uninstall call stands between the two installations,
    // so installing again does not run the removal half of the library.
    EXPECT_EQ(report(u"Calls"),
              u"Install_Init,Install_Exit,Install_Init,Install_Exit,Uninstall_Init,Uninstall_Exit");
    // The opposite order to installing: the probe file is still present at Uninstall_Init and gone
    // by Uninstall_Exit.
    EXPECT_EQ(report(u"Uninstall_Init"),
              u"parent=installer dir=\\Program Files\\Test Package probe=present");
    EXPECT_EQ(report(u"Uninstall_Exit"), u"parent=installer probe=absent");
    // One removal has to undo both installations, including the folders and keys they created.
    // Comparing with the empty string makes a failure print each difference.
    EXPECT_EQ(Changes(before, Take(device)), "");

    r = uninstall("Test Package");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Test Package is not installed");
}

// Puts the user's own things next to the package's in three places: a folder older than the
// package, a folder the package made, and a registry key it made.
TEST_F(Installer, RemovalKeepsWhatThePackageDidNotMake)
{
    WriteHostFile(hostPath("Program Files/Test Package/settings.ini"),
                  "mine");  // the folder was there
    ASSERT_TRUE(install(testPackage()).ok);
    // Written after the installation, into a folder the package created. That folder must now
    // survive the removal, while the empty Deep below it still goes.
    WriteHostFile(hostPath("Windows/Test Tools/notes.txt"), "also mine");
    // A value of the user's in the package's own key: the key has to stay for it, though the
    // package's Version in the same key is deleted.
    device.regSetDword(u"HKEY_CURRENT_USER\\Software\\Test Vendor\\Test Package", u"UserSetting",
                       7);

    std::vector<std::string> said;
    control::Result r = uninstall("Test Package", &said);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(ReadHostFile(hostPath("Program Files/Test Package/settings.ini")), "mine");
    EXPECT_FALSE(fs::exists(hostPath("Program Files/Test Package/readme.txt")));
    EXPECT_EQ(ReadHostFile(hostPath("Windows/Test Tools/notes.txt")), "also mine");
    EXPECT_FALSE(fs::exists(hostPath("Windows/Test Tools/Deep")));
    EXPECT_EQ(
        device.regDword(u"HKEY_CURRENT_USER\\Software\\Test Vendor\\Test Package", u"UserSetting"),
        7u);
    // Tests whether the optional holds a value, not what it is, so a leftover Version of 0 would
    // fail here too.
    EXPECT_FALSE(
        device.regDword(u"HKEY_CURRENT_USER\\Software\\Test Vendor\\Test Package", u"Version"));
    EXPECT_FALSE(device.regBinary(u"HKEY_LOCAL_MACHINE\\Software\\Test Vendor", u"Blob"));
    // The lines are joined because the message about the kept folder may stand anywhere in the
    // output.
    std::string all;
    for (const auto& line : said) all += line + "\n";
    EXPECT_NE(all.find("kept \\Windows\\Test Tools: it holds files the package did not install"),
              std::string::npos)
        << all;
}

// The second version drops old.txt, keeps both.txt and adds new.txt, which covers a file made by
// the first only, by both and by the second only.
TEST_F(Installer, ReinstallingKeepsTrackOfWhatEitherVersionMade)
{
    HostPackage v1 = package();
    v1.manifest(
          "Name=Versions\nInstallDir=\\Program Files\\Versions\n"
          "File=old.txt|%InstallDir%\\old.txt\nFile=both.txt|%InstallDir%\\both.txt\n")
        .file("old.txt", "1")
        .file("both.txt", "1");
    Snapshot before = Take(device);
    ASSERT_TRUE(install(v1).ok);
    // Uses the same host folder as v1 and empties it, which is why v1 is installed before this
    // line.
    HostPackage v2 = package();
    v2.manifest(
          "Name=Versions\nInstallDir=\\Program Files\\Versions\n"
          "File=both.txt|%InstallDir%\\both.txt\nFile=new.txt|%InstallDir%\\new.txt\n")
        .file("both.txt", "2")
        .file("new.txt", "2");
    control::Result r = install(v2);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(ReadHostFile(hostPath("Program Files/Versions/both.txt")), "2");
    ASSERT_TRUE(uninstall("versions").ok);  // names are case-insensitive, like device files
    // old.txt is not in the second manifest, so an empty difference shows that the first
    // installation was not forgotten when the second replaced it.
    EXPECT_EQ(Changes(before, Take(device)), "");
}

// One way to break a manifest. The test matches message as a part of the error, so a row needs
// only the text that tells its case apart.
struct Refusal {
    const char* what;
    const char* entry;    // line 4 of the manifest, after Name, InstallDir and one good File
    const char* message;  // what the installer says about it
};

const Refusal kRefusals[] = {
    {"a line that is no entry", "this line is not an entry",
     "manifest.txt line 4: expected Key=value, found 'this line is not an entry'"},
    {"an unknown entry", "Colour=blue", "manifest.txt line 4: unknown entry 'Colour'"},
    {"a missing file", "File=missing.txt|%InstallDir%\\missing.txt",
     "manifest.txt line 4: the package has no file 'missing.txt'"},
    {"a destination above the root", "File=a.txt|%InstallDir%\\..\\..\\..\\etc\\passwd",
     "manifest.txt line 4: destination '\\Program Files\\Broken\\..\\..\\..\\etc\\passwd' is "
     "outside the device"},
    {"a drive path", "File=a.txt|C:\\Windows\\a.txt",
     "manifest.txt line 4: destination 'C:\\Windows\\a.txt' is not a device path"},
    {"a network path", "File=a.txt|\\\\server\\share\\a.txt",
     "manifest.txt line 4: destination '\\\\server\\share\\a.txt' is a network or device path"},
    {"a source with a path", "File=..\\secret.txt|%InstallDir%\\secret.txt",
     "manifest.txt line 4: source '..\\secret.txt' must be a plain file name"},
    {"a folder of the device that is a link out of it", "File=a.txt|\\Outside\\a.txt",
     "manifest.txt line 4: destination \\Outside\\a.txt is outside the device or cannot be "
     "reached"},
    {"a file the package did not make", "File=a.txt|\\My Documents\\keep.txt",
     "manifest.txt line 4: destination \\My Documents\\keep.txt already exists and was not "
     "installed by this package"},
    {"a file in the way of a folder", "File=a.txt|\\My Documents\\keep.txt\\a.txt",
     "\\My Documents\\keep.txt is a file, not a folder"},
    {"two files to one destination", "File=a.txt|\\PROGRAM FILES\\broken\\A.TXT",
     "manifest.txt line 4: destination '\\PROGRAM FILES\\broken\\A.TXT' is already made by line 3"},
    {"a file where the package makes a folder", "File=a.txt|%InstallDir%",
     "manifest.txt line 4: destination '\\Program Files\\Broken' is a folder the package makes"},
    {"an unknown macro", "File=a.txt|%CE1%\\a.txt",
     "manifest.txt line 4: destination '%CE1%\\a.txt' uses an unknown folder macro %CE1%"},
    {"an unknown value type", "Registry=HKCU\\Software\\Broken|V|qword|1",
     "manifest.txt line 4: unknown value type 'qword' (sz, dword or binary)"},
    {"a dword too large", "Registry=HKCU\\Software\\Broken|V|dword|4294967296",
     "manifest.txt line 4: dword data '4294967296' is not a number"},
    {"binary data that is not hex", "Registry=HKCU\\Software\\Broken|V|binary|0g",
     "manifest.txt line 4: binary data '0g' is not hex bytes"},
    {"a value name with a control character", "Registry=HKCU\\Software\\Broken|a\tb|sz|x",
     "manifest.txt line 4: a registry value name holds a control character"},
    {"an unknown registry root", "Registry=HKEY_NOWHERE\\X|V|sz|x",
     "manifest.txt line 4: registry key 'HKEY_NOWHERE\\X' does not start with HKEY_LOCAL_MACHINE"},
    {"a value that was there before",
     "Registry=HKCU\\Software\\Microsoft\\Shell|AnalogClock|dword|1",
     "manifest.txt line 4: registry value "
     "HKEY_CURRENT_USER\\Software\\Microsoft\\Shell|AnalogClock already exists"},
    {"a shortcut that is not a .lnk", "Shortcut=\\Windows\\a.txt|%InstallDir%\\a.txt",
     "manifest.txt line 4: shortcut '\\Windows\\a.txt' must end in .lnk"},
    {"text that is not UTF-8", "Provider=\xff\xfe", "manifest.txt line 4: is not UTF-8 text"},
    {"a second name", "Name=Other", "manifest.txt line 4: Name is given again (first on line 1)"},
    {"a setup library that is not one", "SetupLibrary=a.txt",
     "cannot load the setup library \\Temp\\broken.pkg\\a.txt"},
};

TEST_F(Installer, RefusesABrokenPackageWithAMessageNamingTheLineAndChangesNothing)
{
    fs::path outside = fs::path(device.dir()).parent_path() / "outside";
    fs::create_directories(outside);
    // A folder of the device that leads to the host folder outside it. The destination
    // \Outside\a.txt looks harmless as text, and only resolving the link shows where it ends.
    fs::create_directory_symlink(outside, hostPath("Outside"));
    WriteHostFile(hostPath("My Documents/keep.txt"), "keep");
    // Taken once, after the link and keep.txt are in place, and used for all rows: whatever one
    // refused package leaves behind fails that row and can fail those after it.
    Snapshot before = Take(device);
    for (const Refusal& c : kRefusals) {
        SCOPED_TRACE(c.what);
        HostPackage p = package("broken.pkg");
        p.manifest(std::string("Name=Broken\nInstallDir=\\Program "
                               "Files\\Broken\nFile=a.txt|%InstallDir%\\a.txt\n") +
                   c.entry + "\n")
            .file("a.txt", "a");
        control::Result r = install(p);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
        EXPECT_NE(r.error.find("the package was not installed; nothing was changed"),
                  std::string::npos)
            << r.error;
        EXPECT_EQ(Changes(before, Take(device)), "");
    }
    // The snapshots record \Outside as a link and nothing more, so a file written through it would
    // show only here.
    EXPECT_TRUE(fs::is_empty(outside));
}

// Both missing lines must be named in one error, so the check may not stop at the first. The
// comment, the empty line and Provider alone are not enough for a package.
TEST_F(Installer, RefusesAManifestWithoutItsRequiredLines)
{
    HostPackage p = package("bare.pkg");
    p.manifest("# nothing but a comment\n\nProvider=Someone\n");
    control::Result r = install(p);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("manifest.txt has no Name line"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("manifest.txt has no InstallDir line"), std::string::npos) << r.error;
}

TEST_F(Installer, PpcPrintsTheInstallersMessageAndFails)
{
    HostPackage p = package("broken.pkg");
    p.manifest(
        "Name=Broken\nInstallDir=\\Program Files\\Broken\nFile=missing.txt|%InstallDir%\\m.txt\n");
    // Runs the real command against this test's device. The quotes keep paths with spaces
    // together, and 2>&1 is needed because popen gives back standard output only.
    std::string command = std::string("'") + PPC_BINARY + "' -d '" + device.dir() + "' install '" +
                          p.path() + "' 2>&1";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_TRUE(out);
    std::string text;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, out)) text.append(buffer, n);
    // pclose returns a wait status, not an exit code. WIFEXITED is asked first, so a ppc killed by
    // a signal fails the test instead of passing as an ordinary failure.
    int status = pclose(out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << text;
    // Matches from the "ppc: " prefix to the line break, so nothing may be added between or after
    // the two parts of the message.
    EXPECT_NE(text.find("ppc: manifest.txt line 3: the package has no file 'missing.txt'; the "
                        "package was not installed; nothing was changed\n"),
              std::string::npos)
        << text;
}

// The export told to cancel, the exact error that must follow, and the calls expected up to that
// point.
struct Cancellation {
    const char* exportName;
    const char* message;
    const char16_t* calls;
};

// The two moments differ: at Install_Init nothing has been copied and Install_Exit is not called,
// while at Install_Exit everything is in place and has to be taken back.
const Cancellation kInstallCancellations[] = {
    {"Install_Init",
     "the setup library cancelled the installation of Test Package; nothing was changed",
     u"Install_Init"},
    {"Install_Exit", "the setup library undid the installation of Test Package",
     u"Install_Init,Install_Exit"},
};

TEST_F(Installer, ASetupLibraryCanCancelTheInstallationOrUndoIt)
{
    for (const Cancellation& c : kInstallCancellations) {
        SCOPED_TRACE(c.exportName);
        // Calls adds up across installations, so it is cleared for each case to compare with that
        // case's calls alone.
        device.regSetString(kReport, u"Calls", u"");
        // Cancel names the export that is to refuse. The iterator constructor widens the name one
        // char at a time, which is right for these ASCII names.
        device.regSetString(kReport, u"Cancel",
                            std::u16string(c.exportName, c.exportName + strlen(c.exportName)));
        Snapshot before = Take(device);
        control::Result r = install(testPackage());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.message);
        EXPECT_EQ(report(u"Calls"), c.calls);
        EXPECT_EQ(Changes(before, Take(device)), "");
    }
}

TEST_F(Installer, ASetupLibraryCanCancelTheRemoval)
{
    ASSERT_TRUE(install(testPackage()).ok);
    // Set only after the installation succeeded, so that the removal is the only thing it can
    // stop.
    device.regSetString(kReport, u"Cancel", u"Uninstall_Init");
    control::Result r = uninstall("Test Package");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error,
              "the setup library cancelled the removal of Test Package; nothing was removed");
    EXPECT_TRUE(fs::exists(hostPath("Program Files/Test Package/readme.txt")));

    // With Cancel empty the same installation can be removed, so the refused attempt must have
    // left its record usable as well as its files.
    device.regSetString(kReport, u"Cancel", u"");
    r = uninstall("Test Package");
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(fs::exists(hostPath("Program Files/Test Package/readme.txt")));
}

// ---- cabinets -----------------------------------------------------------------------------------

const std::string kCabinets = TEST_CABINET_DIR;

// Builds a cabinet in memory, stored unless compress is set. The refusal tests rely on the writer
// taking names such as "..\\a.txt" as they are. The check does not stop the test, because the
// stopping kind cannot be used in a function that returns a value.
std::string CabinetWith(const std::vector<cabwiz::CabEntry>& files, bool compress = false)
{
    std::string cab, why;
    EXPECT_TRUE(cabwiz::WriteCabinet(files, compress, &cab, &why)) << why;
    return cab;
}

// A _setup.xml installing the file `source` of the cabinet as \Program Files\Broken\a.txt.
std::string SetupXml(const std::string& source = "a.txt",
                     const std::string& folder = "%InstallDir%", const std::string& prolog = "")
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + prolog +
           "<wap-provisioningdoc>\n"
           "  <characteristic type=\"Install\">\n"
           "    <parm name=\"InstallPhase\" value=\"install\" />\n"
           "    <parm name=\"AppName\" value=\"Broken\" />\n"
           "    <parm name=\"InstallDir\" value=\"%CE1%\\Broken\" translation=\"install\" />\n"
           "  </characteristic>\n"
           "  <characteristic type=\"FileOperation\">\n"
           "    <characteristic type=\"" + folder + "\" translation=\"install\">\n"
           "      <characteristic type=\"a.txt\" translation=\"install\">\n"
           "        <characteristic type=\"Extract\">\n"
           "          <parm name=\"Source\" value=\"" + source + "\" />\n"
           "        </characteristic>\n"
           "      </characteristic>\n"
           "    </characteristic>\n"
           "  </characteristic>\n"
           "</wap-provisioningdoc>\n";
}

// The package above with one registry value too, its key and name as XML attribute text.
std::string SetupXmlWithValue(const std::string& key, const std::string& name)
{
    std::string xml = SetupXml();
    xml.insert(xml.rfind("</wap-provisioningdoc>"),
               "  <characteristic type=\"Registry\">\n"
               "    <characteristic type=\"" + key + "\">\n"
               "      <parm name=\"" + name + "\" value=\"v\" />\n"
               "    </characteristic>\n"
               "  </characteristic>\n");
    return xml;
}

class Cabinets : public Installer {
protected:
    // Writes the bytes to a host file beside the device's folder, outside what a snapshot covers,
    // and installs from there. The same name can be used again, as the file is overwritten.
    control::Result installCabinet(const std::string& name, const std::string& bytes)
    {
        fs::path path = fs::path(device.dir()).parent_path() / name;
        WriteHostFile(path, bytes);
        return device.control().install(path.string());
    }
};

TEST_F(Cabinets, ACabinetPackedByGcabInstallsAsThePackageFolderDoes)
{
    // Both cabinets must give the results the package folder gives in the first test. Each round
    // removes what it installed, so the second also has to report previous=0.
    for (const char* cabinet : {"test.cab", "test-stored.cab"}) {
        SCOPED_TRACE(cabinet);
        device.regSetString(kReport, u"Calls", u"");
        Snapshot before = Take(device);
        std::vector<std::string> said;
        control::Result r = device.control().install(kCabinets + "/" + cabinet, &said);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(said.back(),
                  "installed Test Package in \\Program Files\\Test Package: 2 files, 1 shortcuts, "
                  "3 registry values");
        EXPECT_EQ(ReadHostFile(hostPath("Program Files/Test Package/readme.txt")), "Read me.\r\n");
        EXPECT_EQ(ReadHostFile(hostPath("Windows/Test Tools/Deep/tool.dat")), "\x01\x02\x03");
        EXPECT_NE(ReadHostFile(hostPath("Windows/Start Menu/Programs/Test Package.lnk"))
                      .find("#\"\\Program Files\\Test Package\\readme.txt\""),
                  std::string::npos);
        EXPECT_EQ(
            device.regDword(u"HKEY_CURRENT_USER\\Software\\Test Vendor\\Test Package", u"Version"),
            0x102u);
        EXPECT_EQ(
            device.regString(u"HKEY_CURRENT_USER\\Software\\Test Vendor\\Test Package", u"Path"),
            u"\\Program Files\\Test Package");
        EXPECT_EQ(device.regBinary(u"HKEY_LOCAL_MACHINE\\Software\\Test Vendor", u"Blob"),
                  (std::vector<uint8_t>{0x01, 0x02, 0xff}));
        EXPECT_EQ(report(u"Install_Init"),
                  u"parent=installer first=1 previous=0 dir=\\Program Files\\Test Package "
                  u"probe=absent");
        EXPECT_EQ(report(u"Install_Exit"),
                  u"parent=installer dir=\\Program Files\\Test Package failed=0,0,0,0,0 "
                  u"probe=present");
        // The setup library unpacked to load it is gone; the installer's copy stays for removal.
        EXPECT_FALSE(fs::exists(hostPath("Temp/" + std::string(cabinet))));
        EXPECT_TRUE(fs::exists(hostPath("Windows/AppMgr/Test Package.dll")));

        r = uninstall("Test Package");
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(report(u"Calls"), u"Install_Init,Install_Exit,Uninstall_Init,Uninstall_Exit");
        // Covers the installer's own copy of the setup library in \Windows\AppMgr too, which must
        // be gone after the removal.
        EXPECT_EQ(Changes(before, Take(device)), "");
        // Snapshots leave out \Temp, so unpacked files left there need this check of their own;
        // only the log may remain.
        for (const auto& entry : fs::directory_iterator(hostPath("Temp")))
            EXPECT_EQ(entry.path().filename(), "wceload.log");
    }
}

// Cuts off the second half and keeps the start, so the bytes still look like a cabinet and fail
// for their length.
std::string Truncated(std::string cab) { return cab.substr(0, cab.size() / 2); }

// Needs a stored cabinet, where the file's text can be found as it is. Replacing one letter leaves
// all sizes and offsets right, so only the checksum can tell.
std::string WithDataChanged(std::string cab)
{
    size_t at = cab.find("Read me.");
    EXPECT_NE(at, std::string::npos);
    // The check above records a failure but goes on, so this keeps npos from being used as an
    // index.
    if (at != std::string::npos) cab[at] = 'F';
    return cab;
}

// bytes is a function, so a cabinet is built only when its case runs, and the largest one does not
// exist during the others. The lambdas refer to locals of the test, which outlive the table.
struct BrokenCabinet {
    const char* what;
    std::function<std::string()> bytes;
    const char* message;
};

TEST_F(Cabinets, RefusesABrokenCabinetInOneLineAndChangesNothing)
{
    const std::string good = ReadHostFile(kCabinets + "/test.cab");
    const std::string stored = ReadHostFile(kCabinets + "/test-stored.cab");
    const std::string text = "text\r\n";
    const BrokenCabinet cases[] = {
        {"not a cabinet", [] { return std::string("MZ this is no cabinet at all"); },
         "is not a cabinet"},
        {"a truncated cabinet", [&] { return Truncated(good); }, "is truncated"},
        {"a stored cabinet with a changed byte", [&] { return WithDataChanged(stored); },
         "has a bad checksum in the data"},
        {"a name climbing out with ..",
         [&] { return CabinetWith({{"_setup.xml", SetupXml()}, {"..\\a.txt", text}}); },
         "holds the name '..\\a.txt', which climbs out of its folder with '..'"},
        {"an absolute name",
         [&] { return CabinetWith({{"_setup.xml", SetupXml()}, {"\\Windows\\a.txt", text}}); },
         "holds the name '\\Windows\\a.txt', which is an absolute path"},
        {"a host path",
         [&] { return CabinetWith({{"_setup.xml", SetupXml()}, {"C:\\a.txt", text}}); },
         "holds the name 'C:\\a.txt', which is a host path with a drive"},
        {"a zip bomb",
         [&] {
             // 65 << 20 is 68157440 bytes, one megabyte over the limit of 64 MB (67108864). Zeros
             // compress to very little, so the cabinet itself stays small and only the unpacked
             // size is too large.
             return CabinetWith({{"_setup.xml", SetupXml()},
                                 {"a.txt", std::string(size_t(65) << 20, '\0')}},
                                true);
         },
         "would unpack to more than 64 MB"},
        {"no _setup.xml", [&] { return CabinetWith({{"a.txt", text}}); },
         "is not a package: the cabinet has no _setup.xml"},
        {"a file the cabinet does not hold",
         [&] { return CabinetWith({{"_setup.xml", SetupXml("missing.001")}, {"a.txt", text}}); },
         "_setup.xml line 11: the cabinet has no file 'missing.001'"},
        {"a folder above the root",
         [&] {
             // %CE1% stands for \Program Files, as the message shows: one folder down and two up
             // ends above the root.
             return CabinetWith(
                 {{"_setup.xml", SetupXml("a.txt", "%CE1%\\..\\..\\etc")}, {"a.txt", text}});
         },
         "_setup.xml line 9: folder '\\Program Files\\..\\..\\etc' is outside the device"},
        {"a document type with entities",
         [&] {
             // These entities would grow to only 30 characters, so the refusal has to come from
             // the declaration itself and not from a limit on size.
             return CabinetWith(
                 {{"_setup.xml",
                   SetupXml("a.txt", "%InstallDir%",
                            "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\">"
                            "<!ENTITY b \"&a;&a;&a;\">]>\n")},
                  {"a.txt", text}});
         },
         "_setup.xml has a document type declaration"},
        // A name with a line break in it would put a line of its own into the installation's
        // record, which removal would then follow: here, deleting a file of the system.
        {"a value name with a line break",
         [&] {
             return CabinetWith({{"_setup.xml", SetupXmlWithValue("HKCU\\Software\\Broken",
                                                                  "a&#10;File=\\Windows\\coredll.dll")},
                                 {"a.txt", text}});
         },
         "_setup.xml line 19: a registry value name holds a control character"},
        {"a key name with a line break",
         [&] {
             // The line feed, character 10, must appear as ^J in the message, which keeps the
             // error on one line.
             return CabinetWith({{"_setup.xml", SetupXmlWithValue("HKCU\\Software\\a&#10;b", "a")},
                                 {"a.txt", text}});
         },
         "registry key 'HKCU\\Software\\a^Jb' holds a control character"},
        {"XML that is not well-formed",
         [&] { return CabinetWith({{"_setup.xml", "<wap-provisioningdoc>"}, {"a.txt", text}}); },
         "_setup.xml is not well-formed XML"},
    };
    Snapshot before = Take(device);
    for (const BrokenCabinet& c : cases) {
        SCOPED_TRACE(c.what);
        // The cabinet is built here, and each case overwrites the same host file.
        control::Result r = installCabinet("broken.cab", c.bytes());
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
        // Names from the package end up in these messages, so a line break in one must not split
        // the error into two lines.
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
        EXPECT_EQ(Changes(before, Take(device)), "");
    }
}

}  // namespace
