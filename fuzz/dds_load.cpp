// DDS files of any content: decoded, and re-encoded when accepted.
#include "platform/gpu/GpuLog.h"
#include "platform/gpu/image/ImageCodecs.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Tessarine::Platform::Gpu;
    // A static initialiser runs once, so the silent hook is installed on the first input only.
    static const GpuLogHook quiet = SetGpuLogHook([](int, const char*) {});
    (void)quiet;
    Image image;
    // Only a decoded image goes on to the encoder and the RGBA8 conversion; their results are
    // dropped.
    if (DecodeDds(data, size, image)) {
        std::vector<uint8_t> file;
        EncodeDds(image, file);
        Image top;
        TopLevelAs(image, FORMAT_R8G8B8A8_UNORM, top);
    }
    return 0;
}
