// Decodes a HAP frame given as bytes: the first byte picks the texture, the
// next two the output capacity in bytes.
#include "video/HapDecode.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace Tessarine::TessarineVideo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3) return 0;
    const unsigned index = data[0] & 1;
    const unsigned capacity = unsigned(data[1]) | unsigned(data[2]) << 8;
    // Exactly the capacity, so that writing past it is caught.
    std::vector<uint8_t> output(capacity ? capacity : 1);
    unsigned written = 0, format = 0;
    const unsigned result = HapDecode(data + 3, unsigned(size - 3), index, &HapRunJobsInOrder, nullptr,
                                      output.data(), capacity, &written, &format);
    if (result == HapResultSuccess && written > capacity) __builtin_trap();
    volatile uint8_t sink = 0;
    if (result == HapResultSuccess)
        for (unsigned i = 0; i < written; ++i) sink = sink + output[i];
    return 0;
}
