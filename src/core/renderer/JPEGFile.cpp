#include "core/renderer/JPEGFile.h"

#include "core/renderer/BaselineJPEGDecoder.h"

#include <cstring>

namespace Tessarine::Core {

bool DecodeJPEGToPixels(JPEGImageInfo& info, uint8_t* destination, const uint8_t* source, uint32_t sourceSize,
                        uint32_t pitch, uint8_t* planeScratch)
{
    // Over 512 KiB, nearly all Huffman lookup tables: callers run on threads
    // whose stacks reserve several megabytes.
    BaselineJPEGDecoder context;
    std::memset(&context, 0, sizeof(context));
    context.singleScratchMode = 1;
    context.planeScratch = planeScratch;

    BaselineJPEGDecoder* decoded = BaselineJPEGDecoder::Decode(&context, source, sourceSize);
    if (!decoded || !destination || pitch > 0x7FFFFFFFu) {
        BaselineJPEGDecoder::FreeScratch(&context);
        return false;
    }
    info.width = BaselineJPEGDecoder::Width(decoded);
    info.height = BaselineJPEGDecoder::Height(decoded);
    info.isColour = BaselineJPEGDecoder::IsColour(decoded);

    // The destination is the upsampling's spare space before it receives the pixels.
    context.spareSpace = destination;
    context.spareSize = uint64_t(pitch) * uint64_t(info.height);
    const bool written = BaselineJPEGDecoder::GetImage(decoded, destination, int32_t(pitch)) != nullptr;
    BaselineJPEGDecoder::FreeScratch(&context);
    return written;
}

} // namespace Tessarine::Core
