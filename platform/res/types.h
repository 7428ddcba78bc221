// Resource identifiers and the standard resource type numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace res {

// Standard resource types (the ordinal a .res header or FindResourceW uses for them).
enum ResourceType : uint16_t {
    kCursor = 1,
    kBitmap = 2,
    kIcon = 3,
    kMenu = 4,
    kDialog = 5,
    kString = 6,
    kFontDir = 7,
    kFont = 8,
    kAccelerator = 9,
    kRcData = 10,
    kMessageTable = 11,
    kGroupCursor = 12,
    kGroupIcon = 14,
    kVersion = 16,
    kDlgInclude = 17,
    kHtml = 23,
    kManifest = 24,
};

// A resource type or name, a menu or class reference in a template, or a control's title: either
// a 16-bit ordinal or a string. A string that is empty means "none" where templates allow that.
struct ResId {
    bool isOrdinal = false;
    uint16_t ordinal = 0;
    std::u16string name;

    static ResId Ordinal(uint16_t value) { return ResId{true, value, {}}; }
    static ResId Name(std::u16string_view text) { return ResId{false, 0, std::u16string(text)}; }

    bool IsNone() const { return !isOrdinal && name.empty(); }
    // Ordinals compare by value, names without regard to case (resource compilers store names
    // in upper case, programs ask in any case). An ordinal never equals a name.
    bool Matches(const ResId& other) const;
    bool operator==(const ResId& other) const = default;
};

}  // namespace res
