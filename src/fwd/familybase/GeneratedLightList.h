#pragma once
// A light that hands the deferred renderer a GPU list of lights of its own
// making each frame (the lights' multi-point and mesh-area lights).

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Scenegraph {
struct LightRecord;
}

namespace Tessarine::Fwd {

class RenderContext;

class GeneratedLightList {
public:
    virtual ~GeneratedLightList() = default;
    // The frame's list for the light's record (a cache buffer the renderer
    // gives back), or null without one.
    virtual D3D11::StructuredBuffer* GenerateLights(RenderContext* context, Scenegraph::LightRecord& record) = 0;
};

} // namespace Tessarine::Fwd
