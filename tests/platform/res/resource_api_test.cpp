// The resource functions of the client library on the test program's own embedded resources,
// and on images registered the way a module's static constructor does.
#include <gtest/gtest.h>

#include <windows.h>

#include <dlfcn.h>

#include "builders.h"
#include "kernel/resource.h"
#include "res/resource_file.h"
#include "resource.h"

extern "C" void* __dso_handle;
extern "C" void __ppc_register_module_resources(void* module, const unsigned char* res,
                                                size_t size);
extern "C" void __ppc_unregister_module_resources(void* module);

namespace {

HMODULE Self() { return reinterpret_cast<HMODULE>(&__dso_handle); }

TEST(ResourceApi, FindsLoadsAndSizesTheProgramsOwnResources)
{
    const res::ResourceFile* file = coredll::ModuleResources(Self());
    ASSERT_TRUE(file);
    const res::Entry* expected = file->Find(res::kDialog, IDD_SETTINGS);
    ASSERT_TRUE(expected);

    HRSRC found = FindResourceW(Self(), MAKEINTRESOURCEW(IDD_SETTINGS), RT_DIALOG);
    ASSERT_TRUE(found);
    HGLOBAL loaded = LoadResource(Self(), found);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(LockResource(loaded), expected->data.data());
    EXPECT_EQ(SizeofResource(Self(), found), expected->data.size());
    EXPECT_FALSE(FreeResource(loaded));
}

TEST(ResourceApi, ModuleIsKnownByItsHandleAndByItsLoadAddress)
{
    Dl_info info{};
    ASSERT_TRUE(dladdr(&__dso_handle, &info));
    HMODULE base = reinterpret_cast<HMODULE>(info.dli_fbase);
    ASSERT_NE(base, Self());
    HRSRC found = FindResourceW(base, MAKEINTRESOURCEW(IDM_MAIN), RT_MENU);
    ASSERT_TRUE(found);
    EXPECT_EQ(found, FindResourceW(Self(), MAKEINTRESOURCEW(IDM_MAIN), RT_MENU));
    WCHAR buffer[8];
    EXPECT_EQ(LoadStringW(reinterpret_cast<HINSTANCE>(base), IDS_FIRST, buffer, 8), 5);
}

TEST(ResourceApi, NullModuleIsTheMainExecutable)
{
    EXPECT_EQ(coredll::MainModule(), static_cast<void*>(Self()));
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(IDM_MAIN), RT_MENU),
              FindResourceW(Self(), MAKEINTRESOURCEW(IDM_MAIN), RT_MENU));
    EXPECT_EQ(coredll::ModuleResources(nullptr), coredll::ModuleResources(Self()));
}

TEST(ResourceApi, NamesAndTypesByOrdinalStringAndNumberSign)
{
    HRSRC menu = FindResourceW(Self(), MAKEINTRESOURCEW(IDM_MAIN), RT_MENU);
    ASSERT_TRUE(menu);
    EXPECT_EQ(FindResourceW(Self(), u"#124", RT_MENU), menu);
    EXPECT_EQ(FindResourceW(Self(), u"#124", u"#4"), menu);

    HRSRC marker = FindResourceW(Self(), u"hi_res_aware", u"CeUx");
    ASSERT_TRUE(marker);
    ASSERT_EQ(SizeofResource(Self(), marker), 2u);
    auto* value = static_cast<const uint8_t*>(LockResource(LoadResource(Self(), marker)));
    EXPECT_EQ(value[0] | (value[1] << 8), 1);
    // "#" forms that are not ordinals are ordinary names, which these are not.
    EXPECT_FALSE(FindResourceW(Self(), u"#12x", RT_MENU));
    EXPECT_FALSE(FindResourceW(Self(), u"#70000", RT_MENU));
}

TEST(ResourceApi, FailuresSetTheDocumentedErrors)
{
    int notAModule = 0;
    struct Case {
        const char* what;
        HMODULE module;
        LPCWSTR name, type;
        DWORD error;
    } cases[] = {
        {"unknown type", Self(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(99),
         ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"unknown custom type", Self(), u"HI_RES_AWARE", u"CEUY", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"unknown name", Self(), MAKEINTRESOURCEW(999), RT_DIALOG, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"name of the wrong type", Self(), MAKEINTRESOURCEW(IDM_MAIN), RT_DIALOG,
         ERROR_RESOURCE_NAME_NOT_FOUND},
        {"module without resources", reinterpret_cast<HMODULE>(&notAModule),
         MAKEINTRESOURCEW(IDM_MAIN), RT_MENU, ERROR_RESOURCE_DATA_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(FindResourceW(c.module, c.name, c.type)) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }

    HRSRC bogus = reinterpret_cast<HRSRC>(&notAModule);
    SetLastError(0);
    EXPECT_FALSE(LoadResource(Self(), bogus));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(SizeofResource(Self(), bogus), 0u);
    // One byte into a real handle is not a handle either.
    HRSRC real = FindResourceW(Self(), MAKEINTRESOURCEW(IDM_MAIN), RT_MENU);
    ASSERT_TRUE(real);
    EXPECT_FALSE(LoadResource(Self(), reinterpret_cast<HRSRC>(reinterpret_cast<char*>(real) + 1)));
}

TEST(ResourceApi, LoadStringCopiesCutsOrPointsIntoTheResource)
{
    WCHAR buffer[64];
    EXPECT_EQ(LoadStringW(Self(), IDS_LONG, buffer, 64), 43);
    EXPECT_EQ(std::u16string(buffer), u"The quick brown fox jumps over the lazy dog");
    EXPECT_EQ(LoadStringW(nullptr, IDS_HIGH, buffer, 64), 4);
    EXPECT_EQ(std::u16string(buffer), u"Caf\u00e9");

    // Cut to the buffer, always terminated.
    for (int size : {1, 2, 4}) {
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(LoadStringW(Self(), IDS_SECOND_BLOCK, buffer, size), size - 1);
        EXPECT_EQ(std::u16string(buffer), std::u16string(u"Sixteen").substr(0, size - 1));
    }

    // Size 0: a pointer to the string inside the resource, not terminated there.
    const WCHAR* direct = nullptr;
    EXPECT_EQ(LoadStringW(Self(), IDS_FIRST, reinterpret_cast<LPWSTR>(&direct), 0), 5);
    ASSERT_TRUE(direct);
    EXPECT_EQ(std::u16string(direct, 5), u"First");
    const res::Entry* block = coredll::ModuleResources(Self())->Find(res::kString, 1);
    ASSERT_TRUE(block);
    EXPECT_EQ(coredll::ModuleResources(Self())->EntryContaining(direct), block);

    // Missing strings give 0, an empty buffer and the name error.
    for (UINT missing : {0u, 2u, 17u, 65535u, 65536u + IDS_FIRST}) {
        buffer[0] = u'#';
        SetLastError(0);
        EXPECT_EQ(LoadStringW(Self(), missing, buffer, 64), 0) << missing;
        EXPECT_EQ(buffer[0], 0) << missing;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND)) << missing;
    }
    SetLastError(0);
    EXPECT_EQ(LoadStringW(Self(), IDS_FIRST, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// A second module registering and unloading, as a device library does.
class RegisteredModule : public ::testing::Test {
protected:
    void Register(const std::vector<uint8_t>& image)
    {
        bytes = image;
        __ppc_register_module_resources(Handle(), bytes.data(), bytes.size());
    }
    void TearDown() override { __ppc_unregister_module_resources(Handle()); }
    HMODULE Handle() { return reinterpret_cast<HMODULE>(&handleStorage); }

    char handleStorage = 0;
    std::vector<uint8_t> bytes;
};

TEST_F(RegisteredModule, ServesItsOwnResourcesUntilUnregistered)
{
    restest::Bytes strings;
    strings.U16(0).U16(3).U16('a').U16('b').U16('c');
    Register(restest::ResFile({
        {res::kString, 1, strings.Data()},
        {res::kMenu, 7, restest::MenuTemplate({{0x80, 9, u"Only"}})},
        {res::kDialog, 8, restest::DialogTemplate({{0x50010000, 1, 0x80, u"", u"OK"}})},
    }));
    WCHAR buffer[8];
    EXPECT_EQ(LoadStringW(Handle(), 1, buffer, 8), 3);
    EXPECT_EQ(LoadStringW(Self(), 1, buffer, 8), 5);  // the program's own IDS_FIRST
    EXPECT_FALSE(FindResourceW(Self(), MAKEINTRESOURCEW(7), RT_MENU));

    auto menu = coredll::LoadMenuTemplate(Handle(), MAKEINTRESOURCEW(7));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->items.size(), 1u);
    EXPECT_EQ(menu->items[0].text, u"Only");

    HRSRC dialog = FindResourceW(Handle(), MAKEINTRESOURCEW(8), RT_DIALOG);
    ASSERT_TRUE(dialog);
    auto parsed = coredll::ParseDialogTemplate(LockResource(LoadResource(Handle(), dialog)));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->items.size(), 1u);
    EXPECT_EQ(coredll::LoadDialogTemplate(Handle(), MAKEINTRESOURCEW(8))->items[0].title.name,
              u"OK");

    __ppc_unregister_module_resources(Handle());
    SetLastError(0);
    EXPECT_FALSE(FindResourceW(Handle(), MAKEINTRESOURCEW(7), RT_MENU));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_DATA_NOT_FOUND));
    EXPECT_FALSE(LoadResource(Handle(), dialog));  // its handles die with it
}

TEST_F(RegisteredModule, MalformedTemplatesInResourcesFailWithinTheirBounds)
{
    auto full = restest::DialogTemplate({{0x50010000, 1, 0x80, u"", u"OK"},
                                         {0x50010000, 2, 0x80, u"", u"Cancel"}});
    std::vector<uint8_t> cut(full.begin(), full.end() - 6);
    Register(restest::ResFile({
        {res::kDialog, 1, cut},
        {res::kRcData, 2, full},
        {res::kMenu, 3, restest::MenuTemplate({{0, 9, u"no end"}})},
    }));
    SetLastError(0);
    EXPECT_FALSE(coredll::LoadDialogTemplate(Handle(), MAKEINTRESOURCEW(1)));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA));
    HRSRC dialog = FindResourceW(Handle(), MAKEINTRESOURCEW(1), RT_DIALOG);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(coredll::ParseDialogTemplate(LockResource(LoadResource(Handle(), dialog))));
    SetLastError(0);
    EXPECT_FALSE(coredll::LoadMenuTemplate(Handle(), MAKEINTRESOURCEW(3)));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA));
}

TEST_F(RegisteredModule, CorruptImageCountsAsNoResources)
{
    Register({1, 2, 3, 4, 5, 6, 7, 8, 9});
    SetLastError(0);
    EXPECT_FALSE(FindResourceW(Handle(), MAKEINTRESOURCEW(1), RT_RCDATA));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_DATA_NOT_FOUND));
    EXPECT_EQ(coredll::ModuleResources(Handle()), nullptr);
}

}  // namespace
