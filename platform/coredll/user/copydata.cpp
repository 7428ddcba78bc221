// WM_COPYDATA's data as the bytes of a sent message.
#include "copydata.h"

#include <cstring>

namespace coredll {

bool EncodeCopyData(const COPYDATASTRUCT* cds, std::vector<uint8_t>& data)
{
    if (!cds) return false;
    uint64_t tag = cds->dwData;
    uint32_t size = cds->cbData;
    if (size && !cds->lpData) return false;
    data.resize(12 + size_t(size));
    std::memcpy(data.data(), &tag, 8);
    std::memcpy(data.data() + 8, &size, 4);
    if (size) std::memcpy(data.data() + 12, cds->lpData, size);
    return true;
}

bool DecodeCopyData(const std::vector<uint8_t>& data, COPYDATASTRUCT* cds,
                    std::vector<uint8_t>& storage)
{
    if (data.size() < 12) return false;
    uint64_t tag;
    uint32_t size;
    std::memcpy(&tag, data.data(), 8);
    std::memcpy(&size, data.data() + 8, 4);
    if (size != data.size() - 12) return false;
    storage.assign(data.begin() + 12, data.end());
    *cds = COPYDATASTRUCT{};
    cds->dwData = ULONG_PTR(tag);
    cds->cbData = size;
    cds->lpData = size ? storage.data() : nullptr;
    return true;
}

}  // namespace coredll
