// The compiled test script, read back through the .res parser: what the build embedded, the
// lookups, the images byte for byte against their files, strings and custom resources.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "builders.h"
#include "res/resource_file.h"
#include "res/string_table.h"
#include "resource.h"

extern "C" const unsigned char ppc_res_res_tests_begin[];
extern "C" const unsigned char ppc_res_res_tests_end[];

namespace {

using res::ResId;
using res::ResourceFile;

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint16_t Word(std::span<const uint8_t> d, size_t at) { return d[at] | (d[at + 1] << 8); }
uint32_t Dword(std::span<const uint8_t> d, size_t at) { return Word(d, at) | (Word(d, at + 2) << 16); }

std::span<const uint8_t> Embedded()
{
    return {ppc_res_res_tests_begin,
            static_cast<size_t>(ppc_res_res_tests_end - ppc_res_res_tests_begin)};
}

class CompiledScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        auto parsed = ResourceFile::Parse(Embedded(), &error);
        ASSERT_TRUE(parsed) << error;
        file = std::move(*parsed);
    }
    ResourceFile file;
};

TEST_F(CompiledScript, EmbedsTheCompiledFileUnchanged)
{
    std::vector<uint8_t> onDisk = ReadFile(PPC_TEST_RES_FILE);
    ASSERT_FALSE(onDisk.empty());
    auto embedded = Embedded();
    EXPECT_EQ(std::vector<uint8_t>(embedded.begin(), embedded.end()), onDisk);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(embedded.data()) % 4, 0u);
}

TEST_F(CompiledScript, FindsResourcesByOrdinalAndByNameInAnyCase)
{
    EXPECT_TRUE(file.Find(res::kMenu, IDM_MAIN));
    EXPECT_TRUE(file.Find(res::kDialog, IDD_SETTINGS));
    EXPECT_TRUE(file.Find(res::kDialog, IDD_ABOUT));
    EXPECT_FALSE(file.Find(res::kDialog, IDM_MAIN));
    EXPECT_FALSE(file.Find(res::kMenu, IDD_SETTINGS));

    const res::Entry* settings = file.Find(ResId::Ordinal(res::kRcData), ResId::Name(u"settings"));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->name.name, u"SETTINGS");  // the compiler stores names in upper case
    ASSERT_EQ(settings->data.size(), 8u);        // two WORDs and a DWORD
    EXPECT_EQ(Word(settings->data, 0), 1);
    EXPECT_EQ(Word(settings->data, 2), 2);
    EXPECT_EQ(Dword(settings->data, 4), 0x30004u);
    // A name never matches an ordinal, nor the other way round.
    EXPECT_FALSE(file.Find(ResId::Name(u"#10"), ResId::Name(u"SETTINGS")));
    EXPECT_FALSE(file.Find(ResId::Ordinal(res::kRcData), ResId::Ordinal(0)));
}

TEST_F(CompiledScript, HighResolutionMarkerHoldsTheWordOne)
{
    const res::Entry* marker = file.Find(ResId::Name(u"ceux"), ResId::Name(u"Hi_Res_Aware"));
    ASSERT_TRUE(marker);
    ASSERT_EQ(marker->data.size(), 2u);
    EXPECT_EQ(Word(marker->data, 0), 1);
    EXPECT_TRUE(file.HasType(ResId::Name(u"CEUX")));
    EXPECT_FALSE(file.HasType(ResId::Name(u"CEUXX")));
}

// Each icon group lists its images; each image is an RT_ICON resource holding exactly the
// bytes of that image in the .ico file.
struct IconCase {
    uint16_t id;
    const char* file;
    struct { int width, bits; } images[2];
};
const IconCase kIcons[] = {
    {IDI_APP, "app.ico", {{16, 32}, {32, 32}}},
    {IDI_GLYPH, "glyph.ico", {{16, 4}, {32, 8}}},
};

TEST_F(CompiledScript, IconGroupsListTheImagesOfTheirFiles)
{
    for (const IconCase& c : kIcons) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> ico = ReadFile(std::string(PPC_TEST_DIR) + "/" + c.file);
        ASSERT_GE(ico.size(), 6u);
        const res::Entry* group = file.Find(res::kGroupIcon, c.id);
        ASSERT_TRUE(group);
        ASSERT_EQ(group->data.size(), 6u + 2 * 14);
        EXPECT_EQ(Word(group->data, 2), 1);  // icons, not cursors
        ASSERT_EQ(Word(group->data, 4), 2);
        for (int i = 0; i < 2; ++i) {
            size_t at = 6 + 14 * i;
            EXPECT_EQ(group->data[at], c.images[i].width);
            EXPECT_EQ(group->data[at + 1], c.images[i].width);
            EXPECT_EQ(Word(group->data, at + 6), c.images[i].bits);
            uint32_t bytes = Dword(group->data, at + 8);
            const res::Entry* image = file.Find(res::kIcon, Word(group->data, at + 12));
            ASSERT_TRUE(image);
            ASSERT_EQ(image->data.size(), bytes);
            size_t dirEntry = 6 + 16 * i;
            uint32_t offset = Dword(ico, dirEntry + 12);
            ASSERT_EQ(Dword(ico, dirEntry + 8), bytes);
            ASSERT_LE(offset + bytes, ico.size());
            EXPECT_TRUE(std::equal(image->data.begin(), image->data.end(), ico.begin() + offset));
            // The image is a DIB with doubled height: colour bits and the AND mask.
            EXPECT_EQ(Dword(image->data, 4), uint32_t(c.images[i].width));
            EXPECT_EQ(Dword(image->data, 8), uint32_t(2 * c.images[i].width));
        }
    }
}

// What the generator drew, read back from the DIBs: colours, alpha and the AND mask, which
// marks both transparent and inverting pixels (the XOR colour then tells them apart).
struct Pixel {
    uint8_t r, g, b, a;
    bool mask;
};

Pixel IconPixel(std::span<const uint8_t> dib, int x, int y)
{
    int w = static_cast<int>(Dword(dib, 4)), h = static_cast<int>(Dword(dib, 8)) / 2;
    int bits = Word(dib, 14);
    size_t palette = bits <= 8 ? (size_t{1} << bits) * 4 : 0;
    size_t stride = ((w * bits + 31) / 32) * 4, row = static_cast<size_t>(h - 1 - y);
    size_t xorAt = 40 + palette;
    size_t andAt = xorAt + stride * h + ((w + 31) / 32) * 4 * row;
    bool mask = (dib[andAt + x / 8] >> (7 - x % 8)) & 1;
    const uint8_t* p = &dib[xorAt + stride * row];
    if (bits == 32)
        return {p[4 * x + 2], p[4 * x + 1], p[4 * x], p[4 * x + 3], mask};
    unsigned index = bits == 8 ? p[x] : (x % 2 ? p[x / 2] & 0xF : p[x / 2] >> 4);
    const uint8_t* c = &dib[40 + 4 * index];
    return {c[2], c[1], c[0], 255, mask};
}

TEST_F(CompiledScript, GeneratedIconsCarryTheirMasks)
{
    struct Case {
        uint16_t group;
        int image, x, y;
        Pixel expected;
    } cases[] = {
        {IDI_APP, 1, 16, 4, {32, 96, 200, 255, false}},  // the disc
        {IDI_APP, 1, 16, 16, {0, 0, 0, 0, true}},        // the cross cut out of it
        {IDI_APP, 1, 0, 0, {0, 0, 0, 0, true}},          // outside the disc
        {IDI_GLYPH, 0, 0, 0, {0, 0, 0, 255, false}},     // black frame, 4 bits
        {IDI_GLYPH, 0, 8, 3, {255, 0, 0, 255, false}},   // red diamond
        {IDI_GLYPH, 0, 1, 1, {0, 0, 0, 255, true}},      // transparent: mask, black
        {IDI_GLYPH, 0, 8, 8, {255, 255, 255, 255, true}},  // inverting: mask, white
        {IDI_GLYPH, 1, 16, 16, {255, 255, 255, 255, true}},  // the same at 8 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.group << "/" << c.image << " " << c.x << "," << c.y);
        const res::Entry* group = file.Find(res::kGroupIcon, c.group);
        ASSERT_TRUE(group);
        const res::Entry* image = file.Find(res::kIcon, Word(group->data, 6 + 14 * c.image + 12));
        ASSERT_TRUE(image);
        Pixel p = IconPixel(image->data, c.x, c.y);
        EXPECT_EQ(p.mask, c.expected.mask);
        EXPECT_EQ(p.a, c.expected.a);
        EXPECT_EQ(p.r, c.expected.r);
        EXPECT_EQ(p.g, c.expected.g);
        EXPECT_EQ(p.b, c.expected.b);
    }
}

TEST_F(CompiledScript, BitmapIsTheFileWithoutItsFileHeader)
{
    std::vector<uint8_t> bmp = ReadFile(std::string(PPC_TEST_DIR) + "/gauge.bmp");
    ASSERT_GT(bmp.size(), 14u);
    const res::Entry* bitmap = file.Find(res::kBitmap, IDB_GAUGE);
    ASSERT_TRUE(bitmap);
    ASSERT_EQ(bitmap->data.size(), bmp.size() - 14);
    EXPECT_TRUE(std::equal(bitmap->data.begin(), bitmap->data.end(), bmp.begin() + 14));
    EXPECT_EQ(Dword(bitmap->data, 4), 4u);    // width
    EXPECT_EQ(Dword(bitmap->data, 8), 24u);   // height
    EXPECT_EQ(Word(bitmap->data, 14), 8);     // bits per pixel
    // A ramp from green at the top to red at the bottom, a black mark at 20 per cent.
    uint32_t colours = Dword(bitmap->data, 32);
    ASSERT_GT(colours, 0u);
    auto colourAt = [&](int x, int y) {
        size_t index = bitmap->data[40 + 4 * colours + 4 * (23 - y) + x];
        const uint8_t* c = &bitmap->data[40 + 4 * index];
        return (c[2] << 16) | (c[1] << 8) | c[0];
    };
    EXPECT_EQ(colourAt(3, 0), 0x00C800);
    EXPECT_EQ(colourAt(3, 23), 0xDC0000);
    EXPECT_EQ(colourAt(0, 4), 0x000000);
    EXPECT_NE(colourAt(1, 4), 0x000000);
}

TEST_F(CompiledScript, StringTableFindsStringsAcrossBlocks)
{
    struct { uint16_t id; std::u16string text; } present[] = {
        {IDS_FIRST, u"First"},
        {IDS_LAST_OF_BLOCK, u"Fifteen"},
        {IDS_SECOND_BLOCK, u"Sixteen"},
        {IDS_HIGH, u"Caf\u00e9"},
        {IDS_LONG, u"The quick brown fox jumps over the lazy dog"},
    };
    for (const auto& p : present) {
        auto found = res::FindString(file, p.id);
        ASSERT_TRUE(found) << p.id;
        EXPECT_EQ(found->length, p.text.size());
        EXPECT_EQ(found->Text(), p.text);
    }
    // 0 and 2 share the first block with strings that exist; 17 and 65535 do not.
    for (uint16_t absent : {0, 2, 17, 4002, 65535})
        EXPECT_FALSE(res::FindString(file, absent)) << absent;
}

TEST_F(CompiledScript, EntryContainingMapsPointersBackToTheirResource)
{
    const res::Entry* dialog = file.Find(res::kDialog, IDD_SETTINGS);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(file.EntryContaining(dialog->data.data()), dialog);
    EXPECT_EQ(file.EntryContaining(dialog->data.data() + dialog->data.size() - 1), dialog);
    EXPECT_NE(file.EntryContaining(dialog->data.data() + dialog->data.size()), dialog);
    int local = 0;
    EXPECT_EQ(file.EntryContaining(&local), nullptr);
}

// ---- built .res files ---------------------------------------------------------------------

TEST(ResourceFileParse, PrefersTheNeutralLanguageThenTheFirst)
{
    auto bytes = restest::ResFile({
        {res::kRcData, 1, {1}, {}, {}, 0x0409},
        {res::kRcData, 1, {2}, {}, {}, 0x0400},  // primary language 0: neutral
        {res::kRcData, 2, {3}, {}, {}, 0x0407},
        {res::kRcData, 2, {4}, {}, {}, 0x0409},
    });
    auto file = ResourceFile::Parse(bytes);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Entries().size(), 4u);
    EXPECT_EQ(file->Find(res::kRcData, 1)->data[0], 2);
    EXPECT_EQ(file->Find(res::kRcData, 2)->data[0], 3);
}

TEST(ResourceFileParse, EveryCutInsideAnEntryFailsAndEveryCutBetweenEntriesParses)
{
    auto bytes = restest::ResFile({
        {res::kRcData, 1, {1, 2, 3}},
        {0, 0, {4, 5, 6, 7, 8}, u"TYPE", u"NAME"},
    });
    // Entries end at 32 (the leading empty one), 32 + 35 (the first, unpadded) or 32 + 36, and
    // 68 + 49 (the second: a 44-byte header with two names and 5 data bytes, unpadded).
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + cut);
        auto file = ResourceFile::Parse(prefix);
        bool boundary = cut == 0 || cut == 32 || cut == 67 || cut == 68 || cut == 117;
        EXPECT_EQ(file.has_value(), boundary) << cut;
    }
    auto whole = ResourceFile::Parse(bytes);
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->Entries().size(), 2u);
    EXPECT_EQ(whole->Entries()[1].type.name, u"TYPE");
    EXPECT_EQ(whole->Entries()[1].data.size(), 5u);
}

TEST(ResourceFileParse, RejectsInconsistentHeaders)
{
    auto base = restest::ResFile({{res::kRcData, 1, {1, 2, 3, 4}}});
    const size_t entry = 32;
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"data size past the end", entry, 5},
        {"huge data size", entry, 0xFFFFFFF0u},
        {"header size below the minimum", entry + 4, 28},
        {"header size past the end", entry + 4, 0x100},
        {"huge header size", entry + 4, 0xFFFFFFFFu},
        {"type string without terminator in the header", entry + 8, 0x00410041},
    };
    for (const Case& c : cases) {
        auto bytes = base;
        for (int k = 0; k < 4; ++k)
            bytes[c.at + k] = static_cast<uint8_t>(c.value >> (8 * k));
        if (c.at == entry + 8) {
            // Fill the rest of the header with non-zero code units too.
            for (size_t k = entry + 12; k < entry + 32; ++k)
                bytes[k] = 0x41;
        }
        std::string error;
        EXPECT_FALSE(ResourceFile::Parse(bytes, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

}  // namespace
