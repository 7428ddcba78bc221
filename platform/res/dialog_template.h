// Dialog templates (RT_DIALOG and the in-memory templates DialogBoxIndirectParamW takes),
// standard and extended, parsed into one structure.
//
// Standard: DLGTEMPLATE {DWORD style, exStyle; WORD count; short x, y, cx, cy}, then menu and
// class (each none, 0xFFFF + ordinal, or a string), the title, and with DS_SETFONT
// {WORD pointSize, face name}. Each control follows on a 4-byte boundary: DLGITEMTEMPLATE
// {DWORD style, exStyle; short x, y, cx, cy; WORD id}, class, title, WORD extra-byte count and
// the extra (creation) bytes.
//
// Extended (first WORDs 1, 0xFFFF): {WORD version, signature; DWORD helpId, exStyle, style;
// WORD count; short x, y, cx, cy}, menu, class, title, and with DS_SETFONT {WORD pointSize,
// weight; BYTE italic, charset; face name}. Controls: {DWORD helpId, exStyle, style; short x,
// y, cx, cy; DWORD id}, class, title, WORD extra-byte count, extra bytes.
//
// Alignment is counted from the start of the template. Bad input: a template that ends before
// its last control fails to parse; texts are cut to kMaxDialogText code units, class names to
// kMaxClassName and the face name to kMaxFaceName (the platform's own limits for those).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "res/types.h"

namespace res {

constexpr size_t kMaxDialogText = 1024;
constexpr size_t kMaxClassName = 255;
constexpr size_t kMaxFaceName = 31;

constexpr uint32_t kDsSetFont = 0x40;

// Ordinals of the predefined control classes.
enum ControlClassAtom : uint16_t {
    kButtonAtom = 0x0080,
    kEditAtom = 0x0081,
    kStaticAtom = 0x0082,
    kListBoxAtom = 0x0083,
    kScrollBarAtom = 0x0084,
    kComboBoxAtom = 0x0085,
};

// "BUTTON", "EDIT", ... for a predefined class ordinal; empty for any other.
std::u16string_view PredefinedClassName(uint16_t atom);

struct DialogItem {
    uint32_t helpId = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t id = 0;  // 16 bits in standard templates
    ResId windowClass;        // as stored: a predefined ordinal or a class name
    std::u16string className; // the name to create: the predefined name for an ordinal
    ResId title;              // text, or the ordinal of a resource (an icon for SS_ICON)
    std::vector<uint8_t> creationData;
};

struct Dialog {
    bool extended = false;
    uint32_t helpId = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    ResId menu;         // IsNone() when the dialog has no menu
    ResId windowClass;  // IsNone() for the standard dialog class
    std::u16string title;
    bool hasFont = false;  // DS_SETFONT: the fields below are from the template
    uint16_t pointSize = 0;
    uint16_t weight = 0;
    bool italic = false;
    uint8_t charset = 0;
    std::u16string faceName;
    std::vector<DialogItem> items;
};

std::optional<Dialog> ParseDialog(std::span<const uint8_t> data, std::string* error = nullptr);

}  // namespace res
