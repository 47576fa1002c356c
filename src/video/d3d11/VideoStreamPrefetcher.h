#pragma once
// Frames of the movies the engine decodes itself (DXV and QDV files, MOV
// files with the DXV, HAP or "qdc4" codecs, image sequences) decoded ahead of
// use by a worker thread into cache frames, which stay block-compressed from
// file to GPU. The main thread requests and fetches frames (see
// Core::StreamPrefetcher) and draws the texture of the returned cache frame;
// QDV frames are rebuilt from their downsampled plane and error blocks by a
// compute shader after their upload.
//
//   VideoStreamPrefetcher prefetcher;
//   prefetcher.InitFromMovFile(&movie);        // the source outlives it
//   prefetcher.RequestFrames(frame, 2);
//   int32_t slot = prefetcher.FetchFrame(frame, true);
//   if (slot >= 0) draw(prefetcher.GetTexture(slot));
//
// While a prefetcher exists its source is used only by its worker.

#include "core/system/StreamPrefetcher.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Tessarine::TessarineVideo {
class DXVFileReader;
class MovFile;
class QDVFileReader;
} // namespace Tessarine::TessarineVideo

namespace Tessarine::D3D11 {

class ImageSequence;
class Shader;
class Texture;

class VideoStreamPrefetcher : public Core::StreamPrefetcher {
public:
    enum class MovCodec { None, Dxt1Lzf, Hap1, Hap5, HapY, HapM, HapQ, Bc4Lzf };

    VideoStreamPrefetcher();
    ~VideoStreamPrefetcher() override;

    // Each stores the source, makes the cache frames and starts the worker.
    // False (with a record) when the source's sizes or codec cannot be
    // played or a resource cannot be made.
    bool InitFromMovFile(TessarineVideo::MovFile* movie);
    bool InitFromDXVFile(TessarineVideo::DXVFileReader* reader);
    bool InitFromQDVFile(TessarineVideo::QDVFileReader* reader);
    bool InitFromImageSequence(ImageSequence* sequence);

    bool DecodeFrame(Core::BaseStreamCacheFrame* cacheFrame, int32_t frame) override;
    // QDV sources: rebuilds the full frame on the GPU.
    void FinishFrame(Core::BaseStreamCacheFrame* cacheFrame) override;

    // True for MOV sources in scaled YCoCg ("hapy", "hapq", "hapm"): the
    // texture is converted to RGB when drawn.
    bool IsYCoCg() const;
    // The texture to draw for a cache frame FetchFrame returned; null for
    // any other index.
    Texture* GetTexture(int32_t cacheFrame) const;
    uint32_t GetTextureWidth() const { return m_textureWidth; }
    uint32_t GetTextureHeight() const { return m_textureHeight; }

private:
    bool DecodeMovFrame(uint8_t* destination, uint32_t rowPitch, int32_t frame);
    bool MakeCacheFrames(uint32_t count, uint32_t width, uint32_t height, uint32_t format, uint32_t outputWidth,
                         uint32_t outputHeight, uint32_t blockCount, uint32_t blockSize);
    bool AcquireQDVShader();

    TessarineVideo::DXVFileReader* m_dxv = nullptr;
    TessarineVideo::QDVFileReader* m_qdv = nullptr;
    TessarineVideo::MovFile* m_mov = nullptr;
    ImageSequence* m_sequence = nullptr;

    MovCodec m_codec = MovCodec::None;
    uint32_t m_textureWidth = 0;  // the staging and GPU textures' size
    uint32_t m_textureHeight = 0;
    uint64_t m_decodedFrameSize = 0;
    std::unique_ptr<uint8_t[]> m_decodedFrame; // MOV: twice the decoded frame size
    std::unique_ptr<uint8_t[]> m_readBuffer;   // MOV: twice the decoded frame size
    Shader* m_shader = nullptr;                // QDV: a reference to the shared effect
};

} // namespace Tessarine::D3D11
