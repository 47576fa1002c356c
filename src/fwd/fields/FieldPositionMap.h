#pragma once
// The position map of the position-based warps: per texel (or voxel) the
// texture coordinate of the image it shows, at rest the texel's own. A
// frame carries the map back along the velocity of each linked field root
// (in link order; roots without the output copy and velocity of the
// image's dimensionality are skipped), pulls it back towards rest by the
// dampening and resamples the image through its offsets, with the passes of
// "FieldPositionBasedDeformerShader.fx". The map (R16G16 float in 2D, an
// RGBA16 float volume in 3D) is borrowed from the render-target cache and
// kept from frame to frame; it restarts at rest below kRestartTime of
// context time, on a change of size and on a switch between 2D and 3D.
// The caller binds the context's world matrix. Render thread only.

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Scenegraph {
class NodeInput;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;

class FieldPositionMap {
public:
    // Below this context time the map restarts at rest.
    static constexpr float kRestartTime = 0.05f;

    struct Settings {
        float timeDelta = 0.0f; // advection and dampening only above 0
        float dampening = 0.0f;
        float displacementScale = 0.0f;
        float blendAmount = 1.0f; // 2D only
        // 0: the image's (volume's) own.
        uint32_t width = 0, height = 0, depth = 0;
    };

    FieldPositionMap() = default;
    ~FieldPositionMap();
    FieldPositionMap(const FieldPositionMap&) = delete;
    FieldPositionMap& operator=(const FieldPositionMap&) = delete;

    // Gives both maps back to the cache.
    void Release();
    // One frame over an image: on return the pointer holds the resampled
    // image (the source went back to the cache), or the source when a pass
    // could not run.
    void Deform2D(BaseShader* effect, BaseGeometry* quad, RenderContext* context, const Scenegraph::NodeInput& fields,
                  const Settings& settings, D3D11::RenderTarget*& image);
    void Deform3D(BaseShader* effect, BaseGeometry* quad, RenderContext* context, const Scenegraph::NodeInput& fields,
                  const Settings& settings, D3D11::VolumeTexture*& volume);

    D3D11::RenderTarget* m_positionTarget2D = nullptr; // borrowed, kept between frames
    D3D11::VolumeTexture* m_positionVolume = nullptr;  // borrowed, kept between frames
};

} // namespace Tessarine::Fwd
