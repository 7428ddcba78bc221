// DrawText's layout: lines, alignment, '&' prefixes, word wrapping, ellipsis, DT_CALCRECT.
//
// LayoutText works out where each piece of text goes; DrawTextLayout draws the result. The GDI
// layer passes DrawTextW's format flags straight through (the documented DT_* values).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/Font.h"

namespace gfx {

constexpr int kDtTop = 0x0, kDtLeft = 0x0, kDtCenter = 0x1, kDtRight = 0x2, kDtVCenter = 0x4,
              kDtBottom = 0x8, kDtWordBreak = 0x10, kDtSingleLine = 0x20, kDtExpandTabs = 0x40,
              kDtNoClip = 0x100, kDtExternalLeading = 0x200, kDtCalcRect = 0x400,
              kDtNoPrefix = 0x800, kDtEndEllipsis = 0x8000, kDtHidePrefix = 0x100000,
              kDtPrefixOnly = 0x200000;

// A piece of one line, drawn with its cell's top-left at (x, y).
struct TextRun {
    std::u16string text;
    int x = 0, y = 0;
    int width = 0;
};

struct TextLayout {
    std::vector<TextRun> runs;
    std::vector<Rect> underlines;  // '&' prefix underlines, filled with the text colour
    Rect bounds;                   // what DT_CALCRECT sets the rectangle to
    Rect clip;                     // the rectangle itself, or everything with DT_NOCLIP
    // DrawText's result: the text height, or with DT_VCENTER/DT_BOTTOM (single line) the
    // offset from the rectangle's top to the bottom of the text.
    int height = 0;
    int lineCount = 0;
};

// Lay text out in rc. Lines break at CR, LF and CR LF unless kDtSingleLine; kDtWordBreak also
// wraps at spaces to rc's width (a word wider than that is broken between characters), and
// drops the spaces at a wrap. kDtVCenter and kDtBottom apply to single-line text only, as in
// GDI. Tabs expand to multiples of 8 average character widths with kDtExpandTabs. With
// kDtEndEllipsis a line wider than rc ends in "..." instead.
TextLayout LayoutText(const Font& font, std::u16string_view text, const Rect& rc, int format);

// Draw a layout (clipped to layout.clip and clip), with an optional opaque background behind
// each run (OPAQUE background mode).
void DrawTextLayout(const Surface& dst, const Font& font, const TextLayout& layout, Colour colour,
                    const Clip& clip = Clip::All(), std::optional<Colour> background = {});

}  // namespace gfx
