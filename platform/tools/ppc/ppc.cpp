// ppc: the command-line face of the device's control protocol.
#include "arguments.h"
#include "control.h"

#include "base/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

using control::Device;
using control::Result;

// Carries out one command per process. main handles create and boot itself, since they need no
// connection, and for "-d DIR COMMAND" it connects a Device and looks the command up in kCommands.
// A row's function reads its words, often with the ppc::Parse functions, calls the Device, and
// turns the outcome into the exit status through Done and Fail: results go to stdout, errors to
// stderr, with 0 for success and 1 for failure. The usage text is built from the same tables that
// dispatch the commands, so a new command needs a row and no second list. JSON is printed by hand,
// so text that comes from the device has to pass through JsonString.
int ScreenshotCommand(Device& d, const std::string& file);   // screenshot.cpp

namespace {

// What the usage text says before the commands of kCommands.
const char kUsageStart[] =
    "usage: ppc create DIR [--profile wm6|wm6-vga|wm6-square|wm6-square-vga|wm6-landscape|\n"
    "                                 wm6-landscape-vga|wm6-16|wm5|ppc2003]\n"
    "       ppc boot DIR [--virtual-time] [--window] [--time YYYY-MM-DDTHH:MM:SS [--zone MINUTES]]\n"
    "       ppc -d DIR COMMAND ...\n"
    "commands:\n";

// How long run --wait and post wait for the device: 10 minutes of device time, which in virtual
// time is also the longest a busy program may hold the clock still.
constexpr control::WaitLimits kWaitLimits{600000, 600000};

// Returns the failing exit status, so that a caller can report and leave in one statement. The
// message goes through %s because it may hold device text or file names with a % in them.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "ppc: %s\n", message.c_str());
    return 1;
}

// Success prints nothing; a command with output prints it itself and returns 0.
int Done(const Result& r) { return r.ok ? 0 : Fail(r.error); }

// Words from the host are UTF-8 and the device's strings are UTF-16; they are converted at the
// point of the call, while host paths stay as they are.
std::u16string U16(const std::string& s) { return base::Utf8ToUtf16(s); }
std::string U8(const std::u16string& s) { return base::Utf16ToUtf8(s); }

using ppc::Args;

// A JSON string of device text. Any program may put any UTF-16 in a title or a command line, so
// a surrogate without its partner is written as an escape: the document stays valid UTF-8.
std::string JsonString(const std::u16string& text)
{
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF, low = c >= 0xDC00 && c <= 0xDFFF;
        // A whole pair is converted in one go, since neither half is a character by itself: D83D
        // DE00 becomes the four UTF-8 bytes of U+1F600. The extra ++i steps over the second half.
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            out += U8(text.substr(i, 2));
            ++i;
        } else if (high || low || c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
            out += buf;
        } else if (c == u'"' || c == u'\\') {
            out += '\\';
            out += char(c);
        } else {
            out += U8(std::u16string(1, c));
        }
    }
    return out + "\"";
}

// Fixed at eight digits, so handles line up in the text output. In JSON they are printed as
// strings, because JSON has no hexadecimal numbers.
std::string Hex(uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x", v);
    return buf;
}

// Prints the list either as one JSON object or as lines indented by depth. JSON gives a
// rectangle's four edges, the text its corner and size: edges 10,20,110,70 are shown as [10,20
// 100x50].
int Windows(Device& d, bool json)
{
    control::WindowList list = d.windows();
    // Checked before anything is printed, so a lost connection does not look like a device without
    // windows.
    if (!list.ok) return Fail("lost the connection to the device");
    if (json) {
        std::printf("{\"foreground\":\"%s\",\"focus\":\"%s\",\"capture\":\"%s\",\"active\":\"%s\","
                    "\"desktop\":\"%s\",\"windows\":[",
                    Hex(list.foreground).c_str(), Hex(list.focus).c_str(), Hex(list.capture).c_str(),
                    Hex(list.active).c_str(), Hex(list.desktop).c_str());
        for (size_t i = 0; i < list.windows.size(); ++i) {
            const auto& w = list.windows[i];
            const auto& r = w.record;
            // The strings made by Hex and JsonString are temporaries that live until the printf
            // call ends, so their c_str() pointers hold just long enough. The first %s is the
            // comma, left out before the first window.
            std::printf("%s{\"hwnd\":\"%s\",\"parent\":\"%s\",\"owner\":\"%s\",\"depth\":%u,"
                        "\"class\":%s,\"title\":%s,\"pid\":%u,\"tid\":%u,\"module\":%s,"
                        "\"rect\":[%d,%d,%d,%d],\"client\":[%d,%d,%d,%d],\"visible\":%s,"
                        "\"enabled\":%s,\"style\":\"%s\",\"exstyle\":\"%s\",\"id\":%d}",
                        i ? "," : "", Hex(r.hwnd).c_str(), Hex(r.parent).c_str(), Hex(r.owner).c_str(),
                        w.depth, JsonString(r.className).c_str(), JsonString(r.text).c_str(), r.pid,
                        r.tid, JsonString(w.module).c_str(), r.window.left, r.window.top,
                        r.window.right, r.window.bottom, r.client.left, r.client.top, r.client.right,
                        r.client.bottom, r.visible ? "true" : "false", r.enabled ? "true" : "false",
                        Hex(r.style).c_str(), Hex(r.exStyle).c_str(), r.id);
        }
        std::printf("]}\n");
        return 0;
    }
    for (const auto& w : list.windows) {
        const auto& r = w.record;
        // The marks add up: one window can be foreground and focus at once.
        std::string flags;
        if (r.hwnd == list.foreground) flags += " foreground";
        if (r.hwnd == list.focus) flags += " focus";
        if (r.hwnd == list.capture) flags += " capture";
        if (r.hwnd == list.desktop) flags += " desktop";
        if (!r.visible) flags += " hidden";
        if (!r.enabled) flags += " disabled";
        // "%*s" with an empty string prints as many blanks as the width says, two for each level
        // of depth and none at depth 0.
        std::printf("%*s%s %s \"%s\" pid %u (%s) [%d,%d %dx%d]%s\n", int(w.depth * 2), "",
                    Hex(r.hwnd).c_str(), U8(r.className).c_str(), U8(r.text).c_str(), r.pid,
                    U8(w.module).c_str(), r.window.left, r.window.top, r.window.right - r.window.left,
                    r.window.bottom - r.window.top, flags.c_str());
    }
    return 0;
}

// Device file times as UTC, to the second.
std::string FileTime(int64_t ns)
{
    // The division drops the part below a second: 1500000000 ns is printed as
    // 1970-01-01T00:00:01Z. gmtime_r keeps the host's time zone out.
    time_t t = time_t(ns / 1000000000);
    struct tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

int List(Device& d, const std::string& path, bool json)
{
    std::vector<control::FileEntry> entries;
    // The whole listing is fetched before the opening brace is printed, so a failure leaves no
    // half-written JSON on stdout. An empty folder gives an empty array, or no lines in text form.
    if (Result r = d.list(U16(path), &entries); !r.ok) return Fail(r.error);
    if (json) std::printf("{\"entries\":[");
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        if (json)
            std::printf("%s{\"name\":%s,\"folder\":%s,\"size\":%llu,\"readOnly\":%s,"
                        "\"modified\":\"%s\"}",
                        i ? "," : "", JsonString(e.name).c_str(), e.isFolder ? "true" : "false",
                        (unsigned long long)e.size, e.readOnly ? "true" : "false",
                        FileTime(e.writeNs).c_str());
        else
            std::printf("%s %10llu %s %s\n", e.isFolder ? "d" : "-", (unsigned long long)e.size,
                        FileTime(e.writeNs).c_str(), U8(e.name).c_str());
    }
    if (json) std::printf("]}\n");
    return 0;
}

// The device log: what the device's server and programs wrote to run/server.log (program starts
// and exits, OutputDebugStringW lines, the installer's messages). With follow it keeps printing
// what is added until the device stops.
int Log(Device& d, bool follow)
{
    // The log is read as a host file in the device's folder, not through the protocol, so it can
    // be printed up to its end even after the device has stopped.
    const std::string path = d.dir() + "/run/server.log";
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return Fail("the device has no log yet (" + path + ")");
    char buffer[65536];
    for (;;) {
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) std::fwrite(buffer, 1, n, stdout);
        // A reader at the other end of a pipe sees new lines at once instead of when the buffer
        // fills.
        std::fflush(stdout);
        if (!follow) break;
        // The reply is not used: the call is a probe, and its failure means that the device has
        // gone. The server may have written more between the last read and that failure, hence one
        // more read before leaving.
        proto::InputState::Reply state;
        if (!d.call(proto::InputState{}, state)) {
            std::clearerr(f);  // what the last moments added
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                std::fwrite(buffer, 1, n, stdout);
            break;
        }
        // stdio remembers the end of the file; until that mark is cleared, fread may go on
        // returning 0 although the file has grown.
        std::clearerr(f);
        usleep(100 * 1000);
    }
    std::fclose(f);
    return 0;
}

int Processes(Device& d, bool json)
{
    static const char* states[] = {"starting", "running", "exited"};
    auto list = d.processes();
    if (json) std::printf("{\"processes\":[");
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& p = list[i];
        // A state above 2 takes the last name, so that the index stays within the array.
        const char* state = states[p.state <= 2 ? p.state : 2];
        // The exit code is null until the process has exited, so a reader can tell "still running"
        // from an exit with 0.
        if (json)
            std::printf("%s{\"pid\":%u,\"module\":%s,\"commandLine\":%s,\"state\":\"%s\","
                        "\"exitCode\":%s,\"threads\":%u}",
                        i ? "," : "", p.pid, JsonString(p.image).c_str(),
                        JsonString(p.commandLine).c_str(), state,
                        p.state == proto::kProcessExited ? std::to_string(p.exitCode).c_str() : "null",
                        p.threads);
        else if (p.state == proto::kProcessExited)
            std::printf("%u %s exited %u\n", p.pid, U8(p.image).c_str(), p.exitCode);
        else
            std::printf("%u %s %s\n", p.pid, U8(p.image).c_str(), state);
    }
    if (json) std::printf("]}\n");
    return 0;
}

// Writes a value in the manner of a .reg file, chosen by type and length. A DWORD that does not
// have four bytes falls through to the hex form, so its real bytes are shown: type 4 with 01 02
// gives "hex(4):01,02".
std::string FormatValue(uint32_t type, const std::vector<uint8_t>& data)
{
    char buf[32];
    if (type == 4 && data.size() == 4) {
        // The highest byte is widened to unsigned first, since shifting an int by 24 could run
        // into its sign bit. 78 56 34 12 gives dword:12345678.
        uint32_t v = data[0] | (data[1] << 8) | (data[2] << 16) | (uint32_t(data[3]) << 24);
        std::snprintf(buf, sizeof buf, "dword:%08x", v);
        return buf;
    }
    if (type == 1 || type == 2) {
        std::u16string s;
        // Stops at the first 16-bit zero, so the stored terminator is not printed; an odd last
        // byte is left out.
        for (size_t i = 0; i + 1 < data.size(); i += 2) {
            char16_t c = char16_t(data[i] | (data[i + 1] << 8));
            if (!c) break;
            s.push_back(c);
        }
        return (type == 2 ? "expand_sz:" : "") + JsonString(s);
    }
    // Plain binary has no number; other types carry theirs, so a multi_sz holding just "a" is
    // shown as hex(7):61,00,00,00,00,00.
    std::string out = type == 3 ? "hex:" : "hex(" + std::to_string(type) + "):";
    for (size_t i = 0; i < data.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%s%02x", i ? "," : "", data[i]);
        out += buf;
    }
    return out;
}

// `ppc reg` KEY's own section of the registry's export.
int RegQueryKey(Device& d, const std::string& keyName)
{
    std::string text;
    if (Result r = d.regExport(&text); !r.ok) return Fail(r.error);
    // The name is put into its canonical form and compared without regard to case, so KEY need not
    // be typed the way the export writes it.
    std::string want = "[" + U8(control::CanonicalKeyName(U16(keyName))) + "]";
    size_t at = 0;
    while ((at = text.find('[', at)) != std::string::npos) {
        size_t end = text.find('\n', at);
        // Takes everything from the bracket to the end of the line. A bracket inside a value
        // therefore counts as a heading only if the rest of its line equals the wanted one.
        std::string head = text.substr(at, end - at);
        if (base::EqualsNoCase(U16(head), U16(want))) {
            // The section runs up to the next line that starts with a bracket, or to the end of
            // the text. The + 1 keeps the newline before that bracket in the output. Subkeys have
            // headings of their own and are not printed.
            size_t next = text.find("\n[", end);
            const size_t stop = next == std::string::npos ? text.size() : next + 1;
            std::fwrite(text.data() + at, 1, stop - at, stdout);
            return 0;
        }
        // Goes on from the end of this line. At the end of the text the next find returns npos and
        // the loop ends.
        at = end == std::string::npos ? text.size() : end;
    }
    return Fail("no key " + keyName);
}

// The operations of `ppc reg`, in the order its usage lists them. Each takes the words after
// the operation's name, at least `least` of them.
struct RegOperation {
    const char* name;
    // Serves twice: as part of the usage text and as the error when too few words are given.
    const char* synopsis;
    size_t least;
    int (*run)(Device& d, const Args& a);
};

const RegOperation kRegOperations[] = {
    {"query", "reg query KEY [NAME]", 1,
     [](Device& d, const Args& a) {
         // KEY alone prints the key's section of the export; with NAME a single value is asked
         // for.
         if (a.size() < 2) return RegQueryKey(d, a[0]);
         uint32_t type = 0;
         std::vector<uint8_t> data;
         if (Result r = d.regQuery(U16(a[0]), U16(a[1]), &type, &data); !r.ok)
             return Fail(r.error);
         std::printf("%s\n", FormatValue(type, data).c_str());
         return 0;
     }},
    {"set", "reg set KEY NAME sz|dword|binary|multi_sz|expand_sz DATA", 4,
     [](Device& d, const Args& a) {
         std::vector<uint8_t> data;
         uint32_t t;
         std::string error;
         // Parsed before the call, so data that does not fit its type is refused without a request
         // to the device.
         if (!ppc::ParseRegData(a[2], a[3], &t, &data, &error)) return Fail(error);
         return Done(d.regSet(U16(a[0]), U16(a[1]), t, data));
     }},
    {"delete", "reg delete KEY [NAME]", 1,
     [](Device& d, const Args& a) {
         // A null name stands for "none given", which keeps it distinct from a name that is there.
         if (a.size() < 2) return Done(d.regDelete(U16(a[0]), nullptr));
         std::u16string name = U16(a[1]);
         return Done(d.regDelete(U16(a[0]), &name));
     }},
    {"export", "reg export FILE", 1,
     [](Device& d, const Args& a) {
         std::string text;
         // The text is fetched before the file is opened, because "wb" empties an existing file: a
         // failed export leaves the old one as it was.
         if (Result r = d.regExport(&text); !r.ok) return Fail(r.error);
         FILE* f = std::fopen(a[0].c_str(), "wb");
         if (!f) return Fail("cannot write " + a[0]);
         std::fwrite(text.data(), 1, text.size(), f);
         std::fclose(f);
         return 0;
     }},
};

// The usage lines of `ppc reg`, two operations a line.
std::string RegSynopsis()
{
    std::string text;
    size_t i = 0;
    for (const RegOperation& op : kRegOperations) {
        // Nothing before the first, " | " before odd positions and a new line before even ones:
        // query | set, then delete | export. The two blanks match the indent that Usage puts
        // before a row.
        text += i == 0 ? "" : i % 2 ? " | " : "\n  ";
        text += op.synopsis;
        ++i;
    }
    return text;
}

int Reg(Device& d, const Args& a)
{
    std::string names;
    const size_t count = std::size(kRegOperations);
    // Builds "query, set, delete or export" from the table, so that the message follows the table
    // when it changes.
    for (size_t i = 0; i < count; ++i)
        names += std::string(i == 0 ? "" : i + 1 == count ? " or " : ", ") + kRegOperations[i].name;
    if (a.size() < 2) return Fail("reg: " + names);
    for (const RegOperation& op : kRegOperations) {
        if (a[0] != op.name) continue;
        const Args rest(a.begin() + 1, a.end());
        // This check is what lets the operations read a[0], and in set a[0] to a[3], without
        // testing the size; least must cover every word that run reads unasked.
        if (rest.size() < op.least) return Fail(op.synopsis);
        return op.run(d, rest);
    }
    return Fail("reg: unknown operation " + a[0]);
}

// Prints the device's requests, replies and (with --messages) the messages it delivers, a line
// each, as they happen, until the device stops or --count lines have been printed.
int Trace(Device& d, const std::vector<std::string>& a)
{
    ppc::TraceOptions o;
    if (!ppc::ParseTrace(a, &o))
        return Fail("trace [--pid PID] [--hwnd HWND] [--messages] [--count N]");
    if (Result r = d.startTrace(o.pid, o.hwnd, o.messages); !r.ok) return Fail(r.error);
    const long long count = o.count;
    std::string line;
    // A negative count makes the condition true for good, so the loop then ends only when the
    // device stops. That gives status 1, while reaching --count gives 0.
    for (long long n = 0; count < 0 || n < count; ++n) {
        if (!d.nextTraceLine(line)) return Fail("the device stopped");
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    return 0;
}

// Serves two rows of kCommands and tells them apart by cmd. The lines collected in said are
// printed on success; on failure the error text takes their place.
int InstallOrRemove(Device& d, const std::string& cmd, const Args& a)
{
    if (a.empty()) return Fail(cmd == "install" ? "install PKG" : "uninstall NAME");
    std::vector<std::string> said;
    Result r = cmd == "install" ? d.install(a[0], &said) : d.uninstall(a[0], &said);
    if (!r.ok) {   // the installer's error lines, one each
        // Splits the error at its newlines so that each line gets the "ppc: " prefix. At the last
        // line find gives npos, min turns that into the size, and at then passes the size and ends
        // the loop. An empty error still prints one line.
        for (size_t at = 0, end; at <= r.error.size(); at = end + 1) {
            end = std::min(r.error.find('\n', at), r.error.size());
            Fail(r.error.substr(at, end - at));
        }
        return 1;
    }
    for (const auto& line : said) std::printf("%s\n", line.c_str());
    return 0;
}

// Five commands share this function: tap and hold have calls of their own, and the other three
// differ just in the action sent.
int Stylus(Device& d, const std::string& cmd, const Args& a)
{
    int x = 0, y = 0;
    uint32_t ms = 0;
    if (!ppc::ParseStylus(cmd, a, &x, &y, &ms))
        return Fail(cmd == "hold" ? "hold X Y MS" : cmd + " X Y");
    if (cmd == "tap") return Done(d.tap(x, y));
    if (cmd == "hold") return Done(d.hold(x, y, ms));
    auto action = cmd == "down" ? proto::StylusAction::Down
                : cmd == "move" ? proto::StylusAction::Move : proto::StylusAction::Up;
    return Done(d.stylus(action, x, y));
}

int Key(Device& d, const std::string&, const Args& a)
{
    uint8_t vk;
    int direction;
    if (!ppc::ParseKey(a, &vk, &direction)) return Fail("key VK [down|up]");
    // -1 means that neither down nor up was given, which is a full press.
    if (direction >= 0) return Done(d.key(vk, direction == 1));
    return Done(d.keyPress(vk));
}

// Prints one number for scripts to read: the pid without --wait, the program's exit code with it.
// ppc's own status is 0 in both cases if the calls succeed, whatever code the program ended with.
int Run(Device& d, const std::string&, const Args& a)
{
    std::string image, args;
    bool wait = false;
    if (!ppc::ParseRun(a, &image, &args, &wait)) return Fail("run CEPATH [ARGS] [--wait]");
    uint32_t pid = 0;
    if (!wait) {
        if (Result r = d.run(U16(image), U16(args), &pid); !r.ok) return Fail(r.error);
        std::printf("%u\n", pid);
        return 0;
    }
    // A program busy from its start keeps the device from settling until it ends: the wait
    // for its end is all the waiting there is.
    if (Result r = d.start(U16(image), U16(args), &pid); !r.ok) return Fail(r.error);
    uint32_t code = 0;
    if (Result r = d.waitExit(pid, &code, kWaitLimits); !r.ok) return Fail(r.error);
    std::printf("%u\n", code);
    return 0;
}

int Power(Device& d, const std::string&, const Args& a)
{
    proto::PowerRecord p;
    proto::PowerStatus::Reply now;
    // Starts from the device's present power state, so "power --percent 50" leaves the AC line and
    // the flag as they were. If the call fails, the record keeps its defaults.
    if (d.call(proto::PowerStatus{}, now)) p = now.power;
    std::string error;
    if (!ppc::ParsePower(a, &p, &error)) return Fail(error);
    return Done(d.power(p));
}

int Time(Device& d, const std::string&, const Args& a)
{
    int64_t utc;
    int zone;
    if (!ppc::ParseTimeSet(a, &utc, &zone))
        return Fail("time set YYYY-MM-DDTHH:MM:SS [--zone MINUTES]");
    return Done(d.setTime(utc, zone));
}

int SysColor(Device& d, const std::string&, const Args& a)
{
    int index;
    uint32_t colorref;
    // The highest index in the message comes from the same constant that ParseSysColor checks
    // against, so the two cannot drift apart.
    if (!ppc::ParseSysColor(a, &index, &colorref))
        return Fail("syscolor INDEX RRGGBB (INDEX 0 to " +
                    std::to_string(proto::kSysColorCount - 1) + ")");
    return Done(d.setSysColor(index, colorref));
}

int Clipboard(Device& d, const std::string&, const Args& a)
{
    // A word sets the clipboard, no word prints it. The first word alone is used, so text with
    // blanks has to be quoted in the shell.
    if (!a.empty()) return Done(d.clipboardSet(U16(a[0])));
    std::u16string text;
    if (Result r = d.clipboardGet(&text); !r.ok) return Fail(r.error);
    std::printf("%s\n", U8(text).c_str());
    return 0;
}

int Post(Device& d, const std::string&, const Args& a)
{
    uint32_t hwnd, msg;
    uint64_t wp, lp;
    if (!ppc::ParsePost(a, &hwnd, &msg, &wp, &lp)) return Fail("post HWND MSG [WPARAM [LPARAM]]");
    // Has to come before the post, which waits under this limit.
    d.setSettleTimeout(kWaitLimits.heldMs);
    return Done(d.post(hwnd, msg, wp, lp));
}

// The commands of `ppc -d DIR`, in the order the usage text lists them; a row with no synopsis
// is run by the name but listed in the row above it.
struct CommandRow {
    const char* name;
    // Null hides the row from the usage text; Command still finds it by name.
    const char* synopsis;
    // May be empty but not null in a row that has a synopsis, because Usage reads its first
    // character.
    const char* does;
    // Receives the name it was called by, so that one function can serve several rows, as Stylus
    // does.
    int (*run)(Device& d, const std::string& name, const Args& a);
};

// A named string, because kCommands keeps a pointer into it: a temporary would be gone by the time
// Usage reads it. It has to stay above kCommands, since objects in a source file are initialised
// in the order in which they are defined.
const std::string kRegSynopsis = RegSynopsis();

const CommandRow kCommands[] = {
    {"shutdown", "shutdown", "stop the device, saving the registry",
     [](Device& d, const std::string&, const Args&) { return Done(d.shutdown()); }},
    {"install", "install FILE.cab | install PKG", "install a host cabinet (or package folder)",
     InstallOrRemove},
    {"uninstall", "uninstall NAME", "remove an installed package", InstallOrRemove},
    {"run", "run CEPATH [ARGS...] [--wait]", "start a program; prints its pid, or its exit code",
     Run},
    {"tap", "tap X Y | hold X Y MS | down X Y | move X Y | up X Y", "", Stylus},
    {"hold", nullptr, nullptr, Stylus},
    {"down", nullptr, nullptr, Stylus},
    {"move", nullptr, nullptr, Stylus},
    {"up", nullptr, nullptr, Stylus},
    {"key", "key VK [down|up] | type TEXT", "", Key},
    {"type", nullptr, nullptr,
     [](Device& d, const std::string&, const Args& a) {
         // As with clipboard, one word is the whole text.
         if (a.empty()) return Fail("type TEXT");
         return Done(d.type(U16(a[0])));
     }},
    {"advance", "advance MS | settle", "",
     [](Device& d, const std::string&, const Args& a) {
         uint32_t ms = 0;
         if (!ppc::ParseAdvance(a, &ms)) return Fail("advance MS");
         return Done(d.advance(ms));
     }},
    {"settle", nullptr, nullptr,
     [](Device& d, const std::string&, const Args&) { return Done(d.settle()); }},
    {"windows", "windows [--json] | ps [--json]", "",
     [](Device& d, const std::string&, const Args& a) {
         return Windows(d, !a.empty() && a[0] == "--json");
     }},
    {"ps", nullptr, nullptr,
     [](Device& d, const std::string&, const Args& a) {
         return Processes(d, !a.empty() && a[0] == "--json");
     }},
    {"screenshot", "screenshot FILE.png", "",
     [](Device& d, const std::string&, const Args& a) {
         if (a.empty()) return Fail("screenshot FILE.png");
         return ScreenshotCommand(d, a[0]);
     }},
    {"reg", kRegSynopsis.c_str(), "",
     [](Device& d, const std::string&, const Args& a) { return Reg(d, a); }},
    {"power",
     "power --percent N --ac 0|1 [--flag F] | time set YYYY-MM-DDTHH:MM:SS [--zone MINUTES]", "",
     Power},
    {"time", nullptr, nullptr, Time},
    {"rotate", "rotate 0|90|180|270", "turn the screen",
     [](Device& d, const std::string&, const Args& a) {
         int degrees;
         if (!ppc::ParseRotate(a, &degrees)) return Fail("rotate 0|90|180|270");
         return Done(d.rotate(degrees));
     }},
    {"locale", "locale --24h|--12h | syscolor INDEX RRGGBB | clipboard [TEXT]", "",
     [](Device& d, const std::string&, const Args& a) {
         // One of the two words is required, so that a mistyped option is not taken as a request
         // for the 12-hour clock.
         if (a.empty() || (a[0] != "--24h" && a[0] != "--12h")) return Fail("locale --24h|--12h");
         return Done(d.setLocale(a[0] == "--24h"));
     }},
    {"syscolor", nullptr, nullptr, SysColor},
    {"clipboard", nullptr, nullptr, Clipboard},
    {"post", "post HWND MSG [WPARAM [LPARAM]]", "", Post},
    {"push", "push HOSTFILE CEPATH | pull CEPATH HOSTFILE | ls CEPATH [--json] | rm CEPATH", "",
     [](Device& d, const std::string&, const Args& a) {
         // The source comes first, as in cp: the host path here, the device path in pull. The
         // device path alone is converted to UTF-16.
         if (a.size() != 2) return Fail("push HOSTFILE CEPATH");
         return Done(d.push(a[0], U16(a[1])));
     }},
    {"pull", nullptr, nullptr,
     [](Device& d, const std::string&, const Args& a) {
         if (a.size() != 2) return Fail("pull CEPATH HOSTFILE");
         return Done(d.pull(U16(a[0]), a[1]));
     }},
    {"ls", nullptr, nullptr,
     [](Device& d, const std::string&, const Args& a) {
         // A second word other than --json is refused, not ignored.
         bool json = a.size() == 2 && a[1] == "--json";
         if (a.empty() || (a.size() == 2 && !json) || a.size() > 2)
             return Fail("ls CEPATH [--json]");
         return List(d, a[0], json);
     }},
    {"rm", nullptr, nullptr,
     [](Device& d, const std::string&, const Args& a) {
         if (a.size() != 1) return Fail("rm CEPATH");
         return Done(d.remove(U16(a[0])));
     }},
    {"log", "log [-f]", "the device log; -f follows it until the device stops",
     [](Device& d, const std::string&, const Args& a) {
         if (a.size() > 1 || (a.size() == 1 && a[0] != "-f")) return Fail("log [-f]");
         // After the check above, a single word can only be -f, so the count alone decides whether
         // to follow.
         return Log(d, a.size() == 1);
     }},
    {"trace", "trace [--pid PID] [--hwnd HWND] [--messages] [--count N]", "",
     [](Device& d, const std::string&, const Args& a) { return Trace(d, a); }},
};

std::string Usage()
{
    std::string text = kUsageStart;
    for (const CommandRow& row : kCommands) {
        if (!row.synopsis) continue;
        std::string line = std::string("  ") + row.synopsis;
        // Lines the descriptions up at column 36: "  shutdown" is 10 characters long, so 26 blanks
        // follow. A synopsis that reaches the column gets a single blank.
        if (*row.does) line += std::string(line.size() < 36 ? 36 - line.size() : 1, ' ') + row.does;
        text += line + "\n";
    }
    return text;
}

int Command(Device& d, const std::string& cmd, const Args& a)
{
    // Names must match exactly, and the first matching row runs.
    for (const CommandRow& row : kCommands)
        if (cmd == row.name) return row.run(d, cmd, a);
    return Fail("unknown command " + cmd + " (ppc --help lists them)");
}

long long FileSize(const std::string& path)
{
    struct stat st;
    // A log that does not exist yet counts as 0 bytes, so after a first boot ReportRegistryTrouble
    // reads it from its start.
    return stat(path.c_str(), &st) == 0 ? (long long)st.st_size : 0;
}

// A registry file the device could not read was moved aside and the device started without it:
// the server's log says so, and so does boot, as a warning (the device is up all the same).
void ReportRegistryTrouble(const std::string& log, long long from)
{
    FILE* f = std::fopen(log.c_str(), "rb");
    if (!f) return;
    // Skips what earlier boots wrote, so that an old warning is not repeated.
    std::fseek(f, long(from), SEEK_SET);
    char line[1024];
    while (std::fgets(line, sizeof line, f)) {
        std::string text = line;
        if (!text.empty() && text.back() == '\n') text.pop_back();
        if (text.find("registry") == std::string::npos) continue;
        const size_t said = text.find("]: ");
        // Removes the server's own prefix: "gwes[12]: registry ..." becomes "registry ...". The 3
        // is the length of "]: ". A line with another beginning is printed whole.
        if (text.rfind("gwes[", 0) == 0 && said != std::string::npos) text.erase(0, said + 3);
        std::fprintf(stderr, "ppc: warning: %s\n", text.c_str());
    }
    std::fclose(f);
}

// The emulator window runs on its own, so that boot returns once the shell is up, as without a
// window. A window that cannot open says so within its first second.
int StartWindow(const std::string& dir)
{
    std::string emulator = control::ServerBinary();
    // Looks for the window program beside the server: /opt/x/server leads to /opt/x/ppc-window. In
    // a path without a slash, npos + 1 wraps to 0 and the bare name is left.
    emulator = emulator.substr(0, emulator.find_last_of('/') + 1) + "ppc-window";
    const pid_t child = fork();
    if (child < 0) return Fail(std::string("the device is up, but fork failed: ") + strerror(errno));
    if (child == 0) {
        // A session of its own detaches the window from the terminal, so that closing the terminal
        // does not hang it up.
        setsid();
        execl(emulator.c_str(), emulator.c_str(), dir.c_str(), nullptr);
        // Reached only when execl failed. _exit leaves without flushing the stdio buffers copied
        // from the parent, which would print their contents twice; 127 is the shell's status for a
        // command not found.
        _exit(127);
    }
    // Twenty rounds of 50 ms make up the second. With WNOHANG waitpid returns 0 while the child
    // still runs, so a window that stays open costs boot that whole second.
    for (int i = 0; i < 20; ++i) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;   // closed already
            return Fail("the device is up, but the emulator window did not open (" + emulator + ")");
        }
        usleep(50000);
    }
    // The window is left running; once ppc has ended, the system takes over the child and collects
    // its status.
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        // Help that was asked for is a result and goes to stdout with status 0; an empty command
        // line is an error and goes to stderr with status 2.
        std::fputs(Usage().c_str(), args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "create") {
        if (args.size() < 2) return Fail("create DIR [--profile P]");
        const std::string profile = ppc::CreateProfile(Args(args.begin() + 2, args.end()));
        return Done(control::CreateDevice(args[1], profile));
    }
    if (args[0] == "boot") {
        const char* usage =
            "boot DIR [--virtual-time] [--window] [--time YYYY-MM-DDTHH:MM:SS [--zone MINUTES]]";
        if (args.size() < 2) return Fail(usage);
        ppc::BootOptions boot;
        if (!ppc::ParseBoot(Args(args.begin() + 2, args.end()), &boot))
            return Fail(std::string(usage));
        const std::string log = args[1] + "/run/server.log";
        // Measured before the boot, since the server adds to the log while it starts; what lies
        // beyond this size belongs to this boot.
        const long long logged = FileSize(log);
        if (Result r = control::BootDevice(args[1], boot.virtualTime, 20000, boot.clock); !r.ok)
            return Fail(r.error);
        ReportRegistryTrouble(log, logged);
        // Comes last, when the device is up, so a window that fails to open gives status 1 but
        // leaves the device running.
        if (boot.window) return StartWindow(args[1]);
        return 0;
    }
    // Three words guarantee DIR and COMMAND; the words after them may be none, which makes rest
    // empty.
    if (args[0] != "-d" || args.size() < 3) return Fail(std::string("expected -d DIR COMMAND\n") + Usage());
    Device device;
    // The connection is made before the command is looked up, so a mistyped command is reported
    // only when the device can be reached.
    if (Result r = device.connect(args[1]); !r.ok) return Fail(r.error);
    std::vector<std::string> rest(args.begin() + 3, args.end());
    return Command(device, args[2], rest);
}
