// A device with dknob installed and running, whose main-menu commands reach its task bar window
// as the menu posts them; what the dialog and lookup tests look at and tap.
#pragma once

#include "dknob_device.h"

namespace dialogs {

using namespace product;

const std::u16string kStandIn = u"\\Tests\\dkstandin.exe";
const std::u16string kStandInKey = u"HKEY_CURRENT_USER\\Software\\DKStandIn";
const std::u16string kLexicard = u"\\Program Files\\Lexicard\\lexicard.exe";
const std::u16string kLexicardKey = u"HKEY_CURRENT_USER\\Software\\Velmora\\lexicard\\settings";

constexpr uint32_t kWmClose = 0x0010, kWmCommand = 0x0111;
constexpr uint32_t kSettingsCommand = 40005, kAboutCommand = 40007, kLookupCommand = 40026;
constexpr uint8_t kVkTab = 0x09, kVkReturn = 0x0D, kVkControl = 0x11, kVkUp = 0x26,
                  kVkDown = 0x28;

class RunningDknob : public DknobDevice {
public:
    explicit RunningDknob(const std::string& profile = "wm6") : DknobDevice(profile) {}

    // Starts dknob, which loads the stored settings; ends it with its quit request.
    void run();
    void quit();
    // What choosing the command in the main menu does: WM_COMMAND posted to the task bar.
    void command(uint32_t id);

    // dknob's visible dialogs, front first, and a control of one by class and id or title.
    std::vector<proto::WindowRecord> dialogs();
    proto::WindowRecord control(uint32_t dialog, std::u16string_view className, int id);
    proto::WindowRecord button(uint32_t dialog, const std::u16string& title);
    void tapCentre(const proto::WindowRecord& w);
    // Opens a drop-down list with a tap and chooses its item by the arrow keys and Enter.
    void choose(const proto::WindowRecord& list, int item);
    // A tap at the system taskbar's right end, where the dialogs' Done button is; the smart
    // button sits there and answers a window with that button with OK.
    void tapDone();

    void ctrl(uint8_t vk);

    // The stored settings record, or nothing.
    std::optional<std::array<int32_t, 6>> storedSettings();

    uint32_t pid = 0, bar = 0;
};

}  // namespace dialogs
