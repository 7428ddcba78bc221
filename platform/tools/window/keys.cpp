#include "keys.h"

namespace window {

namespace {

// CE virtual-key codes.
constexpr uint8_t kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kShift = 0x10, kControl = 0x11,
                  kMenu = 0x12, kEscape = 0x1B, kSpace = 0x20, kPrior = 0x21, kNext = 0x22,
                  kEnd = 0x23, kHome = 0x24, kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28,
                  kInsert = 0x2D, kDelete = 0x2E, kF1 = 0x70, kOemSemicolon = 0xBA, kOemPlus = 0xBB,
                  kOemComma = 0xBC, kOemMinus = 0xBD, kOemPeriod = 0xBE, kOemSlash = 0xBF,
                  kOemBacktick = 0xC0, kOemOpenBracket = 0xDB, kOemBackslash = 0xDC,
                  kOemCloseBracket = 0xDD, kOemQuote = 0xDE;

}  // namespace

std::optional<uint8_t> VirtualKey(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z) return uint8_t('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return uint8_t('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return uint8_t(kF1 + (key - SDLK_F1));
    if (key >= SDLK_F13 && key <= SDLK_F24) return uint8_t(kF1 + 12 + (key - SDLK_F13));
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return kReturn;
    case SDLK_BACKSPACE: return kBack;
    case SDLK_TAB: return kTab;
    case SDLK_ESCAPE: return kEscape;
    case SDLK_SPACE: return kSpace;
    case SDLK_LEFT: return kLeft;
    case SDLK_RIGHT: return kRight;
    case SDLK_UP: return kUp;
    case SDLK_DOWN: return kDown;
    case SDLK_HOME: return kHome;
    case SDLK_END: return kEnd;
    case SDLK_PAGEUP: return kPrior;
    case SDLK_PAGEDOWN: return kNext;
    case SDLK_INSERT: return kInsert;
    case SDLK_DELETE: return kDelete;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return kShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return kControl;
    case SDLK_LALT:
    case SDLK_RALT: return kMenu;
    case SDLK_SEMICOLON: return kOemSemicolon;
    case SDLK_EQUALS: return kOemPlus;
    case SDLK_COMMA: return kOemComma;
    case SDLK_MINUS: return kOemMinus;
    case SDLK_PERIOD: return kOemPeriod;
    case SDLK_SLASH: return kOemSlash;
    case SDLK_BACKQUOTE: return kOemBacktick;
    case SDLK_LEFTBRACKET: return kOemOpenBracket;
    case SDLK_BACKSLASH: return kOemBackslash;
    case SDLK_RIGHTBRACKET: return kOemCloseBracket;
    case SDLK_QUOTE: return kOemQuote;
    }
    return std::nullopt;
}

}  // namespace window
