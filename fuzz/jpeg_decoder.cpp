// JPEG files through the baseline decoder and the file entry.
#include "core/renderer/BaselineJPEGDecoder.h"
#include "core/renderer/JPEGFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// Decodes the input in memory with a zeroed context and, when that yields an image of bounded
// size, writes the pixels out twice: through GetImage at the tightest pitch, then through
// DecodeJPEGToPixels, which starts again from the raw bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Tessarine::Core;
    std::unique_ptr<BaselineJPEGDecoder> context(new BaselineJPEGDecoder());
    std::memset(context.get(), 0, sizeof(BaselineJPEGDecoder));
    // Set after the memset, which would clear it.
    context->singleScratchMode = 1;
    BaselineJPEGDecoder* decoded = BaselineJPEGDecoder::Decode(context.get(), data, uint32_t(size));
    if (decoded) {
        const int32_t width = BaselineJPEGDecoder::Width(decoded);
        const int32_t height = BaselineJPEGDecoder::Height(decoded);
        // Bounds both buffers below: 1024 x 1024 still passes, 1025 x 1024 does not. The product
        // is taken in 64 bits so that large dimensions cannot overflow it.
        if (int64_t(width) * height <= (1 << 20)) {
            // The tightest pitch the entry allows.
            const int32_t pitch = width * (BaselineJPEGDecoder::IsColour(decoded) ? 4 : 1);
            std::vector<uint8_t> pixels(size_t(pitch) * size_t(height));
            context->spareSpace = pixels.data();
            context->spareSize = pixels.size();
            BaselineJPEGDecoder::GetImage(decoded, pixels.data(), pitch);
            JPEGImageInfo info;
            std::vector<uint8_t> again(size_t(width) * 4 * size_t(height));
            DecodeJPEGToPixels(info, again.data(), data, uint32_t(size), uint32_t(width) * 4, nullptr);
        }
    }
    // Reached after failed decodes and skipped sizes too.
    BaselineJPEGDecoder::FreeScratch(context.get());
    return 0;
}
