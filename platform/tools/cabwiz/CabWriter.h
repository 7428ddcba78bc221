// Writing a Microsoft Cabinet with libgcab: the build's packages and the tests' cabinets.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace cabwiz {

struct CabEntry {
    std::string name;  // the name stored in the cabinet, as given
    std::string bytes;
};

// One folder holding the files in order, MSZIP-compressed or stored. False with *why on failure.
bool WriteCabinet(const std::vector<CabEntry>& files, bool compress, std::string* cabinet,
                  std::string* why);

}  // namespace cabwiz
