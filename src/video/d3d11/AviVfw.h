#pragma once
// An ".avi" movie played into two B8G8R8A8 textures: each new frame is
// decoded by the reader into its bottom-up bitmap and copied into the back
// texture top-down, which then becomes the front one.

#include "video/AviVfw.h"
#include "video/d3d11/MovieTexturePair.h"

namespace Tessarine::D3D11 {

class AviVfw : public TessarineVideo::AviVfw {
public:
    AviVfw();
    ~AviVfw() override;

    // Index rounded to the nearest frame. The same index again changes
    // nothing. False when the movie is not open or the frame cannot be
    // decoded; the textures and the current frame then stay as they were.
    bool SetFrame(float frame, float playbackRate, float timeStep, bool loop) override;
    Core::BaseTexture* GetTexture() override;
    Core::BaseTexture* GetBackTexture() override;
    // Two dynamic textures of the movie's size; called at the end of opening.
    bool CreateTextures() override;

private:
    MovieTexturePair m_textures;
};

} // namespace Tessarine::D3D11
