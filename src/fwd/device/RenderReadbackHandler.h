#pragma once
// Reads rendered frames back to the CPU without stalling the GPU: as RGBA
// pixels, as block-compressed frames, as a run-length packet, or straight
// into image files. Each frame the caller first queues a GPU copy or
// compression (CopyFrame, CopyFrameToStaging, CopyFrameToBuffers) into one
// of four staging resources, and later reads the oldest pending one back, so
// the CPU reads frames the GPU finished up to three frames earlier.
//
// The interface's operations, by what they do here:
//   Create (width, height, kind)  CreateCapture: 2 DXT5, 3 HAP Q, 5 BC4,
//                                 other values DXT1
//   Release                       ReleaseCapture
//   CopyFrame                     plain copy of the frame
//   CopyFrameToStaging (option)   CompressFrame
//   CopyFrameToBuffers            CompressFrameRLE (run-length on the GPU)
//   WriteFrame (force, swap)      ReadFrame: RGBA rows into the frame buffer
//   WriteCompressedFrame (force)  ReadCompressedFrame: block rows
//   ReadCompressedFrame (size, force)  ReadFrameRLE: the run-length packet
//   SaveFrame (name, force, quality)   the oldest plain frame into a file
// A read waits for the GPU only when the ring is full (three frames behind)
// or when forced; otherwise a frame not finished yet is left for later.
//
// The source is the device's frame colour target (its resolved target when
// multisampled), or the owner node's own image when the node
// (m_sourceNode) is a render-to-texture or video-processing node that has
// one, or a video exporter's post effect holding this frame's export frame. Image files go to a pool of ImageSaveWorkerThreads (PNG,
// JPEG, TGA, OpenEXR); TIFF, BMP and DDS are written on the calling thread.
// Render thread only; the caller owns the handler.

#include "core/renderer/BaseRenderReadbackHandler.h"
#include "core/system/Ref.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::D3D11 {
class RenderTarget;
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class DXTCompressionPostProcess;
class ImageSaveWorkerThread;
class LineRLECompressor;

class RenderReadbackHandler : public Core::BaseRenderReadbackHandler {
public:
    static constexpr uint32_t kRingSize = 4;
    static constexpr int32_t kKindDXT5 = 2, kKindHapQ = 3, kKindBC4 = 5;

    RenderReadbackHandler();
    ~RenderReadbackHandler() override;

    bool Create(uint32_t width, uint32_t height, uint32_t kind) override;
    void Release() override;
    bool CopyFrame() override;
    bool CopyFrameToStaging(bool dxt1Option) override;
    bool CopyFrameToBuffers() override;
    bool WriteFrame(bool force, bool swapRedBlue) override;
    bool WriteCompressedFrame(bool force) override;
    bool ReadCompressedFrame(uint32_t& packetSize, bool force) override;
    // True when the frame was handed to a worker or written.
    bool SaveFrame(const char* fileName, bool force, int32_t quality) override;
    const uint8_t* GetFrameData() override;
    const uint8_t* GetCompressedData() override;
    bool ReservedSave(const char*, uint32_t, uint32_t) override { return false; }
    bool ReservedCheck(uint32_t, uint32_t, uint32_t) override { return true; }
    void ReservedHook() override {}

    // The packet of L run-length bytes: L + 7 as a big-endian u32, two zero
    // bytes, the bytes, one zero byte. Its size, or 0 when it does not fit.
    static uint32_t BuildRLEPacket(const uint8_t* data, uint32_t length, uint8_t* out, size_t capacity);
    // Image-save workers for a machine of that many processors (1..4).
    static uint32_t WorkerCountFor(uint32_t processors);

    uint32_t GetReadCount() const { return m_readCount; }
    uint32_t GetCopyCount() const { return m_copyCount; }
    uint32_t GetCompressCount() const { return m_compressCount; }
    uint32_t GetCompressedReadCount() const { return m_compressedReadCount; }
    size_t GetWorkerCount() const { return m_workers.size(); }
    D3D11::Texture* GetCompressedStaging(uint32_t slot) const { return m_compressedStaging[slot % kRingSize]; }
    D3D11::StructuredBuffer* GetRLESizeBuffer(uint32_t slot) const { return m_rleSize[slot % kRingSize]; }
    size_t GetFrameBufferSize() const { return m_frame.size(); }

    // The target an image-producing owner node keeps its own image in (a
    // render-to-texture node's texture, a video node's kept output, a video
    // exporter's frame); null
    // for other nodes and before the node has one.
    static D3D11::RenderTarget* OwnOutputTarget(Core::BaseNode* node);

private:
    D3D11::RenderTarget* SourceTarget() const;
    // Whether the read of slot r against counter c waits.
    static bool MustWait(uint32_t read, uint32_t count, bool force) { return force || count >= read + 3; }
    void LogFrame(uint32_t read, uint32_t count) const;
    // Writes the plain staging texture through the platform's texture saver.
    bool SaveWithTextureSaver(D3D11::Texture* staging, const std::string& fileName);
    void StopWorkers();

    uint32_t m_readCount = 0;
    uint32_t m_copyCount = 0;
    uint32_t m_compressCount = 0;
    uint32_t m_compressedReadCount = 0;
    Core::Ref<D3D11::Texture> m_staging[kRingSize];
    Core::Ref<D3D11::Texture> m_compressedStaging[kRingSize];
    Core::Ref<D3D11::StructuredBuffer> m_rleData[kRingSize];
    Core::Ref<D3D11::StructuredBuffer> m_rleSize[kRingSize];
    int32_t m_kind = 0;
    std::unique_ptr<LineRLECompressor> m_rleCompressor;
    std::unique_ptr<DXTCompressionPostProcess> m_dxtCompression; // made on first use
    std::vector<std::unique_ptr<ImageSaveWorkerThread>> m_workers;
    uint32_t m_workerIndex = 0;
    std::vector<uint8_t> m_frame;
    uint32_t m_width = 0, m_height = 0;
    bool m_plainFrameRead = false;
    bool m_compressedFrameRead = false;
};

} // namespace Tessarine::Fwd
