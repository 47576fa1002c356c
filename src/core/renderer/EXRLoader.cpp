/*
 * Decodes an EXR image held in a memory stream and hands its pixels out as four-slot R, G, B, A
 * data or channel by channel. Both load paths first make sure the header is parsed into one
 * record, which the object owns and the size and channel queries read. Load then keeps decoded
 * planes in that record, and the copy methods read them afterwards, so they copy nothing until it
 * has run. LoadInterleaved instead decodes straight into the caller's memory and keeps no pointer
 * to it.
 */
#include "core/renderer/EXRLoader.h"

#include "core/renderer/ExrDecoder.h"
#include "core/system/LogMessage.h"
#include "core/system/Stream.h"

#include <cstring>
#include <new>
#include <string>

namespace Tessarine::Core {

namespace {

const char* const kEXRLoaderSource = "Renderer\\EXRLoader";

// Only the first letter decides, in either case: "R" and "roughness" both give 0, while
// "diffuse.R" gives -1 because it starts with d. An empty name also gives -1.
int32_t SlotOf(const std::string& name)
{
    if (name.empty()) return -1;
    switch (name[0]) {
    case 'R': case 'r': return 0;
    case 'G': case 'g': return 1;
    case 'B': case 'b': return 2;
    case 'A': case 'a': return 3;
    default: return -1;
    }
}

// The value 1 in a sample of the given size and type.
void WriteOne(uint8_t* out, int32_t pixelType, int32_t sampleSize)
{
    // A two-byte sample is a half float, whose 1.0 has the bits 0x3C00. The four-byte types need
    // the pixel type to tell integer 1 from float 1.0.
    if (sampleSize == 2) {
        const uint16_t one = 0x3C00;
        std::memcpy(out, &one, 2);
    } else if (pixelType == EXR_PIXELTYPE_UINT) {
        const uint32_t one = 1;
        std::memcpy(out, &one, 4);
    } else {
        const float one = 1.0f;
        std::memcpy(out, &one, 4);
    }
}

} // namespace

// The planes go first, while the record that points at them still exists.
EXRLoader::~EXRLoader()
{
    if (m_image) FreeExrImages(m_image);
    delete m_image;
}

// Parses at most once per object: after a success, later calls return at once and don't look at
// the stream. A failure drops the record, so the getters report nothing and a later call can try
// again.
bool EXRLoader::EnsureHeader(MemStream& stream)
{
    if (m_image) return true;
    m_image = new (std::nothrow) EXRImageRecord();
    if (!m_image) return false;
    std::string error;
    if (ParseExrHeader(m_image, stream.GetData(), stream.GetSize(), &error) != 0) {
        TESS_LOG(1, kEXRLoaderSource, "false") << "Parse EXR err: " << error;
        delete m_image;
        m_image = nullptr;
        return false;
    }
    return true;
}

// Unlike the load methods, this refuses a second call once a header is held.
bool EXRLoader::ParseHeader(MemStream& stream)
{
    if (m_image) {
        TESS_LOG(1, kEXRLoaderSource, "false") << "Already inited";
        return false;
    }
    return EnsureHeader(stream);
}

bool EXRLoader::Load(MemStream& stream)
{
    if (!EnsureHeader(stream)) return false;
    EXRImageRecord& image = *m_image;
    bool mixed = false;
    for (int32_t c = 1; c < image.channelCount; ++c) mixed |= image.pixelTypes[c] != image.pixelTypes[0];
    // The copy methods move raw bytes without converting, so in a file of mixed types HALF is
    // widened to FLOAT to give each sample four bytes. HALF with UINT becomes FLOAT with UINT; a
    // file of HALF alone stays HALF.
    for (int32_t c = 0; c < image.channelCount; ++c)
        image.requestedPixelTypes[c] =
            (mixed && image.pixelTypes[c] == EXR_PIXELTYPE_HALF) ? EXR_PIXELTYPE_FLOAT : image.pixelTypes[c];
    std::string error;
    if (DecodeExr(m_image, stream.GetData(), stream.GetSize(), &error, 0) != 0) {
        TESS_LOG(1, kEXRLoaderSource, "false") << "Load EXR err: " << error;
        return false;
    }
    return true;
}

bool EXRLoader::LoadInterleaved(MemStream& stream, uint8_t* destination, uint32_t rowPitch)
{
    if (!EnsureHeader(stream)) return false;
    EXRImageRecord& image = *m_image;
    // The destination has one sample size for all four slots, so a file of mixed types is refused
    // here, whereas Load accepts it.
    const int32_t type = image.pixelTypes[0];
    for (int32_t c = 1; c < image.channelCount; ++c)
        if (image.pixelTypes[c] != type) {
            TESS_LOG(1, kEXRLoaderSource, "false") << "Load EXR err: " << "Invalid channels format.";
            return false;
        }
    if (!destination) return false;
    int32_t sampleSize;
    switch (type) {
    case EXR_PIXELTYPE_UINT:
    case EXR_PIXELTYPE_FLOAT: sampleSize = 4; break;
    case EXR_PIXELTYPE_HALF: sampleSize = 2; break;
    default:
        TESS_LOG(2, kEXRLoaderSource, "0");
        return false;
    }

    // Planes left by an earlier Load must be freed before the loop below overwrites their
    // pointers.
    FreeExrImages(m_image);
    bool filled[4] = {false, false, false, false};
    for (int32_t c = 0; c < image.channelCount; ++c) {
        image.requestedPixelTypes[c] = type;
        int32_t slot = SlotOf(image.channelNames[c]);
        // A channel with an unknown name falls back to its index, so a lone "Y" lands in slot 0.
        // From index 4 on, it gets a null pointer instead.
        if (slot < 0 && c < 4) slot = c;
        image.images[c] = slot >= 0 ? destination + slot * sampleSize : nullptr;
        // The step counts samples, not bytes: the next value of a channel lies four samples on,
        // past the other slots.
        image.sampleSteps[c] = 4;
        if (slot >= 0) filled[slot] = true;
    }
    // Slots that no channel fills: colour 0, alpha opaque.
    const uint32_t pitch = rowPitch ? rowPitch : uint32_t(image.width) * 4 * sampleSize;
    for (int32_t s = 0; s < 4; ++s) {
        if (filled[s]) continue;
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x) {
                // For HALF, x = 3 and s = 3 give (12 + 3) * 2 = 30 bytes into the row.
                uint8_t* out = destination + size_t(y) * pitch + (size_t(x) * 4 + s) * sampleSize;
                if (s == 3) WriteOne(out, type, sampleSize);
                else std::memset(out, 0, size_t(sampleSize));
            }
    }
    // Channels beyond the four slots are decoded into buffers of the codec's own.
    std::string error;
    const int32_t result = DecodeExr(m_image, stream.GetData(), stream.GetSize(), &error, rowPitch);
    for (int32_t c = 0; c < image.channelCount; ++c)
        if (!image.ownedImages[c]) image.images[c] = nullptr; // the caller's memory is never freed here
    // Runs after a failed decode as well, so the record holds no planes afterwards, only the
    // header.
    FreeExrImages(m_image);
    if (result != 0) {
        TESS_LOG(1, kEXRLoaderSource, "false") << "Load EXR err: " << error;
        return false;
    }
    return true;
}

int32_t EXRLoader::GetWidth() const
{
    return m_image ? m_image->width : 0;
}

int32_t EXRLoader::GetHeight() const
{
    return m_image ? m_image->height : 0;
}

int32_t EXRLoader::GetChannelCount() const
{
    return m_image ? m_image->channelCount : 0;
}

// Gives the type stored in the file, which differs from the type held in memory when Load has
// widened the channel.
int32_t EXRLoader::GetPixelType(int32_t channel) const
{
    if (!m_image || channel < 0 || channel >= m_image->channelCount) return -1;
    return m_image->pixelTypes[channel];
}

// The pointer refers to the record's own string, so it must not be used after the loader is
// destroyed.
const char* EXRLoader::GetChannelName(int32_t channel) const
{
    if (!m_image || channel < 0 || channel >= m_image->channelCount) return nullptr;
    return m_image->channelNames[channel].c_str();
}

// Returns how many of the four slots have a channel; an empty slot stays -1. If two names share a
// first letter, the later channel takes the slot. The widest type is found by comparing the type
// constants, so their numeric order matters.
int32_t EXRLoader::GetChannelMap(int32_t map[4], int32_t& maxType) const
{
    for (int32_t s = 0; s < 4; ++s) map[s] = -1;
    maxType = EXR_PIXELTYPE_UINT;
    if (!m_image) return 0;
    for (int32_t c = 0; c < m_image->channelCount; ++c) {
        const int32_t slot = SlotOf(m_image->channelNames[c]);
        if (slot >= 0) map[slot] = c;
    }
    int32_t found = 0;
    for (int32_t s = 0; s < 4; ++s) {
        if (map[s] < 0) continue;
        ++found;
        // The type the channel's samples are held in (HALF may have been widened).
        const int32_t type = m_image->requestedPixelTypes[map[s]];
        if (type > maxType) maxType = type;
    }
    return found;
}

// Writes one channel into every step-th byte position and leaves the bytes between untouched,
// which lets repeated calls interleave several channels. A pitch of 0 means rows without padding.
void EXRLoader::CopyChannel(uint8_t* destination, int32_t channel, int32_t bytesPerSample, uint32_t step,
                            uint32_t rowPitch) const
{
    if (!m_image || !destination || channel < 0 || channel >= m_image->channelCount) return;
    const uint8_t* source = m_image->images[channel];
    if (!source) return;
    const int32_t sourceSize = ExrSampleSize(m_image->requestedPixelTypes[channel]);
    const size_t sourceStep = size_t(sourceSize) * size_t(m_image->sampleSteps[channel]);
    // Sizes are matched by bytes, not by value: a 2-byte source in a 4-byte slot is copied as 2
    // bytes followed by 2 zero bytes, and a larger source is cut short.
    const int32_t copy = bytesPerSample < sourceSize ? bytesPerSample : sourceSize;
    const size_t pitch = rowPitch ? rowPitch : size_t(step) * size_t(m_image->width);
    for (int32_t y = 0; y < m_image->height; ++y) {
        const uint8_t* in = source + size_t(y) * size_t(m_image->width) * sourceStep;
        uint8_t* out = destination + size_t(y) * pitch;
        for (int32_t x = 0; x < m_image->width; ++x, in += sourceStep, out += step) {
            std::memcpy(out, in, size_t(copy));
            if (copy < bytesPerSample) std::memset(out + copy, 0, size_t(bytesPerSample - copy));
        }
    }
}

void EXRLoader::CopyRGBA(uint8_t* destination, uint32_t rowPitch) const
{
    if (!m_image || !destination) return;
    int32_t map[4];
    int32_t maxType;
    const int32_t found = GetChannelMap(map, maxType);
    const int32_t sampleSize = maxType == EXR_PIXELTYPE_HALF ? 2 : 4;
    const uint32_t pixelBytes = uint32_t(sampleSize) * 4;
    const size_t pitch = rowPitch ? rowPitch : size_t(pixelBytes) * size_t(m_image->width);
    // With a slot missing, defaults are written before the channels are copied over them. Zero
    // bytes mean 0 in all three sample types, and clearing stops at the pixel data, so row padding
    // is kept.
    if (found < 4) {
        for (int32_t y = 0; y < m_image->height; ++y) {
            uint8_t* row = destination + size_t(y) * pitch;
            std::memset(row, 0, size_t(pixelBytes) * size_t(m_image->width));
            // Missing alpha becomes opaque. With 4-byte samples a pixel takes 16 bytes and its
            // alpha starts at byte 12.
            if (map[3] < 0)
                for (int32_t x = 0; x < m_image->width; ++x)
                    WriteOne(row + size_t(x) * pixelBytes + 3 * sampleSize, maxType, sampleSize);
        }
    }
    for (int32_t s = 0; s < 4; ++s)
        if (map[s] >= 0) CopyChannel(destination + s * sampleSize, map[s], sampleSize, pixelBytes, uint32_t(pitch));
}

} // namespace Tessarine::Core
