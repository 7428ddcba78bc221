// A device with dknob installed and the test host running dknob's dialogs and dictionary lookup
// in place of the task bar's main menu; what the tests look at and tap.
#pragma once

#include "DknobDevice.h"

namespace dialogs {

using namespace product;

const std::u16string kHost = u"\\Tests\\dkhost.exe";
const std::u16string kHostKey = u"HKEY_CURRENT_USER\\Software\\DKHost";
const std::u16string kStandIn = u"\\Tests\\dkstandin.exe";
const std::u16string kStandInKey = u"HKEY_CURRENT_USER\\Software\\DKStandIn";
const std::u16string kLexicard = u"\\Program Files\\Lexicard\\lexicard.exe";
const std::u16string kLexicardKey = u"HKEY_CURRENT_USER\\Software\\Velmora\\lexicard\\settings";

constexpr uint32_t kWmClose = 0x0010, kWmCommand = 0x0111, kWmApp = 0x8000;
constexpr uint32_t kSettingsCommand = 40005, kAboutCommand = 40007, kLookupCommand = 40026;
constexpr uint8_t kVkTab = 0x09, kVkReturn = 0x0D, kVkControl = 0x11, kVkUp = 0x26,
                  kVkDown = 0x28;

class HostDevice : public DknobDevice {
public:
    explicit HostDevice(const std::string& profile = "wm6") : DknobDevice(profile) {}

    // Starts the host, which loads the stored settings as dknob does at start-up.
    void startHost();
    void stopHost();
    // What the task bar's main menu would do for the command; lets the device run a while.
    void command(uint32_t id);
    // The host's state as it reports it ("HoldDelay", "Action", "OpenDialog", ...).
    uint32_t hostState(const std::u16string& name);

    // The host's visible dialogs, front first, and a control of one by class and id or title.
    std::vector<proto::WindowRecord> dialogs();
    proto::WindowRecord control(uint32_t dialog, std::u16string_view className, int id);
    proto::WindowRecord button(uint32_t dialog, const std::u16string& title);
    void tapCentre(const proto::WindowRecord& w);
    // Opens a drop-down list with a tap and chooses its item by the arrow keys and Enter.
    void choose(const proto::WindowRecord& list, int item);
    // A tap on "ok" at the system taskbar's right end: the dialog's Done button.
    void tapDone();

    // Keys as a user presses them.
    void ctrl(uint8_t vk);

    // The stored settings record, or nothing.
    std::optional<std::array<int32_t, 6>> storedSettings();

    uint32_t host = 0, commands = 0;
};

}  // namespace dialogs
