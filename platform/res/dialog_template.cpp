#include "res/dialog_template.h"

#include "res/reader.h"

namespace res {

namespace {

bool Fail(std::string* error, const char* message)
{
    if (error)
        *error = message;
    return false;
}

bool ReadControl(Reader& reader, bool extended, DialogItem& item, std::string* error)
{
    if (!reader.Align(4))
        return Fail(error, "truncated dialog control");
    bool fixed;
    if (extended) {
        fixed = reader.U32(item.helpId) && reader.U32(item.exStyle) && reader.U32(item.style) &&
                reader.I16(item.x) && reader.I16(item.y) && reader.I16(item.cx) &&
                reader.I16(item.cy) && reader.U32(item.id);
    } else {
        uint16_t id = 0;
        fixed = reader.U32(item.style) && reader.U32(item.exStyle) && reader.I16(item.x) &&
                reader.I16(item.y) && reader.I16(item.cx) && reader.I16(item.cy) && reader.U16(id);
        item.id = id;
    }
    if (!fixed)
        return Fail(error, "truncated dialog control");
    if (!reader.NameOrOrdinal(item.windowClass, kMaxClassName))
        return Fail(error, "bad dialog control class");
    if (item.windowClass.IsNone())
        return Fail(error, "dialog control without a class");
    if (!reader.NameOrOrdinal(item.title, kMaxDialogText))
        return Fail(error, "bad dialog control title");
    uint16_t extra;
    std::span<const uint8_t> bytes;
    if (!reader.U16(extra) || !reader.Bytes(extra, bytes))
        return Fail(error, "truncated dialog control creation data");
    item.creationData.assign(bytes.begin(), bytes.end());
    item.className = item.windowClass.isOrdinal
                         ? std::u16string(PredefinedClassName(item.windowClass.ordinal))
                         : item.windowClass.name;
    return true;
}

}  // namespace

std::u16string_view PredefinedClassName(uint16_t atom)
{
    switch (atom) {
    case kButtonAtom:    return u"BUTTON";
    case kEditAtom:      return u"EDIT";
    case kStaticAtom:    return u"STATIC";
    case kListBoxAtom:   return u"LISTBOX";
    case kScrollBarAtom: return u"SCROLLBAR";
    case kComboBoxAtom:  return u"COMBOBOX";
    }
    return {};
}

std::optional<Dialog> ParseDialog(std::span<const uint8_t> data, std::string* error)
{
    Reader reader(data);
    Dialog dialog;
    uint16_t count = 0;
    uint16_t version = 0, signature = 0;
    {
        Reader peek(data);
        dialog.extended = peek.U16(version) && peek.U16(signature) && version == 1 &&
                          signature == 0xFFFF;
    }
    bool fixed;
    if (dialog.extended) {
        fixed = reader.Skip(4) && reader.U32(dialog.helpId) && reader.U32(dialog.exStyle) &&
                reader.U32(dialog.style) && reader.U16(count);
    } else {
        fixed = reader.U32(dialog.style) && reader.U32(dialog.exStyle) && reader.U16(count);
    }
    fixed = fixed && reader.I16(dialog.x) && reader.I16(dialog.y) && reader.I16(dialog.cx) &&
            reader.I16(dialog.cy);
    if (!fixed) {
        Fail(error, "truncated dialog header");
        return std::nullopt;
    }
    if (!reader.NameOrOrdinal(dialog.menu, kMaxDialogText) ||
        !reader.NameOrOrdinal(dialog.windowClass, kMaxClassName) ||
        !reader.String(dialog.title, kMaxDialogText)) {
        Fail(error, "bad dialog menu, class or title");
        return std::nullopt;
    }
    if (dialog.style & kDsSetFont) {
        dialog.hasFont = true;
        bool font = reader.U16(dialog.pointSize);
        if (dialog.extended) {
            uint8_t italic = 0;
            font = font && reader.U16(dialog.weight) && reader.U8(italic) &&
                   reader.U8(dialog.charset);
            dialog.italic = italic != 0;
        }
        if (!font || !reader.String(dialog.faceName, kMaxFaceName)) {
            Fail(error, "truncated dialog font");
            return std::nullopt;
        }
    }
    // Items are appended as they are read, so a template that claims many controls but holds
    // few fails at the first missing one without reserving room for the claim.
    for (unsigned i = 0; i < count; ++i) {
        DialogItem item;
        if (!ReadControl(reader, dialog.extended, item, error))
            return std::nullopt;
        dialog.items.push_back(std::move(item));
    }
    return dialog;
}

}  // namespace res
