// Finding a program's embedded resources in its file, as the shell does for icons of programs
// it has not loaded, and the order it numbers icon groups in.
#include "shell/image_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" const unsigned char ppc_res_shell_format_tests_begin[];
extern "C" const unsigned char ppc_res_shell_format_tests_end[];

namespace {

using coredll::FindEmbeddedResources;
using coredll::IconGroups;

std::vector<uint8_t> OwnFile()
{
    std::ifstream in("/proc/self/exe", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> OwnResources()
{
    return {ppc_res_shell_format_tests_begin, ppc_res_shell_format_tests_end};
}

TEST(ImageFile, FindsTheResourcesEmbeddedInAProgramFile)
{
    std::vector<uint8_t> file = OwnFile();
    ASSERT_FALSE(file.empty());
    auto found = FindEmbeddedResources(file);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, OwnResources());
}

TEST(ImageFile, RefusesDamagedFilesWithoutReadingPastThem)
{
    std::vector<uint8_t> file = OwnFile();
    ASSERT_GT(file.size(), 4096u);
    // Cut anywhere, the file still parses only if everything it needs is left, and then gives
    // the same bytes; a cut never leads outside the buffer (the sanitizers would tell).
    for (size_t cut : {size_t(0), size_t(16), size_t(63), size_t(64), file.size() / 3,
                       file.size() / 2, file.size() - 1}) {
        SCOPED_TRACE(cut);
        std::vector<uint8_t> part(file.begin(), file.begin() + cut);
        auto found = FindEmbeddedResources(part);
        if (found) {
            EXPECT_EQ(*found, OwnResources());
        }
    }
    std::vector<uint8_t> text(4096, 'x');
    EXPECT_FALSE(FindEmbeddedResources(text));

    // A 32-bit image is not a device image.
    std::vector<uint8_t> wrongClass = file;
    wrongClass[4] = 1;
    EXPECT_FALSE(FindEmbeddedResources(wrongClass));

    // Section headers said to lie past the end of the file.
    std::vector<uint8_t> farTable = file;
    for (int i = 0; i < 8; ++i) farTable[40 + i] = 0xFF;
    EXPECT_FALSE(FindEmbeddedResources(farTable));
}

// A .res file built entry by entry.
class ResBuilder {
public:
    ResBuilder() { Entry(Ordinal(0), Ordinal(0), {}); }

    static std::vector<uint8_t> Ordinal(uint16_t n)
    {
        return {0xFF, 0xFF, uint8_t(n), uint8_t(n >> 8)};
    }
    static std::vector<uint8_t> Name(std::u16string_view s)
    {
        std::vector<uint8_t> out;
        for (char16_t c : s) {
            out.push_back(uint8_t(c));
            out.push_back(uint8_t(c >> 8));
        }
        out.push_back(0);
        out.push_back(0);
        return out;
    }

    ResBuilder& Entry(const std::vector<uint8_t>& type, const std::vector<uint8_t>& name,
                      const std::vector<uint8_t>& data)
    {
        std::vector<uint8_t> header = type;
        header.insert(header.end(), name.begin(), name.end());
        while (header.size() % 4) header.push_back(0);
        header.resize(header.size() + 16, 0);   // versions, flags, language, characteristics
        U32(uint32_t(data.size()));
        U32(uint32_t(header.size() + 8));
        m_bytes.insert(m_bytes.end(), header.begin(), header.end());
        m_bytes.insert(m_bytes.end(), data.begin(), data.end());
        while (m_bytes.size() % 4) m_bytes.push_back(0);
        return *this;
    }

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i) m_bytes.push_back(uint8_t(v >> (8 * i)));
    }
    std::vector<uint8_t> m_bytes;
};

TEST(ImageFile, NumbersIconGroupsNamesFirstThenIdsAscending)
{
    const std::vector<uint8_t> group(6 + 14, 0);
    ResBuilder res;
    res.Entry(ResBuilder::Ordinal(14), ResBuilder::Ordinal(300), group)
        .Entry(ResBuilder::Ordinal(3), ResBuilder::Ordinal(1), {1, 2, 3, 4})   // an icon image
        .Entry(ResBuilder::Ordinal(14), ResBuilder::Name(u"ZEBRA"), group)
        .Entry(ResBuilder::Ordinal(14), ResBuilder::Ordinal(101), group)
        .Entry(ResBuilder::Ordinal(14), ResBuilder::Name(u"apple"), group)
        .Entry(ResBuilder::Ordinal(2), ResBuilder::Ordinal(7), {0});           // a bitmap
    std::vector<res::ResId> groups = IconGroups(res.Bytes());
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0], res::ResId::Name(u"apple"));
    EXPECT_EQ(groups[1], res::ResId::Name(u"ZEBRA"));
    EXPECT_EQ(groups[2], res::ResId::Ordinal(101));
    EXPECT_EQ(groups[3], res::ResId::Ordinal(300));

    EXPECT_TRUE(IconGroups(std::vector<uint8_t>{1, 2, 3}).empty());
}

}  // namespace
