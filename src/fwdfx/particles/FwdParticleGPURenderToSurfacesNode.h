#pragma once
// "Render Particles To Surfaces": the document side of the renderer that
// paints particles onto the surfaces of scene objects: the texture, the
// output target (composite, baked shadow, albedo), the blend of the
// particles (added or kept at the maximum), disc size, alpha and
// randomness, and the sprite-sheet animation.

#include "fwd/particles/ParticleGPURenderToSurfacesNode.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"

namespace Tessarine::FwdFX {

class FwdParticleGPURenderToSurfacesNode : public FwdParticleGPURenderNodeBase {
public:
    FwdParticleGPURenderToSurfacesNode();
    ~FwdParticleGPURenderToSurfacesNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // The base's update, then the scale coefficients into the renderer.
    void Update(FXBase::UpdateContext& context) override;
    Fwd::ParticleGPURenderToSurfacesNode& GetRenderNode() { return m_renderer; }
    // The thumbnail of a property in rect (pixels of the bound target):
    // "Particle Scale Coeffs" as the cubic Bezier curve whose four control
    // values it holds, over a dark fill. False for any other property.
    bool DrawPropertyThumbnail(const char* name, const int32_t rect[4]);

private:
    // The scale curve's values, the first four coefficients of the renderer.
    float m_scaleCoeffs[4] = {1, 1, 1, 1};
    int32_t m_useTextureAnimation = 0;
    int32_t m_framesX = 1;
    int32_t m_framesY = 1;
    int32_t m_reportedFrames[2] = {1, 1};
    int32_t m_randomiseStartFrame = 0;
    Fwd::ParticleGPURenderToSurfacesNode m_renderer;
};

} // namespace Tessarine::FwdFX
