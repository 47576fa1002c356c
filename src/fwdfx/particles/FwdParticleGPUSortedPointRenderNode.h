#pragma once
// "Point Renderer": the document side of the point renderer. Its
// properties (groups "Attributes", "Texture Animation" and "Lighting"; the
// last two are also found under "Attributes" in older documents) drive the
// embedded renderer's envelopes, size curve and settings.

#include "fwd/particles/ParticleGPUSortedPointRenderNode.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUSortedPointRenderNode : public FwdParticleGPURenderNodeBase {
public:
    FwdParticleGPUSortedPointRenderNode();
    ~FwdParticleGPUSortedPointRenderNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUSortedPointRenderNode& GetPointRenderer() { return m_node; }

private:
    int32_t m_useTextureAnimation = 0;
    int32_t m_framesX = 1;
    int32_t m_framesY = 1;
    int32_t m_loggedFrames[2] = {1, 1}; // the frame counts last reported as out of range
    Fwd::ParticleGPUSortedPointRenderNode m_node;
};

} // namespace Tessarine::FwdFX
