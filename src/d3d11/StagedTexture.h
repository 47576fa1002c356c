#pragma once
// A shader-visible texture fed from the CPU through a ring of staging
// textures of the same size and format: the producer writes into the staging
// texture at the ring index, then it is copied into the shader-visible one
// and the ring advances. The depth-camera handlers and the capture paths
// build on it. Render thread only (the mapping may be written elsewhere).

#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Tessarine::D3D11 {

class Texture;

class StagedTexture {
public:
    static constexpr uint32_t kMaxRing = 4;

    StagedTexture() = default;
    ~StagedTexture() { Release(); }
    StagedTexture(const StagedTexture&) = delete;
    StagedTexture& operator=(const StagedTexture&) = delete;

    // The shader-visible texture (one mip level) and ringSize staging
    // textures; false (and nothing kept) when one cannot be made.
    bool Create(uint32_t width, uint32_t height, Platform::Gpu::Format format, uint32_t ringSize);
    // A texture without staging textures whose bytes are all fillByte.
    bool CreateConstant(uint32_t width, uint32_t height, Platform::Gpu::Format format, uint32_t bytesPerPixel,
                        uint8_t fillByte);
    void Release();

    bool Exists() const { return m_texture != nullptr; }
    Texture* GetTexture() const { return m_texture; }
    uint32_t GetRingSize() const { return m_ringSize; }
    uint32_t GetRingIndex() const { return m_ringIndex; }

    // Maps the staging texture at the ring index for writing.
    bool Map(void** data, uint32_t* rowPitch);
    void Unmap();
    // Copies the staging texture at the ring index (or at the given one)
    // into the shader-visible texture (a device-context resource copy).
    void CopyToTexture() { CopyToTexture(m_ringIndex); }
    void CopyToTexture(uint32_t ringIndex);
    void Advance() { m_ringIndex = m_ringSize ? (m_ringIndex + 1) % m_ringSize : 0; }

private:
    Texture* m_texture = nullptr;
    Texture* m_staging[kMaxRing] = {nullptr, nullptr, nullptr, nullptr};
    uint32_t m_ringSize = 0;
    uint32_t m_ringIndex = 0;
};

} // namespace Tessarine::D3D11
