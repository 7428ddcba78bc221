// `ppc push`, `pull`, `ls`, `rm` and `log`, run as a user runs them: the ppc command on a device.
#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
using harness::TestDevice;

// The outcome of one finished command, as Ppc() returns it.
struct PpcRun {
    // Stays -1 when the pipe can't be opened or the shell doesn't exit normally, so a check for 0
    // or 1 fails in both cases.
    int status = -1;  // the exit status
    std::string out;  // standard output and error
};

// Makes one shell word. Inside single quotes only the quote itself is special, so each one closes
// the quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'. Backslashes and
// spaces in device paths reach ppc unchanged.
std::string Quote(const std::string& word)
{
    std::string q = "'";
    for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs ppc against this device through the shell and blocks until the command ends, so it can't
// serve a command that keeps following the log.
PpcRun Ppc(TestDevice& device, const std::vector<std::string>& args)
{
    std::string command = Quote(PPC_BINARY) + " -d " + Quote(device.dir());
    for (const auto& a : args) command += " " + Quote(a);
    // popen captures standard output only; the redirection brings error messages into the same
    // text.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    PpcRun run;
    if (!pipe) return run;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
    // Output is read to its end before this, so the command can't stall on a full pipe. pclose
    // gives a wait status, from which the exit code must be extracted.
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A file that can't be opened reads as empty, so comparing with non-empty text also proves that
// the file exists.
std::string ReadHostFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DeviceFiles : public ::testing::Test {
protected:
    // A path beside the device's directory, outside the tree the device sees.
    fs::path host(const std::string& name) { return fs::path(device.dir()).parent_path() / name; }
    // The host path behind a device path: the device's root is the "fs" directory, and `relative`
    // uses forward slashes.
    fs::path inDevice(const std::string& relative)
    {
        return fs::path(device.dir()) / "fs" / relative;
    }

    TestDevice device;
};

TEST_F(DeviceFiles, PushListPullAndRemoveAFile)
{
    // 8 + 2 + 8 + 2 = 20 bytes, the size both listings must show. The CRLF ends would reveal any
    // newline translation on the way.
    std::ofstream(host("notes.txt"), std::ios::binary) << "line one\r\nline two\r\n";
    PpcRun r = Ppc(device, {"push", host("notes.txt").string(), "\\My Documents"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(ReadHostFile(inDevice("My Documents/notes.txt")), "line one\r\nline two\r\n");

    // Here the target names a file, so the copy takes that name; above it named a folder, and the
    // file kept its own.
    r = Ppc(device, {"push", host("notes.txt").string(), "\\My Documents\\Copy.TXT"});
    ASSERT_EQ(r.status, 0) << r.out;
    r = Ppc(device, {"ls", "\\my documents"});  // device paths ignore case
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(" 20 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" Copy.TXT\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" notes.txt\n"), std::string::npos) << r.out;

    r = Ppc(device, {"ls", "\\My Documents\\notes.txt", "--json"});
    ASSERT_EQ(r.status, 0) << r.out;
    // Compares only what precedes the modification time, which differs from run to run.
    EXPECT_EQ(r.out.substr(0, r.out.find("\"modified\"")),
              "{\"entries\":[{\"name\":\"notes.txt\",\"folder\":false,\"size\":20,"
              "\"readOnly\":false,");
    r = Ppc(device, {"ls", "\\", "--json"});
    EXPECT_NE(r.out.find("{\"name\":\"Windows\",\"folder\":true,"), std::string::npos) << r.out;

    r = Ppc(device, {"pull", "\\MY DOCUMENTS\\NOTES.TXT", host("back.txt").string()});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(ReadHostFile(host("back.txt")), "line one\r\nline two\r\n");

    r = Ppc(device, {"rm", "\\My Documents\\notes.txt"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(fs::exists(inDevice("My Documents/notes.txt")));
    r = Ppc(device, {"pull", "\\My Documents\\notes.txt", host("gone.txt").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "ppc: \\My Documents\\notes.txt: no such file\n");
    // Copy.TXT from the second push is still there, so the folder must be refused.
    r = Ppc(device, {"rm", "\\My Documents"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "ppc: \\My Documents: the folder is not empty\n");
}

TEST_F(DeviceFiles, APushedProgramRunsAndItsDebugLinesAndExitAreInTheLog)
{
    PpcRun r = Ppc(device, {"push", DEBUGLINE_PROGRAM, "\\My Documents\\debugline.exe"});
    ASSERT_EQ(r.status, 0) << r.out;
    // The second argument becomes the program's command line, which it writes as its debug line
    // before returning 7.
    uint32_t pid = device.run(u"\\My Documents\\debugline.exe", u"hello from the device");
    EXPECT_EQ(device.waitExit(pid), 7u);
    r = Ppc(device, {"log"});
    ASSERT_EQ(r.status, 0) << r.out;
    std::string id = std::to_string(pid);
    EXPECT_NE(r.out.find("started \\My Documents\\debugline.exe as " + id + "\n"),
              std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\\My Documents\\debugline.exe: hello from the device\n"),
              std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\\My Documents\\debugline.exe (" + id + ") ended with exit code 7\n"),
              std::string::npos) << r.out;
}

TEST_F(DeviceFiles, LogFollowsUntilTheDeviceStops)
{
    std::string command = "'" + std::string(PPC_BINARY) + "' -d '" + device.dir() + "' log -f";
    // Opened directly because the follower has to run while the test goes on.
    FILE* follow = popen(command.c_str(), "r");
    ASSERT_TRUE(follow);
    // Its first line (the boot's) says it is connected and reading.
    char first[4096];
    ASSERT_TRUE(fgets(first, sizeof first, follow));
    std::string text = first;
    uint32_t pid = device.run(u"\\Windows\\wceload.exe", u"/uninstall \"Nothing Here\"");
    EXPECT_EQ(device.waitExit(pid), 2u);
    // Must come before the read loop, which ends only when the follower closes its output.
    device.shutdown();
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, follow)) text.append(buffer, n);
    EXPECT_EQ(pclose(follow), 0);
    EXPECT_NE(text.find("\\Windows\\wceload.exe: error: Nothing Here is not installed\n"),
              std::string::npos) << text;
    EXPECT_NE(text.find("\\Windows\\wceload.exe (" + std::to_string(pid) +
                        ") ended with exit code 2\n"),
              std::string::npos) << text;
}

TEST_F(DeviceFiles, RefusesPathsOutsideTheDeviceAndChangesNothing)
{
    fs::path outside = host("outside");
    fs::create_directories(outside);
    // A link inside the device's tree that leads out of it: a path can look valid and still end on
    // the host.
    fs::create_directory_symlink(outside, inDevice("Outside"));
    std::ofstream(host("payload.txt")) << "payload";
    std::ofstream(host("keep.txt")) << "keep";
    // From "fs", two steps up reach the directory that holds payload.txt; from Windows, three
    // steps up reach the same place, where x.txt would appear.
    const char* paths[] = {"\\..\\..\\payload.txt", "\\Windows\\..\\..\\..\\x.txt", "C:\\x.txt",
                           "\\\\server\\share\\x.txt", "\\Outside\\x.txt", "relative.txt",
                           "\\Outside"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"push", host("payload.txt").string(), path},
              {"pull", path, host("keep.txt").string()},
              {"ls", path},
              {"rm", path}}) {
            PpcRun r = Ppc(device, args);
            EXPECT_EQ(r.status, 1) << args[0] << ": " << r.out;
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            EXPECT_EQ(r.out.rfind("ppc: ", 0), 0u) << r.out;
            EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
        }
    }
    EXPECT_TRUE(fs::is_empty(outside));
    // The pulls named this existing file as their target, so its old text shows that a refused
    // pull doesn't truncate it.
    EXPECT_EQ(ReadHostFile(host("keep.txt")), "keep");
    // is_symlink looks at the link itself, so this fails if rm removed it.
    EXPECT_TRUE(fs::is_symlink(inDevice("Outside")));
    EXPECT_FALSE(fs::exists(host("x.txt")));
}

}  // namespace
