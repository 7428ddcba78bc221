// Reading a Microsoft Cabinet (.cab) held in memory: every file it holds, unpacked, or one line
// saying why the cabinet cannot be used. The reading itself is libmspack's; this side keeps it
// to memory (no file of the host is ever opened) and refuses what an installer must not take:
// cabinets of a set, names that are paths, more files or more bytes than a package may unpack.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wceload {

struct CabinetFile {
    std::u16string name;  // as stored: a plain file name
    std::string bytes;
};

struct CabinetLimits {
    size_t maxFiles = 4096;
    size_t maxUnpackedBytes = size_t(64) << 20;  // all files together
};

// Unpacks every file of the cabinet. On failure *why says what is wrong ("has a bad checksum in
// the data of dknob.001") and *files must not be used.
bool ReadCabinet(std::string_view cabinet, std::vector<CabinetFile>* files, std::string* why,
                 const CabinetLimits& limits = {});

}  // namespace wceload
