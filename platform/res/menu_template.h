// Menu templates (RT_MENU), parsed into a tree.
//
// Standard form: MENUITEMTEMPLATEHEADER {WORD version = 0, WORD offset}, then items. A popup is
// {WORD flags with MF_POPUP, text, its items}; a command is {WORD flags, WORD id, text}; the
// last item of each level carries MF_END. A command with id 0, flags 0 and empty text is how
// resource compilers write MENUITEM SEPARATOR.
//
// Extended form (MENUEX): header {WORD version = 1, WORD offset, DWORD helpId}, then items
// {DWORD type, DWORD state, DWORD id, WORD resInfo (0x01 popup, 0x80 last), text, pad to 4,
// and for a popup DWORD helpId followed by its items}.
//
// Bad input: a template that ends early, nests deeper than kMaxMenuDepth or holds more than
// kMaxMenuItems items fails to parse. An item text longer than kMaxMenuText code units is cut
// to that length.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace res {

constexpr size_t kMaxMenuText = 1024;
constexpr int kMaxMenuDepth = 16;
constexpr size_t kMaxMenuItems = 4096;

// The MF_* flag bits an item can carry after parsing (the same values as the platform's).
enum MenuFlags : uint32_t {
    kMenuGrayed = 0x0001,
    kMenuDisabled = 0x0002,
    kMenuBitmap = 0x0004,
    kMenuChecked = 0x0008,
    kMenuPopup = 0x0010,
    kMenuBarBreak = 0x0020,
    kMenuBreak = 0x0040,
    kMenuEnd = 0x0080,  // template only: never left in a parsed item
    kMenuOwnerDraw = 0x0100,
    kMenuSeparator = 0x0800,
    kMenuHelp = 0x4000,
};

struct MenuItem {
    // MF_* bits: kMenuPopup for a submenu, kMenuSeparator for a separator. For extended
    // templates this is the item's MFT_* type ORed with its MFS_* state (the bit values agree).
    uint32_t flags = 0;
    uint32_t id = 0;
    uint32_t helpId = 0;  // extended popups only
    std::u16string text;
    std::vector<MenuItem> children;

    bool IsPopup() const { return (flags & kMenuPopup) != 0; }
    bool IsSeparator() const { return (flags & kMenuSeparator) != 0; }
};

struct Menu {
    bool extended = false;
    uint32_t helpId = 0;
    std::vector<MenuItem> items;
};

std::optional<Menu> ParseMenu(std::span<const uint8_t> data, std::string* error = nullptr);

}  // namespace res
