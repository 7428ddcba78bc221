// WM_COPYDATA between processes: the COPYDATASTRUCT a sender passes travels as the bytes of the
// sent message (dwData in 8 bytes, cbData in 4, then the cbData bytes of lpData, little-endian),
// and the receiving window gets a COPYDATASTRUCT of its own over a copy of those bytes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace coredll {

// False for no structure, or a size without data.
bool EncodeCopyData(const COPYDATASTRUCT* cds, std::vector<uint8_t>& data);

// False unless the bytes are one such record (long enough, and the size what follows). Then
// cds->lpData points into storage, or is null for no data.
bool DecodeCopyData(const std::vector<uint8_t>& data, COPYDATASTRUCT* cds,
                    std::vector<uint8_t>& storage);

}  // namespace coredll
