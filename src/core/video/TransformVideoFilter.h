#pragma once
// The capture graph's transform filter: it accepts 32-bit RGB video, passes
// samples through and hands each frame to its texture path.
// BaseTransformVideoFilter answers the graph's media-type questions and
// copies samples; TextureTransformVideoFilter gives every frame to
// UpdateTexture instead of copying it, and the device's filter keeps the
// textures. The graph holds the filter by reference.

#include "core/system/CriticalSection.h"
#include "core/system/RefCounter.h"
#include "core/video/CaptureMediaType.h"

#include <cstdint>
#include <optional>

namespace Tessarine::Core {
class BaseTexture;
}

namespace Tessarine::TessarineVideo {

class CaptureAllocator;
class CaptureMediaSample;

class BaseTransformVideoFilter : public Core::RefCounter {
public:
    static constexpr const char* kClassId = "FD501043-8EBE-11CE-8183-00AA00577DA1";

    // Graph side: the media type the input pin is connected with (null: not
    // connected).
    void SetConnectedInput(const MediaTypeRecord* type);

    int32_t CheckInputType(const MediaTypeRecord* type);
    int32_t CheckTransform(const MediaTypeRecord* input, const MediaTypeRecord* output);
    int32_t DecideBufferSize(CaptureAllocator* allocator, AllocatorRequest* properties);
    int32_t GetMediaType(int32_t position, MediaTypeRecord* type);
    // Processes the input's frame into the output and copies the input's
    // times, flags, media type and data length onto it.
    int32_t Transform(CaptureMediaSample* input, CaptureMediaSample* output);

    // Copies width x bytes per pixel x height bytes; false when that is
    // below 1.
    virtual bool ProcessFrame(uint8_t* output, const uint8_t* input, int32_t width, int32_t height,
                              uint32_t pixelType);
    virtual void CreateTextures(int32_t, int32_t, uint32_t) {}
    virtual void UpdateTexture(const uint8_t*) {}
    virtual void ReleaseTextures() {}
    virtual void Upload() {}
    virtual Core::BaseTexture* GetTexture() { return nullptr; }

    int32_t GetAcceptedWidth() const { return m_accepted.width; }
    int32_t GetAcceptedHeight() const { return m_accepted.height; }
    uint32_t GetPixelType() const { return m_accepted.pixelType; }

protected:
    Core::CriticalSection m_filterLock;
    Core::CriticalSection m_receiveLock;
    AcceptedInput m_accepted;
    std::optional<MediaTypeRecord> m_connected;
};

class TextureTransformVideoFilter : public BaseTransformVideoFilter {
public:
    // Gives the input frame to UpdateTexture; the output stays untouched.
    bool ProcessFrame(uint8_t* output, const uint8_t* input, int32_t width, int32_t height,
                      uint32_t pixelType) override;
    // Records the frame size (absolute values) and bytes per pixel.
    void CreateTextures(int32_t width, int32_t height, uint32_t pixelType) override;

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetBytesPerPixel() const { return m_bytesPerPixel; }

protected:
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_bytesPerPixel = 0;
};

} // namespace Tessarine::TessarineVideo
