#pragma once
// The engine's OpenEXR wrapper: parses a file held in a memory stream and
// loads it into per-channel buffers, or straight into an interleaved RGBA
// buffer at the caller's row pitch.

#include <cstdint>

namespace Tessarine::Core {

class MemStream;
struct EXRImageRecord;

class EXRLoader {
public:
    EXRLoader() = default;
    ~EXRLoader();
    EXRLoader(const EXRLoader&) = delete;
    EXRLoader& operator=(const EXRLoader&) = delete;

    bool ParseHeader(MemStream& stream);
    // Decodes into buffers of the loader's own. When the channels mix HALF
    // with wider types, HALF channels are widened to FLOAT so that every
    // channel holds samples of one size.
    bool Load(MemStream& stream);
    // Decodes into the caller's RGBA rows: R, G, B and A by name, other
    // channels by their position (0 to 3). Every channel must have one pixel
    // type. A slot that no channel fills is 0, alpha 1 (opaque).
    bool LoadInterleaved(MemStream& stream, uint8_t* destination, uint32_t rowPitch);

    int32_t GetWidth() const;
    int32_t GetHeight() const;
    int32_t GetChannelCount() const;
    int32_t GetPixelType(int32_t channel) const;
    const char* GetChannelName(int32_t channel) const;

    // Slots red, green, blue, alpha: the channel's position or -1. Returns
    // how many were found; maxType is the widest type among them.
    int32_t GetChannelMap(int32_t map[4], int32_t& maxType) const;
    // rowPitch 0: step x width bytes between rows.
    void CopyChannel(uint8_t* destination, int32_t channel, int32_t bytesPerSample, uint32_t step,
                     uint32_t rowPitch) const;
    // Four samples per pixel of the maximum type's size; a missing alpha is opaque.
    void CopyRGBA(uint8_t* destination, uint32_t rowPitch) const;

private:
    bool EnsureHeader(MemStream& stream);

    EXRImageRecord* m_image = nullptr;
};

} // namespace Tessarine::Core
