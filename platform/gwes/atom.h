// The registered names: the numbers RegisterWindowMessage and RegisterClipboardFormat give, one
// for each name whatever its case. Only the atom module changes them.
#pragma once

#include "protocol.h"

#include <map>
#include <string>

namespace gwes {

class AtomTable {
public:
    // The name's number, given the first time it is asked for.
    proto::RegisterName::Reply add(const proto::Text& name);

private:
    std::map<std::u16string, proto::u32> numbers_;   // by folded name
};

}  // namespace gwes
