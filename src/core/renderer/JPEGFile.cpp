#include "core/renderer/JPEGFile.h"

#include "core/renderer/BaselineJPEGDecoder.h"

#include <cstring>
#include <memory>

namespace Tessarine::Core {

namespace {

// The plane block of the last decode on this thread, reused by the next one:
// a movie of JPEG frames decodes one a frame at the same size. A block above
// this size (larger than a 4K colour picture needs) is freed after its decode.
constexpr uint64_t kMaxKeptScratchBytes = uint64_t(64) << 20;

struct KeptScratch {
    std::unique_ptr<uint8_t[]> bytes;
    uint64_t size = 0;
};

thread_local KeptScratch t_keptScratch;

// Keeps a block the decode allocated for the thread's next decode, or frees it.
void ReleaseScratch(BaselineJPEGDecoder& context)
{
    if (context.scratchOwned && context.planeScratchSize <= kMaxKeptScratchBytes) {
        t_keptScratch.bytes.reset(context.planeScratch);
        t_keptScratch.size = context.planeScratchSize;
        context.planeScratch = nullptr;
        context.scratchOwned = 0;
    }
    BaselineJPEGDecoder::FreeScratch(&context);
}

} // namespace

bool DecodeJPEGToPixels(JPEGImageInfo& info, uint8_t* destination, const uint8_t* source, uint32_t sourceSize,
                        uint32_t pitch, uint8_t* planeScratch)
{
    // Over 512 KiB, nearly all Huffman lookup tables: callers run on threads
    // whose stacks reserve several megabytes.
    BaselineJPEGDecoder context;
    std::memset(&context, 0, sizeof(context));
    context.singleScratchMode = 1;
    context.planeScratch = planeScratch;
    if (!planeScratch && t_keptScratch.bytes) {
        context.planeScratch = t_keptScratch.bytes.get();
        context.planeScratchSize = t_keptScratch.size;
    }

    BaselineJPEGDecoder* decoded = BaselineJPEGDecoder::Decode(&context, source, sourceSize);
    if (!decoded || !destination || pitch > 0x7FFFFFFFu) {
        ReleaseScratch(context);
        return false;
    }
    info.width = BaselineJPEGDecoder::Width(decoded);
    info.height = BaselineJPEGDecoder::Height(decoded);
    info.isColour = BaselineJPEGDecoder::IsColour(decoded);

    // The destination is the upsampling's spare space before it receives the pixels.
    context.spareSpace = destination;
    context.spareSize = uint64_t(pitch) * uint64_t(info.height);
    const bool written = BaselineJPEGDecoder::GetImage(decoded, destination, int32_t(pitch)) != nullptr;
    ReleaseScratch(context);
    return written;
}

} // namespace Tessarine::Core
