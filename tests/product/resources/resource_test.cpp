// dknob's compiled resources: the images its windows load, the main menu, the two dialog
// templates and the high-resolution marker, read back the way the platform reads them.
#include "gfx/Bmp.h"
#include "gfx/Ico.h"
#include "res/dialog_template.h"
#include "res/menu_template.h"
#include "res/resource_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

// Checks the resource file the build made by parsing it and comparing the result with sizes, ids,
// texts and single pixels written out here. The bytes are read once for the whole suite, and each
// test parses them afresh before its body runs. Tests then fetch a resource by numeric type and
// name, hand its bytes to the icon, bitmap, menu or dialog reader, and inspect what comes back.
// Pictures exist at single and double scale, so most pixel checks run twice with coordinates
// multiplied by k. The constants below are the platform's numbers for the resource types.
const uint16_t kRtBitmap = 2, kRtIcon = 3, kRtMenu = 4, kRtDialog = 5, kRtGroupIcon = 14;

class Resources : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::ifstream in(DKNOB_RESOURCES, std::ios::binary);
        // One vector serves every test of the suite, and TearDownTestSuite deletes it. A file that
        // cannot be opened gives an empty vector, and nothing is reported at this point.
        bytes_ = new std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    static void TearDownTestSuite() { delete bytes_; }

    void SetUp() override
    {
        std::string error;
        file_ = res::ResourceFile::Parse(*bytes_, &error);
        // A fatal failure in SetUp makes gtest skip the test body, so tests can use file_ without
        // checking it.
        ASSERT_TRUE(file_) << error;
    }

    // A missing resource is recorded as a failure but does not stop the test: the caller goes on
    // with an empty span. The span owns nothing, so it must not be used after file_ is gone.
    std::span<const uint8_t> Data(uint16_t type, uint16_t name)
    {
        const res::Entry* entry = file_->Find(type, name);
        EXPECT_NE(entry, nullptr) << "type " << type << " name " << name;
        return entry ? entry->data : std::span<const uint8_t>();
    }

    // The image of icon group `id` at width x height, decoded.
    std::optional<gfx::Icon> IconImage(uint16_t id, int width, int height)
    {
        auto group = gfx::ParseIconGroup(Data(kRtGroupIcon, id));
        if (!group) return std::nullopt;
        // A group is only a directory. Each entry gives an image's size and the id of the separate
        // icon resource that holds its pixels, hence the second lookup. The size must match
        // exactly; otherwise the caller gets nullopt.
        for (const gfx::IconGroupEntry& e : *group)
            if (e.width == width && e.height == height)
                return gfx::DecodeIconImage(Data(kRtIcon, e.id));
        return std::nullopt;
    }

    static std::vector<uint8_t>* bytes_;
    std::optional<res::ResourceFile> file_;
};

std::vector<uint8_t>* Resources::bytes_;

// The mask has one element per pixel, row by row, and 0 means the icon paints that pixel. In a 24
// wide image, (12, 13) is element 13 * 24 + 12 = 324. The coordinates are not range-checked.
bool Opaque(const gfx::Icon& icon, int x, int y)
{
    return icon.mask[size_t(y) * size_t(icon.width) + size_t(x)] == 0;
}
// Gives the colour image's value even where the mask makes the pixel transparent, which the checks
// on inverting highlights depend on. The top byte is dropped so that comparisons see colour only.
uint32_t Rgb(const gfx::Icon& icon, int x, int y) { return icon.ColourAt(x, y) & 0xFFFFFF; }

TEST_F(Resources, EveryIconHoldsBothScalesInSixteenColoursWithAMask)
{
    struct Size { uint16_t id; int width, height; };
    // Id, width and height at single scale; the double-scale image is derived from them, so 103
    // must hold 24 x 26 and 48 x 52.
    const Size icons[] = {{100, 16, 16}, {103, 24, 26}, {104, 24, 26}, {105, 24, 26},
                          {106, 24, 26}, {108, 24, 26}, {111, 4, 24},  {115, 20, 20},
                          {116, 20, 20}, {121, 16, 16}, {129, 10, 20}, {130, 8, 16}};
    for (const Size& s : icons) {
        SCOPED_TRACE(s.id);
        auto group = gfx::ParseIconGroup(Data(kRtGroupIcon, s.id));
        ASSERT_TRUE(group);
        ASSERT_EQ(group->size(), 2u);
        for (int k = 1; k <= 2; ++k) {
            // The order inside the group is checked too: the single-scale image comes first, the
            // double-scale one second.
            const gfx::IconGroupEntry& e = (*group)[size_t(k - 1)];
            EXPECT_EQ(e.width, s.width * k);
            EXPECT_EQ(e.height, s.height * k);
            // Four bits per pixel are the sixteen colours.
            EXPECT_EQ(gfx::IconEntryDepth(e), 4);
            auto image = IconImage(s.id, s.width * k, s.height * k);
            ASSERT_TRUE(image);
            EXPECT_FALSE(image->hasAlpha);
            // Transparent around or inside the glyph, as the caption must show through.
            EXPECT_NE(std::count(image->mask.begin(), image->mask.end(), 1), 0);
        }
    }
}

TEST_F(Resources, SmartButtonImagesShowTheirGlyphs)
{
    for (int k = 1; k <= 2; ++k) {
        const int cx = 12 * k, cy = 13 * k;   // the middle of the 24 x 26 image
        auto close = IconImage(103, 24 * k, 26 * k), cross = IconImage(104, 24 * k, 26 * k);
        auto ok = IconImage(105, 24 * k, 26 * k), letters = IconImage(106, 24 * k, 26 * k);
        auto nothing = IconImage(108, 24 * k, 26 * k);
        ASSERT_TRUE(close && cross && ok && letters && nothing);
        // A white disc with the cross cut out; the cross alone.
        EXPECT_FALSE(Opaque(*close, cx, cy));
        // Eight units above the middle is on the disc but clear of the cross: (12, 5) at single
        // scale, (24, 10) at double. The same point tells the disc images from the glyph-only ones
        // below.
        EXPECT_TRUE(Opaque(*close, cx, cy - 8 * k));
        EXPECT_EQ(Rgb(*close, cx, cy - 8 * k), 0xFFFFFFu);
        EXPECT_TRUE(Opaque(*cross, cx, cy));
        EXPECT_EQ(Rgb(*cross, cx, cy), 0xFFFFFFu);
        EXPECT_FALSE(Opaque(*cross, cx, cy - 8 * k));
        // The disc around the letters, and the letters alone, at the o's stroke.
        const int ox = int(8.6 * k - 2.3 * k), oy = int(14.6 * k);
        // int() drops the fraction, so the point is (6, 14) at single scale and (12, 29) at
        // double, from 6.3, 14.6, 12.6 and 29.2.
        EXPECT_FALSE(Opaque(*ok, ox, oy));
        EXPECT_TRUE(Opaque(*ok, cx, cy - 8 * k));
        EXPECT_TRUE(Opaque(*letters, ox, oy));
        EXPECT_FALSE(Opaque(*letters, cx, cy - 8 * k));
        // A grey asterisk in a light grey ring.
        EXPECT_EQ(Rgb(*nothing, cx, cy), 0x808080u);
        // The ring is probed straight above the middle: 9 pixels up at single scale, from 9.2, and
        // 17 at double, from 17.9.
        EXPECT_EQ(Rgb(*nothing, cx, cy - int(8.7 * k + 0.5)), 0xC0C0C0u);
        // Between the asterisk and the ring the caption must show through.
        EXPECT_FALSE(Opaque(*nothing, cx + 6 * k, cy - 3 * k));
    }
}

TEST_F(Resources, TaskBarHighlightsInvertOrCoverTheButton)
{
    for (int k = 1; k <= 2; ++k) {
        auto pressed = IconImage(115, 20 * k, 20 * k), active = IconImage(116, 20 * k, 20 * k);
        auto overflow = IconImage(129, 10 * k, 20 * k);
        ASSERT_TRUE(pressed && active && overflow);
        // Inverting: white in the colour image where the mask keeps what is under it.
        EXPECT_FALSE(Opaque(*pressed, 9 * k, 9 * k));
        // The platform keeps the screen where the mask is set and then XORs the colour in, so
        // white there flips what lies beneath: 0x000080 becomes 0xFFFF7F. Any other colour would
        // flip only some of the bits.
        EXPECT_EQ(Rgb(*pressed, 9 * k, 9 * k), 0xFFFFFFu);
        EXPECT_EQ(Rgb(*overflow, 4 * k, 9 * k), 0xFFFFFFu);
        // The active highlight is opaque, so it covers the button instead of inverting it.
        EXPECT_TRUE(Opaque(*active, 9 * k, 9 * k));
        EXPECT_EQ(Rgb(*active, 9 * k, 9 * k), 0xFFFFFFu);
        // The block is 18 x 18 (9 x 18) at the top left with its corners cut.
        for (const gfx::Icon* icon : {&*pressed, &*active, &*overflow}) {
            EXPECT_EQ(Rgb(*icon, 0, 0), 0u);
            // The last pixel lies outside the block: at single scale column 19 of a 20 wide image,
            // while the block ends at column 17.
            EXPECT_EQ(Rgb(*icon, icon->width - 1, icon->height - 1), 0u);
            // Halfway down, the block reaches the left edge, so only its corners are cut.
            EXPECT_EQ(Rgb(*icon, 0, 9 * k), 0xFFFFFFu);
        }
    }
}

TEST_F(Resources, BatteryGaugeRampsFromGreenToRedWithMarks)
{
    // Unlike the icons, the gauge has a bitmap resource of its own for each scale, with its own
    // id.
    const std::pair<uint16_t, int> gauges[] = {{110, 1}, {132, 2}};
    for (auto [id, k] : gauges) {
        std::span<const uint8_t> dib = Data(kRtBitmap, id);
        // The header takes 40 bytes; without this check the reads at 14 and 15 could run past the
        // end.
        ASSERT_GE(dib.size(), 40u);
        EXPECT_EQ(dib[14] | dib[15] << 8, 8);   // biBitCount: 8 bits per pixel
        auto gauge = gfx::DecodeDib(dib);
        ASSERT_TRUE(gauge);
        ASSERT_EQ(gauge->Width(), 4 * k);
        ASSERT_EQ(gauge->Height(), 24 * k);
        // Samples column 3 * k, to the right of the marks, so that they do not disturb the ramp.
        // Shift 16 picks red, shift 8 green.
        auto channel = [&](int y, int shift) { return int(gauge->Get(3 * k, y) >> shift & 0xFF); };
        EXPECT_GT(channel(0, 8), channel(0, 16));                        // green at the top
        EXPECT_GT(channel(24 * k - 1, 16), channel(24 * k - 1, 8));      // red at the bottom
        EXPECT_GT(channel(12 * k, 16), 200);                             // yellow between
        EXPECT_GT(channel(12 * k, 8), 200);
        // The marks: darker pixels at the left at 20, 40, 60 and 80 per cent of the height.
        for (double fraction : {0.2, 0.4, 0.6, 0.8}) {
            // Rounded at single scale and only then multiplied, so the marks sit at rows 5, 10, 14
            // and 19, and at 10, 20, 28 and 38 in the double-scale gauge.
            int y = int(24 * fraction + 0.5) * k;
            EXPECT_LT(gauge->Get(0, y) & 0xFF00, gauge->Get(3 * k, y) & 0xFF00) << y;
        }
    }
}

TEST_F(Resources, TheMainMenuIsWindowMenu)
{
    auto menu = res::ParseMenu(Data(kRtMenu, 124));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->items.size(), 1u);
    const res::MenuItem& popup = menu->items[0];
    EXPECT_TRUE(popup.IsPopup());
    EXPECT_EQ(popup.text, u"WINDOWMENU");

    struct Item { const char16_t* text; uint32_t id; };   // empty text: a separator
    const Item items[] = {{u"Close All But Active", 40030}, {u"Close All", 40018},
                          {u"More", 0}, {u"", 0}, {u"Settings", 40005}, {u"Help", 40025},
                          {u"Exit", 40004}, {u"", 0}, {u"About", 40007}, {u"", 0},
                          {u"Dictionary Lookup", 40026}};
    // Stops the test before the loop or children[2] could index past the end.
    ASSERT_EQ(popup.children.size(), std::size(items));
    for (size_t i = 0; i < std::size(items); ++i) {
        const res::MenuItem& item = popup.children[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(item.text, items[i].text);
        // A popup has no command id to compare, so the 0 in the table is not used; its own entries
        // are checked after the loop.
        if (i == 2) {
            EXPECT_TRUE(item.IsPopup());
        } else if (items[i].text[0] == 0) {
            // Two forms of separator are accepted: an item the reader marks as one, or an empty
            // item with id 0 and no flags.
            EXPECT_TRUE(item.IsSeparator() || (item.id == 0 && item.flags == 0));
        } else {
            EXPECT_EQ(item.id, items[i].id);
            EXPECT_EQ(item.flags, 0u);
        }
    }
    const res::MenuItem& more = popup.children[2];
    ASSERT_EQ(more.children.size(), 4u);
    EXPECT_EQ(more.children[0].text, u"Turn Off");
    EXPECT_EQ(more.children[0].id, 40012u);
    EXPECT_EQ(more.children[1].text, u"Reset");
    EXPECT_EQ(more.children[1].id, 40032u);
    EXPECT_TRUE(more.children[2].text.empty());
    EXPECT_EQ(more.children[3].text, u"Running Programs");
    EXPECT_EQ(more.children[3].id, 40034u);
}

// One expected dialog item, positions and sizes in dialog units. A null text leaves the title
// unchecked, for a title that is not a string or that the test examines itself.
struct Control {
    uint32_t id;
    const char16_t* className;
    const char16_t* text;
    uint32_t style;
    int16_t x, y, cx, cy;
};

// Checks what both dialogs have in common, then the items one by one in template order, which is
// also the order the Tab key follows. Moving a control in the template therefore means moving its
// row in the caller's table.
void ExpectDialog(const res::Dialog& dialog, int16_t cx, int16_t cy,
                  std::span<const Control> controls)
{
    EXPECT_FALSE(dialog.extended);
    EXPECT_EQ(dialog.style, 0x80000040u);
    EXPECT_EQ(dialog.exStyle, 0u);
    EXPECT_TRUE(dialog.menu.IsNone());
    EXPECT_TRUE(dialog.windowClass.IsNone());
    EXPECT_EQ(dialog.title, u"");
    EXPECT_TRUE(dialog.hasFont);
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.faceName, u"System");
    EXPECT_EQ(dialog.cx, cx);
    EXPECT_EQ(dialog.cy, cy);
    ASSERT_EQ(dialog.items.size(), controls.size());
    for (size_t i = 0; i < controls.size(); ++i) {
        const res::DialogItem& item = dialog.items[i];
        const Control& c = controls[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(item.id, c.id);
        EXPECT_EQ(item.className, c.className);
        if (c.text) {
            EXPECT_EQ(item.title.name, c.text);
        }
        EXPECT_EQ(item.style, c.style);
        EXPECT_EQ(item.exStyle, 0u);
        EXPECT_EQ(item.x, c.x);
        EXPECT_EQ(item.y, c.y);
        EXPECT_EQ(item.cx, c.cx);
        EXPECT_EQ(item.cy, c.cy);
    }
}

TEST_F(Resources, TheSettingsDialogTemplate)
{
    auto dialog = res::ParseDialog(Data(kRtDialog, 126));
    ASSERT_TRUE(dialog);
    const Control controls[] = {
        {65535, u"STATIC", u"Smart Minimize Button:", 0x50020000, 2, 20, 135, 8},
        {1007, u"BUTTON", u"Auto Start", 0x50010003, 7, 46, 54, 10},
        {1009, u"BUTTON", u"Show Task Bar on Start", 0x50010003, 7, 115, 120, 10},
        {65535, u"STATIC", u"Tap and hold delay (milliseconds):", 0x50020000, 2, 60, 113, 8},
        {1004, u"EDIT", u"", 0x50810080, 7, 71, 40, 14},
        {65535, u"STATIC", u"Task Bar:", 0x50020000, 2, 89, 55, 8},
        {1002, u"BUTTON", u"Battery Status", 0x50010003, 65, 46, 62, 10},
        {1, u"BUTTON", u"OK", 0x50010000, 15, 137, 50, 14},
        {2, u"BUTTON", u"Cancel", 0x50010000, 68, 137, 50, 14},
        {1008, u"COMBOBOX", u"", 0x50210003, 7, 99, 120, 39},
        {1011, u"COMBOBOX", u"", 0x50210003, 7, 31, 120, 30},
    };
    ExpectDialog(*dialog, 150, 172, controls);
}

TEST_F(Resources, TheAboutDialogTemplate)
{
    auto dialog = res::ParseDialog(Data(kRtDialog, 127));
    ASSERT_TRUE(dialog);
    const Control controls[] = {
        {65535, u"STATIC", nullptr, 0x50000003, 3, 4, 20, 20},
        {65535, u"STATIC", nullptr, 0x50020000, 30, 5, 99, 77},
    };
    ExpectDialog(*dialog, 150, 155, controls);
    // This title is a resource number instead of a string, so the table above leaves it null.
    EXPECT_EQ(dialog->items[0].title, res::ResId::Ordinal(100));   // the application icon

    // Five lines.
    std::u16string text = dialog->items[1].title.name;
    std::vector<std::u16string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find(u'\n', start)) != std::u16string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    // The last line has no line break after it, so the loop leaves it over: for "a\nb" the loop
    // adds "a" and this adds "b". A break at the very end would add an empty line and fail the
    // count.
    lines.push_back(text.substr(start));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], u"Deft Knob for Pocket PC");
    EXPECT_EQ(lines[1], u"Version 2.1 (build 70912)");
    EXPECT_NE(lines[2].find(u"Velmora"), std::u16string::npos);
    EXPECT_EQ(lines[3], u"");
    const std::u16string visit =
        u"For more software information include update history, please visit: ";
    EXPECT_EQ(lines[4].substr(0, visit.size()), visit);
    // Something must follow the fixed wording, but what it says is not compared.
    EXPECT_GT(lines[4].size(), visit.size());
}

TEST_F(Resources, TheProgramIsMarkedHighResolutionAware)
{
    // Both type and name are strings here, so the lookup bypasses Data, which takes numbers. The
    // platform looks for this entry to decide whether to scale the program up on a high-resolution
    // screen.
    const res::Entry* marker =
        file_->Find(res::ResId::Name(u"CEUX"), res::ResId::Name(u"HI_RES_AWARE"));
    ASSERT_NE(marker, nullptr);
    ASSERT_EQ(marker->data.size(), 2u);
    EXPECT_EQ(marker->data[0], 1);
    EXPECT_EQ(marker->data[1], 0);
}

}  // namespace
