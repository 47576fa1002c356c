#pragma once
// One cache frame of a video stream prefetcher: a CPU-writable staging
// texture the decoder writes into, the GPU texture of the same size and
// format it is copied into, and for QDV movies a full-size output texture
// and a pair of block buffers (staging and GPU) for the GPU reconstruction.

#include "core/system/BaseStreamCacheFrame.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Tessarine::D3D11 {

class StructuredBuffer;
class Texture;

class VideoStreamCacheFrame : public Core::BaseStreamCacheFrame {
public:
    VideoStreamCacheFrame();
    ~VideoStreamCacheFrame() override;

    // Makes the resources once. outputWidth and outputHeight non-zero add
    // the two-channel output texture with unordered access; blockCount and
    // blockSize non-zero add the block buffers. False when any creation fails.
    bool Create(uint32_t width, uint32_t height, Platform::Gpu::Format format, uint32_t outputWidth,
                uint32_t outputHeight, uint32_t blockCount, uint32_t blockSize);

    // Maps the staging texture (and block buffer) for writing when not mapped.
    bool Map() override;
    // Unmaps them and copies each into its GPU twin.
    bool Upload() override;

    // What a caller draws: the output texture when there is one, else the
    // GPU texture.
    Texture* GetTexture() const { return m_outputTexture ? m_outputTexture : m_gpuTexture; }

    Texture* m_outputTexture = nullptr;
    Texture* m_stagingTexture = nullptr;
    Texture* m_gpuTexture = nullptr;
    StructuredBuffer* m_blockBuffer = nullptr;
    StructuredBuffer* m_stagingBlockBuffer = nullptr;
    uint8_t* m_mappedTexture = nullptr;
    uint32_t m_rowPitch = 0;
    uint8_t* m_mappedBlocks = nullptr;
};

} // namespace Tessarine::D3D11
