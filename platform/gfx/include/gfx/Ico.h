// Icon files (.ico) and icon resources (RT_GROUP_ICON directories and RT_ICON images).
//
// Everything here parses untrusted bytes: malformed input gives nullopt, never a read outside
// the input or an allocation it does not justify.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gfx/Icon.h"

namespace gfx {

// What a directory says about one image. A width or height byte of 0 means 256.
struct IconImageInfo {
    int width = 0, height = 0;
    int colorCount = 0;  // 0 for 256 colours or more
    int planes = 0;
    int bitCount = 0;    // may be 0 in old files; then colorCount tells the depth
    uint32_t bytesInRes = 0;
};

// ICONDIRENTRY of an .ico file: the image lies at offset in the file.
struct IconDirEntry : IconImageInfo {
    uint32_t offset = 0;
};

// GRPICONDIRENTRY of an RT_GROUP_ICON resource: the image is the RT_ICON resource `id`.
struct IconGroupEntry : IconImageInfo {
    uint16_t id = 0;
};

// The images of an .ico file (type 1; cursors, type 2, are accepted too). Entries whose bytes
// lie outside the file make the whole file malformed.
std::optional<std::vector<IconDirEntry>> ParseIconDir(std::span<const uint8_t> file);
// One image's bytes within the file (the entry must come from ParseIconDir on that file).
std::span<const uint8_t> IconEntryBytes(std::span<const uint8_t> file, const IconDirEntry& e);

// An RT_GROUP_ICON (or RT_GROUP_CURSOR) resource's entries.
std::optional<std::vector<IconGroupEntry>> ParseIconGroup(std::span<const uint8_t> bytes);

// One icon image: a DIB whose height is twice the icon's (XOR image, then the AND mask), as in
// .ico files and RT_ICON resources, or a PNG (alpha from the PNG, mask from alpha == 0).
std::optional<Icon> DecodeIconImage(std::span<const uint8_t> bytes);

// The image LoadImage would pick for a wanted size (<= 0 means 32) on a screen of screenBpp
// bits: the exact size first, else the nearest larger one (to be scaled down), else the
// nearest smaller one; among equal sizes the deepest colour up to the screen depth, else the
// shallowest above it; ties keep the earlier entry. -1 for no entries.
int ChooseIconEntry(std::span<const IconGroupEntry> entries, int wantW, int wantH, int screenBpp);
int ChooseIconEntry(std::span<const IconDirEntry> entries, int wantW, int wantH, int screenBpp);
// The colour depth an entry stands for.
int IconEntryDepth(const IconImageInfo& e);

// Write icons to an .ico file as 32-bit DIB images with AND masks. An icon without alpha is
// written with alpha 0 so that its mask rules. Empty on failure.
std::vector<uint8_t> EncodeIco(std::span<const Icon> icons);

}  // namespace gfx
