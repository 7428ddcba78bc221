// The installer's cabinet and _setup.xml readers on arbitrary bytes: read as a cabinet (and its
// _setup.xml, when it holds one) and as a _setup.xml by itself, they must refuse or succeed,
// never crash, read out of bounds or unpack past their limits.
#include "CabReader.h"
#include "SetupXml.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    wceload::CabinetLimits limits;
    limits.maxFiles = 64;
    limits.maxUnpackedBytes = size_t(1) << 20;
    std::vector<wceload::CabinetFile> files;
    std::string why;
    wceload::Manifest manifest;
    std::vector<std::string> errors;
    if (wceload::ReadCabinet(bytes, &files, &why, limits)) {
        size_t total = 0;
        for (const auto& f : files) {
            total += f.bytes.size();
            if (f.name == u"_setup.xml") wceload::ParseSetupXml(f.bytes, &manifest, &errors);
        }
        if (total > limits.maxUnpackedBytes || files.size() > limits.maxFiles) std::abort();
    } else if (why.empty()) {
        std::abort();  // a refusal always says why
    }
    if (!wceload::ParseSetupXml(bytes, &manifest, &errors) && errors.empty()) std::abort();
    return 0;
}
