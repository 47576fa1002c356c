#pragma once
// The texture path of a capture device: the capture thread writes each frame
// into the one mapped staging texture of a ring of four; once per frame the
// render thread publishes the newest complete frame by unmapping it, mapping
// the next one for the capture thread and copying the finished one into the
// shader-visible texture. Frames that arrive faster than they are published
// overwrite each other and count as dropped (captured - sent); frames asked
// for when nothing new arrived show the old one again (asked - sent).
// All textures are B8G8R8X8_UNORM.

#include "core/system/CriticalSection.h"
#include "d3d11/StagedTexture.h"

#include <atomic>
#include <cstdint>

namespace Tessarine::D3D11 {

class Texture;

class CaptureTextureRing {
public:
    static constexpr uint32_t kRingSize = 4;
    static constexpr uint64_t kWholeFrame = ~uint64_t(0);

    // Render thread: the GPU texture and the four staging textures, the
    // first one mapped for the capture thread. Replaces earlier textures.
    bool Create(uint32_t width, uint32_t height);
    // Unmaps the mapped staging texture and releases all five.
    void Release();

    // Capture thread: one frame of rows of width x 4 bytes, at most
    // byteCount bytes (kWholeFrame: every row). Ignored, and not counted,
    // without pixels, bytes or a mapped texture; false then.
    bool Write(const void* pixels, uint64_t byteCount);

    // Render thread, once per frame. firstSentLine, when given, is logged
    // under source when the first frame goes to the GPU.
    void Publish(const char* source = nullptr, const char* firstSentLine = nullptr);

    // The lock the capture thread writes under (recursive).
    Core::CriticalSection& GetLock() { return m_lock; }
    Texture* GetTexture() const { return m_textures.GetTexture(); }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetRingIndex() const { return m_textures.GetRingIndex(); }
    void* GetMappedData() const { return m_mappedData; }
    uint32_t GetMappedPitch() const { return m_mappedPitch; }
    uint32_t GetFramesCaptured() const { return m_framesCaptured; }
    uint32_t GetFramesSent() const { return m_framesSent; }
    uint32_t GetFramesAsked() const { return m_framesAsked; }

private:
    StagedTexture m_textures;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    void* m_mappedData = nullptr;
    uint32_t m_mappedPitch = 0;
    bool m_newFrame = false;
    // Read by the statistics on the render thread while the capture thread counts.
    std::atomic<uint32_t> m_framesCaptured{0};
    std::atomic<uint32_t> m_framesSent{0};
    std::atomic<uint32_t> m_framesAsked{0};
    Core::CriticalSection m_lock;
};

} // namespace Tessarine::D3D11
