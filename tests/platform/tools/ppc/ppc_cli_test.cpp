// The ppc tool as scripts use it: its --json output parses whatever the device's programs put in
// their titles, registry keys are named by short or long roots, and every refused command is one
// line on stderr with a non-zero status.
#include "harness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace harness;

namespace {

struct Output {
    int status = -1;
    std::string out, err;
};

std::string ReadAll(int fd)
{
    std::string text;
    char chunk[4096];
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) text.append(chunk, size_t(n));
    close(fd);
    return text;
}

// Runs argv[0] with its arguments, stdin from `input`; what it printed and its exit status.
Output RunHost(const std::vector<std::string>& argv, const std::string& input = "")
{
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    (void)!write(in[1], input.data(), input.size());
    close(in[1]);
    Output o;
    o.out = ReadAll(out[0]);   // small outputs: one after the other does not block
    o.err = ReadAll(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

Output Ppc(TestDevice& device, std::vector<std::string> args)
{
    args.insert(args.begin(), {PPC_BINARY, "-d", device.dir()});
    return RunHost(args);
}

bool ParsesAsJson(const std::string& text)
{
    return RunHost({"python3", "-c", "import json, sys; json.load(sys.stdin)"}, text).status == 0;
}

}  // namespace

TEST(PpcTool, JsonOutputStaysValidWhateverATitleHolds)
{
    TestDevice device;
    device.run(u"\\Tests\\probe.exe", u"surrogate");
    device.settle();
    for (const char* what : {"windows", "ps"}) {
        Output o = Ppc(device, {what, "--json"});
        ASSERT_EQ(o.status, 0) << what << ": " << o.err;
        EXPECT_TRUE(ParsesAsJson(o.out)) << o.out;
    }
    EXPECT_NE(Ppc(device, {"windows", "--json"}).out.find("A\\ud800B"), std::string::npos);
}

TEST(PpcTool, RegistryKeysAreNamedByShortOrLongRoots)
{
    TestDevice device;
    ASSERT_EQ(Ppc(device, {"reg", "set", "HKCU\\Software\\Cli", "Name", "sz", "value"}).status, 0);
    for (const char* key : {"HKCU\\Software\\Cli", "HKEY_CURRENT_USER\\Software\\Cli\\",
                            "hkcu\\software\\cli"}) {
        Output o = Ppc(device, {"reg", "query", key});
        EXPECT_EQ(o.status, 0) << key << ": " << o.err;
        EXPECT_NE(o.out.find("\"Name\"=\"value\""), std::string::npos) << key << ": " << o.out;
    }
}

TEST(PpcTool, RefusedCommandsSayWhyInOneLineAndFail)
{
    TestDevice device;
    const std::vector<std::vector<std::string>> refused = {
        {"bogus"},
        {"power", "--percent"},
        {"power", "--percent", "300"},
        {"power", "--ac", "7"},
        {"syscolor", "99", "FF0000"},
        {"syscolor", "-1", "FF0000"},
        {"key", "0x41", "sideways"},
        {"time", "set", "2025-01-01T00:00:00", "--zone"},
        {"advance", "99999999999"},
        {"reg", "query", "HKEY_NOWHERE\\Key", "Name"},
        {"reg", "query"},
        {"reg", "set", "HKCU\\Software\\Cli", "Name", "sz"},
        {"reg", "set", "HKCU\\Software\\Cli", "Big", "dword", "4294967296"},
        {"reg", "rename", "HKCU\\Software\\Cli"},
        {"post", "notahandle", "16"},
    };
    for (const auto& args : refused) {
        Output o = Ppc(device, args);
        const std::string what = args[0] + (args.size() > 1 ? " " + args[1] : "");
        EXPECT_EQ(o.status, 1) << what;
        EXPECT_EQ(o.err.rfind("ppc: ", 0), 0u) << what << ": " << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << what << ": " << o.err;
    }
    // The device took none of them: the battery reads as it did.
    proto::PowerStatus::Reply power;
    ASSERT_TRUE(device.control().call(proto::PowerStatus{}, power));
    EXPECT_EQ(power.power.batteryLifePercent, 100);
    EXPECT_EQ(power.power.acLineStatus, 1);
}

// After `ppc rotate` the stylus commands speak the turned screen's coordinates: a tap reaches the
// window under that point of the turned screen, and a point that lies only on the screen as it
// was is refused, as is an angle that is no quarter turn.
TEST(PpcTool, StylusCommandsUseTheTurnedScreensCoordinates)
{
    TestDevice device;
    device.run(u"\\Tests\\probe.exe", u"pad");
    const std::u16string report = u"HKEY_CURRENT_USER\\Software\\Probe";
    struct Step {
        const char* degrees;
        int x, y;          // a point of the turned screen, inside the pad
        int goneX, goneY;     // a point only the other shape has
    };
    const Step kSteps[] = {{"90", 300, 200, 100, 300}, {"180", 200, 300, 300, 200},
                           {"270", 310, 230, 230, 310}, {"0", 10, 310, 310, 10}};
    for (const Step& s : kSteps) {
        SCOPED_TRACE(std::string("rotate ") + s.degrees);
        Output o = Ppc(device, {"rotate", s.degrees});
        ASSERT_EQ(o.status, 0) << o.err;
        device.regSetString(report, u"Order", u"");
        o = Ppc(device, {"tap", std::to_string(s.x), std::to_string(s.y)});
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(device.regString(report, u"Order"), u"pad.down,pad.up");
        EXPECT_EQ(device.regDword(report, u"LastX"), uint32_t(s.x));
        EXPECT_EQ(device.regDword(report, u"LastY"), uint32_t(s.y - 26));
        for (const char* command : {"tap", "down"}) {
            o = Ppc(device, {command, std::to_string(s.goneX), std::to_string(s.goneY)});
            EXPECT_EQ(o.status, 1) << command;
            EXPECT_NE(o.err.find("outside the screen"), std::string::npos) << command << o.err;
        }
        o = Ppc(device, {"hold", std::to_string(s.goneX), std::to_string(s.goneY), "600"});
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(device.regString(report, u"Order"), u"pad.down,pad.up");   // nothing more came
    }
    Output o = Ppc(device, {"rotate", "45"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
}

TEST(PpcTool, BootWarnsOfARegistryFileTheDeviceCouldNotReadAndStartsFromTheDefaults)
{
    // Booted by hand rather than by the harness, so the clock is set here, not taken from the host.
    const char* const kBootTime = "2007-06-15T09:41:00";
    char pattern[] = "/tmp/ppc-cli-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = std::string(pattern) + "/device";
    ASSERT_EQ(RunHost({PPC_BINARY, "create", dir}).status, 0);
    FILE* f = std::fopen((dir + "/registry.reg").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("REGEDIT4\n\n[HKEY_CURRENT_USER\\X]\n\"a\"=\"unterminated\n", f);
    std::fclose(f);
    Output boot = RunHost({PPC_BINARY, "boot", dir, "--virtual-time", "--time", kBootTime});
    EXPECT_EQ(boot.status, 0);   // the device is up, without that file
    EXPECT_EQ(boot.err.rfind("ppc: warning: ", 0), 0u) << boot.err;
    EXPECT_NE(boot.err.find("line 4"), std::string::npos) << boot.err;
    // It starts as a new device does, and keeps that registry from now on.
    Output owner = RunHost({PPC_BINARY, "-d", dir, "reg", "query", "HKCU\\ControlPanel\\Owner",
                            "Name"});
    EXPECT_EQ(owner.status, 0) << owner.err;
    EXPECT_NE(owner.out.find("Pocket PC User"), std::string::npos) << owner.out;
    EXPECT_EQ(RunHost({PPC_BINARY, "-d", dir, "shutdown"}).status, 0);
    Output again = RunHost({PPC_BINARY, "boot", dir, "--virtual-time", "--time", kBootTime});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(RunHost({PPC_BINARY, "-d", dir, "shutdown"}).status, 0);
    std::filesystem::remove_all(pattern);
}

TEST(PpcTool, RunWaitPrintsTheExitCodeOfAProgramBusyFromItsStart)
{
    TestDevice device;
    Output o = Ppc(device, {"run", "\\Tests\\probe.exe", "spin", "300", "--wait"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "5\n");
}
