// A device library with resources of its own, loaded by the resource tests.
#include <cstddef>

extern "C" void* __dso_handle;
extern "C" const unsigned char ppc_res_res_test_lib_begin[];
extern "C" const unsigned char ppc_res_res_test_lib_end[];

extern "C" __attribute__((visibility("default"))) void* ResTestLibModule() { return &__dso_handle; }

extern "C" __attribute__((visibility("default"))) const unsigned char* ResTestLibResources(
    size_t* size)
{
    *size = static_cast<size_t>(ppc_res_res_test_lib_end - ppc_res_res_test_lib_begin);
    return ppc_res_res_test_lib_begin;
}
