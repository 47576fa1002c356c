#pragma once
// A ".mov" or ".mp4" movie in a codec the engine does not decode itself,
// played into two R8G8B8A8 textures. The movie is moved by seeking to the
// time of the asked frame; a newly drawn picture is copied into the back
// texture, which then becomes the front one.

#include "core/renderer/Video.h"
#include "video/QuicktimeMovie.h"
#include "video/d3d11/MovieTexturePair.h"

namespace Tessarine::D3D11 {

class Quicktime : public Core::Video {
public:
    Quicktime();
    ~Quicktime() override;

    // With a project archive current and diskOnly false, the file is read
    // from the archive into memory.
    bool Open(const char* path, int32_t reserved, bool diskOnly) override;
    // Seeks to the truncated frame's time; the playback rate over the movie's
    // own rate becomes the play rate. The current frame is recomputed from the
    // movie's time. False when the picture there cannot be decoded (the
    // textures keep the picture shown before).
    bool SetFrame(float frame, float playbackRate, float timeStep, bool loop) override;
    // The image buffer (alpha, red, green, blue bytes per pixel).
    uint8_t* GetFramePixels(int32_t frame) override;
    Core::BaseTexture* GetTexture() override;
    Core::BaseTexture* GetBackTexture() override;

    const TessarineVideo::QuicktimeMovie& GetMovie() const { return m_movie; }

private:
    TessarineVideo::QuicktimeMovie m_movie;
    MovieTexturePair m_textures;
};

} // namespace Tessarine::D3D11
