// PNG files decoded from a memory stream, with and without a destination.
#include "core/renderer/PNGLoader.h"
#include "MemoryInput.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Tessarine::Core;
    MemStream stream;
    OpenCopy(stream, data, size);
    PngImage image;
    if (image.Load(stream, nullptr, 0) && image.m_width <= 4096 && image.m_height <= 4096) {
        // Again into a padded destination.
        const uint32_t pitch = image.m_width * (image.m_bitsPerPixel / 8) + 3;
        std::vector<uint8_t> destination(size_t(pitch) * image.m_height);
        stream.Seek(0, Stream::SeekSet);
        PngImage second;
        second.Load(stream, destination.data(), pitch);
    }
    return 0;
}
