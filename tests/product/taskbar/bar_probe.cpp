/*
 * Drives the probe program dkbar from the test side and turns what it reports into C++ values.
 * Requests go out as posted messages to its control window, and answers come back through registry
 * values under one key. The constructor must find that window first, since each later call posts
 * to it.
 */
#include "bar_probe.h"

namespace product {

namespace {

const std::u16string kReport = u"HKEY_CURRENT_USER\\Software\\DKBar";
const uint32_t kWmApp = 0x8000;

std::u16string Number(int n)
{
    std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Record& r)
{
    return out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom
               << " state " << r.state << " id " << r.id << " hold " << r.hold << "}";
}

std::u16string ProgramName(int i)
{
    return u"Program " + Number(i);
}

// For n = 3 the argument is "c::Program 2|c::Program 1|c::Program 0"; for n = 0 it is empty.
uint32_t StartPrograms(harness::TestDevice& device, int n)
{
    // Made from the last to the first, so that each comes in front of the one made before.
    std::u16string specs;
    for (int i = n - 1; i >= 0; --i) specs += (specs.empty() ? u"c::" : u"|c::") + ProgramName(i);
    uint32_t pid = device.run(u"\\Tests\\dkwindows.exe", specs);
    device.settle();
    return pid;
}

BarProbe::BarProbe(harness::TestDevice& d, int width, int height) : device(d)
{
    device.run(u"\\Tests\\dkbar.exe", Number(kX) + u" " + Number(kY) + u" " + Number(width) +
                                          u" " + Number(height));
    device.settle();
    control_ = device.findWindow(u"DKBarControl");
    // dkbar creates this window only after its bar, so finding it also shows that the bar was
    // created.
    if (!control_) throw harness::Failure("dkbar did not start");
    device.advance(1000ms);   // the bar's first refresh
}

void BarProbe::command(uint32_t message, uint64_t wParam)
{
    // layout() reads the registry right after this returns, so the settling must give dkbar time
    // to write its report.
    device.post(control_, message, wParam);
    device.settle();
}

BarLayout BarProbe::layout()
{
    command(kWmApp + 1);
    BarLayout l;
    l.slots = int(device.regDword(kReport, u"Slots").value_or(0));
    // dkbar stores "no capture" as 0xFFFFFFFF; the signed cast turns it back into -1.
    l.captured = int(int32_t(device.regDword(kReport, u"Captured").value_or(0)));
    const std::vector<uint8_t> bytes =
        device.regBinary(kReport, u"Records").value_or(std::vector<uint8_t>{});
    // Bytes are widened to unsigned before shifting, so a high top byte cannot overflow an int: F8
    // FF FF FF gives -8.
    auto value = [&](size_t i) {
        return int(int32_t(uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 |
                           uint32_t(bytes[4 * i + 2]) << 16 | uint32_t(bytes[4 * i + 3]) << 24));
    };
    // A record takes 7 x 4 = 28 bytes; an incomplete tail is ignored.
    for (size_t r = 0; (r + 1) * 28 <= bytes.size(); ++r)
        l.records.push_back({value(7 * r), value(7 * r + 1), value(7 * r + 2), value(7 * r + 3),
                             value(7 * r + 4), value(7 * r + 5), value(7 * r + 6)});
    std::u16string order = device.regString(kReport, u"Order").value_or(u"");
    // An empty string yields no titles rather than one empty title. After the last separator, find
    // gives npos and substr takes the rest.
    for (size_t start = 0; !order.empty();) {
        size_t bar = order.find(u'|', start);
        l.order.push_back(order.substr(start, bar - start));
        if (bar == std::u16string::npos) break;
        start = bar + 1;
    }
    return l;
}

void BarProbe::resize(int width)
{
    command(kWmApp + 2, uint64_t(width));
}

// dkbar ignores an index at or beyond the end of its current list.
void BarProbe::activate(int task)
{
    command(kWmApp + 3, uint64_t(task));
}

}  // namespace product
