#pragma once
// Numbered image files played as a movie into two textures of the format
// the first readable file gave (see ImageSequenceFiles), or read by a
// prefetcher.

#include "core/renderer/Video.h"
#include "video/ImageSequenceFiles.h"
#include "video/d3d11/MovieTexturePair.h"

namespace Tessarine::D3D11 {

class ImageSequence : public Core::Video {
public:
    ImageSequence();
    ~ImageSequence() override;

    // path names one file of the sequence; the files from its number upwards
    // are listed. False when no file tells a size. The frame rate is 30
    // until SetFrameRate.
    bool Open(const char* path, int32_t reserved, bool diskOnly) override;
    // Index truncated. False when the frame's file cannot be read or
    // decoded: the textures and the current frame stay as they were.
    bool SetFrame(float frame, float playbackRate, float timeStep, bool loop) override;
    uint8_t* GetFramePixels(int32_t) override { return nullptr; }
    Core::BaseTexture* GetTexture() override;
    Core::BaseTexture* GetBackTexture() override;

    void SetFrameRate(float rate);
    // The prefetcher's decode: the frame's pixels into the rows.
    bool DecodeFrame(int32_t frame, uint8_t* destination, uint32_t rowPitch);
    uint32_t GetFormat() const { return m_files.GetFormat(); }
    TessarineVideo::ImageSequenceFiles& GetFiles() { return m_files; }

private:
    TessarineVideo::ImageSequenceFiles m_files;
    MovieTexturePair m_textures;
};

} // namespace Tessarine::D3D11
