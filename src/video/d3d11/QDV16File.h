#pragma once
// A ".qdv" movie: opened here for its size and length, drawn only through a
// video stream prefetcher (which rebuilds its frames on the GPU). It has no
// textures of its own.

#include "core/renderer/Video.h"
#include "video/QDVFileReader.h"

namespace Tessarine::D3D11 {

class QDV16File : public Core::Video {
public:
    QDV16File();
    ~QDV16File() override;

    bool Open(const char* path, int32_t reserved, bool diskOnly) override;
    // Only records the truncated index as the current frame.
    bool SetFrame(float frame, float playbackRate, float timeStep, bool loop) override;
    uint8_t* GetFramePixels(int32_t) override { return nullptr; }
    Core::BaseTexture* GetTexture() override { return nullptr; }
    Core::BaseTexture* GetBackTexture() override { return nullptr; }

    TessarineVideo::QDVFileReader& GetReader() { return m_reader; }

private:
    TessarineVideo::QDVFileReader m_reader;
};

} // namespace Tessarine::D3D11
