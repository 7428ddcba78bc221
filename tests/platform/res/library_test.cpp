// A shared library built with ppc_add_resources carries its own resources under its own module
// handle, and (with the client library) registers them on load and withdraws them on unload.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "res/resource_file.h"
#include "res/string_table.h"

#ifdef PPC_TEST_WITH_COREDLL
#include <windows.h>

#include "kernel/resource.h"
#endif

extern "C" void* __dso_handle;

namespace {

class TestLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        handle = dlopen(PPC_TEST_LIB, RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(handle) << dlerror();
        module = reinterpret_cast<void* (*)()>(dlsym(handle, "ResTestLibModule"));
        resources = reinterpret_cast<const unsigned char* (*)(size_t*)>(
            dlsym(handle, "ResTestLibResources"));
        ASSERT_TRUE(module && resources);
    }
    void TearDown() override
    {
        if (handle)
            dlclose(handle);
    }

    void* handle = nullptr;
    void* (*module)() = nullptr;
    const unsigned char* (*resources)(size_t*) = nullptr;
};

TEST_F(TestLibrary, EmbedsItsOwnScriptUnderItsOwnModuleHandle)
{
    EXPECT_NE(module(), static_cast<void*>(&__dso_handle));
    size_t size = 0;
    const unsigned char* bytes = resources(&size);
    auto file = res::ResourceFile::Parse({bytes, size});
    ASSERT_TRUE(file);
    auto text = res::FindString(*file, 1);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text(), u"Library");
    const res::Entry* data =
        file->Find(res::ResId::Ordinal(res::kRcData), res::ResId::Name(u"LIBDATA"));
    ASSERT_TRUE(data);
    ASSERT_EQ(data->data.size(), 2u);
    EXPECT_EQ(data->data[0] | (data->data[1] << 8), 0x1234);
}

#ifdef PPC_TEST_WITH_COREDLL
TEST_F(TestLibrary, ResourcesComeAndGoWithTheLibrary)
{
    HMODULE library = reinterpret_cast<HMODULE>(module());
    WCHAR buffer[16];
    ASSERT_EQ(LoadStringW(library, 1, buffer, 16), 7);
    EXPECT_EQ(std::u16string(buffer), u"Library");
    ASSERT_EQ(LoadStringW(nullptr, 1, buffer, 16), 5);
    EXPECT_EQ(std::u16string(buffer), u"First");
    Dl_info info{};
    ASSERT_TRUE(dladdr(module(), &info));
    EXPECT_EQ(LoadStringW(reinterpret_cast<HINSTANCE>(info.dli_fbase), 1, buffer, 16), 7);

    dlclose(handle);
    handle = nullptr;
    EXPECT_EQ(coredll::ModuleResources(library), nullptr);
    SetLastError(0);
    EXPECT_EQ(LoadStringW(library, 1, buffer, 16), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_DATA_NOT_FOUND));
}
#endif

}  // namespace
