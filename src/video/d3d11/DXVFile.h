#pragma once
// A ".dxv" movie played into two BC1 textures, or read by a prefetcher.

#include "core/renderer/Video.h"
#include "video/DXVFileReader.h"
#include "video/d3d11/MovieTexturePair.h"

#include <vector>

namespace Tessarine::D3D11 {

class DXVFile : public Core::Video {
public:
    DXVFile();
    ~DXVFile() override;

    // With a project archive current and diskOnly false the whole file is
    // read into memory; otherwise frames are read from the file on demand.
    bool Open(const char* path, int32_t reserved, bool diskOnly) override;
    // Index truncated. False when the frame cannot be read or decompressed:
    // the textures and the current frame stay as they were.
    bool SetFrame(float frame, float playbackRate, float timeStep, bool loop) override;
    uint8_t* GetFramePixels(int32_t) override { return nullptr; }
    Core::BaseTexture* GetTexture() override;
    Core::BaseTexture* GetBackTexture() override;

    TessarineVideo::DXVFileReader& GetReader() { return m_reader; }

private:
    TessarineVideo::DXVFileReader m_reader;
    MovieTexturePair m_textures;
    std::vector<uint8_t> m_blocks; // one frame's block rows at the texture's packed pitch
};

} // namespace Tessarine::D3D11
