// OpenEXR files through the loader: per-channel buffers, the RGBA copy and
// the interleaved load.
#include "core/renderer/EXRLoader.h"
#include "MemoryInput.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Tessarine::Core;
    MemStream stream;
    OpenCopy(stream, data, size);
    EXRLoader header;
    if (!header.ParseHeader(stream)) return 0;
    // Widened before multiplying: 65536 by 65536 does not fit in 32 bits, and the limit below
    // would then test a wrong number.
    const int64_t pixels = int64_t(header.GetWidth()) * header.GetHeight();
    // At most 1048576 pixels pass, which keeps the RGBA buffer, at 16 bytes a pixel, within 16
    // MiB.
    if (pixels > (1 << 20)) return 0;

    EXRLoader loader;
    if (loader.Load(stream)) {
        std::vector<uint8_t> rgba(size_t(pixels) * 16);
        loader.CopyRGBA(rgba.data(), 0);
        int32_t map[4], maxType;
        if (loader.GetChannelMap(map, maxType) == 1) {
            for (int32_t s = 0; s < 4; ++s)
                if (map[s] >= 0) loader.CopyChannel(rgba.data(), map[s], 4, 4, 0);
        }
    }
    EXRLoader interleaved;
    // Eight spare bytes follow each row, so the pitch differs from the row size: a width of 3
    // gives 56 bytes, not 48.
    const uint32_t pitch = uint32_t(header.GetWidth()) * 16 + 8;
    std::vector<uint8_t> destination(size_t(pitch) * size_t(header.GetHeight()));
    interleaved.LoadInterleaved(stream, destination.data(), pitch);
    return 0;
}
