// The registry's predefined roots, as every part of the system names them: the server's store,
// ppc, the installer (a device program) and the product's test fakes. Header-only and free of
// any host or SDK header, so that device programs may use it as well. The roots come in the
// protocol's order: root n travels as the handle kRootKeyBase + n, the SDK's HKEY_* value.
#pragma once

#include <cstdint>
#include <string_view>

namespace reg {

struct RootNames {
    std::u16string_view full;    // HKEY_LOCAL_MACHINE
    std::u16string_view brief;   // HKLM
};

inline constexpr RootNames kRoots[] = {
    {u"HKEY_CLASSES_ROOT", u"HKCR"},
    {u"HKEY_CURRENT_USER", u"HKCU"},
    {u"HKEY_LOCAL_MACHINE", u"HKLM"},
    {u"HKEY_USERS", u"HKU"},
};
inline constexpr int kRootCount = int(sizeof kRoots / sizeof kRoots[0]);
inline constexpr uint32_t kRootHandleBase = 0x80000000;   // HKEY_CLASSES_ROOT

}  // namespace reg
