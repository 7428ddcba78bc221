// Loading and saving the registry file: missing, good and bad files, and saves cut short.
#include "dump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <sstream>

#include <csignal>
#include <ctime>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace reg;
using regtest::Dump;
using regtest::Sz;
namespace fs = std::filesystem;

namespace {

const KeyId kHklm = Registry::RootId(Root::LocalMachine);

class RegistryFile : public testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "regfile-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        path = dir + "/registry.reg";
    }
    void TearDown() override { fs::remove_all(dir); }

    static void Write(const std::string& file, const std::string& text)
    {
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string Read(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::string dir, path;
};

TEST_F(RegistryFile, MissingFileIsAnEmptyRegistry)
{
    Registry reg;
    LoadResult r = reg.Load(path);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Dump(reg), Dump(Registry()));
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(RegistryFile, SavedRegistryLoadsBackAndIsClean)
{
    Registry reg;
    KeyId key = reg.Create(kHklm, u"Software\\Velmora\\DeftKnob");
    reg.SetValue(key, u"Mode", kRegDword, std::vector<uint8_t>{3, 0, 0, 0});
    reg.SetValue(key, u"Odd", kRegSz, Sz(u"no end", false));
    ASSERT_TRUE(reg.Dirty());
    SaveResult s = reg.SaveAtomic(path);
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_FALSE(reg.Dirty());
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    Registry back;
    back.Create(kHklm, u"WillBeReplaced");
    LoadResult r = back.Load(path);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Dump(back), Dump(reg));
    EXPECT_FALSE(back.Dirty());

    // Saving again replaces the file.
    reg.DeleteKey(kHklm, u"Software");
    ASSERT_TRUE(reg.SaveAtomic(path).ok);
    ASSERT_TRUE(back.Load(path).ok);
    EXPECT_EQ(back.Open(kHklm, u"Software"), 0u);
}

TEST_F(RegistryFile, BadFilesAreKeptAsideUnderNewNamesAndNamedInTheError)
{
    const struct {
        std::string text;
        int line;
    } bad[] = {
        {"REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\X]\n\"a\"\n", 4},
        {"garbage", 1},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n\"a\"=hex:01,\\\n", 3},
    };
    Registry reg;
    KeyId key = reg.Create(kHklm, u"Current");
    reg.SetValue(key, u"v", kRegSz, Sz(u"in memory"));
    auto before = Dump(reg);

    Write(path + ".bad-2", "an earlier bad file the user kept");
    const char* expectedNames[] = {".bad-1", ".bad-3", ".bad-4"};
    for (size_t i = 0; i < std::size(bad); ++i) {
        SCOPED_TRACE(i);
        Write(path, bad[i].text);
        LoadResult r = reg.Load(path);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.keptAs, path + expectedNames[i]);
        EXPECT_EQ(r.error.rfind(path + " line " + std::to_string(bad[i].line) + ": ", 0), 0u)
            << r.error;
        EXPECT_NE(r.error.find("kept as " + r.keptAs), std::string::npos) << r.error;
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(Read(r.keptAs), bad[i].text);
        EXPECT_EQ(Dump(reg), before);
    }
    EXPECT_EQ(Read(path + ".bad-2"), "an earlier bad file the user kept");

    // Nothing the server saves afterwards touches the kept files.
    ASSERT_TRUE(reg.SaveAtomic(path).ok);
    EXPECT_EQ(Read(path + ".bad-1"), bad[0].text);
}

TEST_F(RegistryFile, UnreadableFileIsKeptAsideToo)
{
    fs::create_directory(path);  // a directory where the file should be
    Registry reg;
    LoadResult r = reg.Load(path);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.keptAs, path + ".bad-1");
    EXPECT_NE(r.error.find(path), std::string::npos);
    EXPECT_TRUE(fs::is_directory(path + ".bad-1"));
}

TEST_F(RegistryFile, SaveReportsFailure)
{
    Registry reg;
    SaveResult s = reg.SaveAtomic(dir + "/no/such/dir/registry.reg");
    EXPECT_FALSE(s.ok);
    EXPECT_NE(s.error.find("no/such/dir"), std::string::npos) << s.error;
}

// A saver killed with SIGKILL at any moment leaves a file that is either the old or the new
// registry, complete. The child saves two alternating registries as fast as it can; the parent
// kills it at random moments and checks what is on disk each time.
TEST_F(RegistryFile, KillDuringSavesNeverLeavesATornFile)
{
    Registry a, b;
    KeyId ka = a.Create(kHklm, u"Software\\A");
    KeyId kb = b.Create(kHklm, u"Software\\B\\Deeper");
    // Big enough that a write takes several system calls' worth of time.
    a.SetValue(ka, u"blob", kRegBinary, std::vector<uint8_t>(200000, 0xa5));
    b.SetValue(kb, u"text", kRegSz, Sz(std::u16string(50000, u'\u0436')));
    const std::string textA = a.ToRegedit4(), textB = b.ToRegedit4();
    // Kill within a few save times, whatever this machine's disk makes a save cost.
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(b.SaveAtomic(path).ok);
    ASSERT_TRUE(a.SaveAtomic(path).ok);
    auto saveTime = (std::chrono::steady_clock::now() - t0) / 2;
    int maxPauseUs =
        int(std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count()) * 4 + 100;

    std::mt19937 rng(12345);
    // At least a second of kills, and on until both versions have been seen: on a loaded
    // machine a save takes longer than it did when timed above, so the pauses grow then.
    auto start = std::chrono::steady_clock::now();
    auto minimum = start + std::chrono::milliseconds(1000);
    auto limit = start + std::chrono::milliseconds(20000);
    int kills = 0, sawA = 0, sawB = 0;
    for (;;) {
        auto now = std::chrono::steady_clock::now();
        if (now >= limit || (now >= minimum && kills > 20 && sawA && sawB)) break;
        if (kills && kills % 16 == 0 && (!sawA || !sawB)) maxPauseUs *= 2;
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = kills;; ++i)
                (i % 2 ? a : b).SaveAtomic(path);
        }
        timespec pause{0, long(std::uniform_int_distribution<int>(0, maxPauseUs)(rng)) * 1000};
        nanosleep(&pause, nullptr);
        kill(child, SIGKILL);
        int status;
        waitpid(child, &status, 0);
        ++kills;

        std::string onDisk = Read(path);
        ASSERT_TRUE(onDisk == textA || onDisk == textB)
            << "torn file after " << kills << " kills, " << onDisk.size() << " bytes";
        (onDisk == textA ? sawA : sawB)++;
        Registry check;
        LoadResult r = check.Load(path);
        ASSERT_TRUE(r.ok) << r.error;
    }
    RecordProperty("kills", kills);
    RecordProperty("saveMicroseconds", maxPauseUs / 4);
    EXPECT_GT(kills, 20);
    // Both versions showed up, so the kills really landed between and during saves.
    EXPECT_GT(sawA, 0);
    EXPECT_GT(sawB, 0);
}

// A writer changes the registry without pause for ten minutes while the server saves whenever
// the schedule lets it. For each run of save costs (in ms, save i taking cost(i)): the share of
// the time spent saving (a tenth while saves take up to 5 s / 9; slower ones come every 5 s),
// the shortest gap between saves, and the longest a change waits until a save that holds it has
// ended (a change just after a save starts goes with the next one).
TEST(SaveSchedule, UnderAStreamOfChangesSavingTakesATenthOfTheTimeAndAChangeWaitsAtMostFiveSeconds)
{
    struct Case {
        const char* name;
        std::function<int64_t(int)> cost;
        double share;     // at most
        int64_t minGap;   // between the end of one save and the start of the next, at least
    };
    const Case cases[] = {
        {"1 ms saves: one every 50 ms", [](int) { return int64_t(1); }, 1.0 / 51, 50},
        {"100 ms saves", [](int) { return int64_t(100); }, 0.1, 900},
        {"growing saves", [](int i) { return std::min<int64_t>(10 + 5 * i, 550); }, 0.1, 90},
        {"a cheap and a dear save by turns",
         [](int i) { return int64_t(i % 2 ? 500 : 10); }, 0.1, 90},
        {"2 s saves: one every 5 s after it", [](int) { return int64_t(2000); }, 2.0 / 7, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reg::SaveSchedule schedule;
        int64_t now = 0, saving = 0, minGap = INT64_MAX;
        int64_t lastStart = -1, lastEnd = -1, lastCost = 0;
        for (int i = 0; now < 600000; ++i) {
            const int64_t start = std::max(now, schedule.DueAt());
            const int64_t end = start + c.cost(i);
            schedule.Saved(start, end);
            saving += end - start;
            if (lastEnd >= 0) {
                minGap = std::min(minGap, start - lastEnd);
                EXPECT_LE(end - lastStart, reg::SaveSchedule::kMaxDelayMs + lastCost + c.cost(i));
            }
            lastStart = start, lastEnd = end, lastCost = c.cost(i);
            now = end;
        }
        // Up to the moment the next save may start: each save with the gap after it.
        EXPECT_LE(double(saving) / double(schedule.DueAt()), c.share + 1e-9);
        EXPECT_GE(minGap, c.minGap);
        EXPECT_GE(minGap, reg::SaveSchedule::kMinDelayMs);
    }
}

}  // namespace
