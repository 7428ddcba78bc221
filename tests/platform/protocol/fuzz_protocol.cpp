// Feeds arbitrary bytes to the decoder of every request: decoding must fail or succeed, never
// read out of bounds or allocate without bound.
#include "protocol.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Every request of the protocol's list, and every reply, takes the same bytes.
    proto::ForEachRequest([&]<class R>() {
        R request;
        proto::Decode(data, size, request);
        typename R::Reply reply;
        proto::Decode(data, size, reply);
    });
    return 0;
}
