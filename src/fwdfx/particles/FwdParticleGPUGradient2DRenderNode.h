#pragma once
// "Gradient 2D Renderer": the document side of the 2D gradient particle
// renderer: visibility, the field's alpha and blend mode, and the falloff
// of each particle's weight with screen distance.

#include "fwd/particles/ParticleGPUGradient2DRenderNode.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"
#include "fwdfx/particles/FwdParticleScreenRenderShared.h"

namespace Tessarine::FwdFX {

// A class of its own: its own apply step (the renderer's shader and values it keeps).
class FwdParticleGPUGradient2DRenderNode
    : public ParticleRendererTypeOf<FwdParticleGPUGradient2DRenderNode, Fwd::ParticleGPUGradient2DRenderNode> {
public:
    using R = Fwd::ParticleGPUGradient2DRenderNode;
    static constexpr const char* kClassId = "E5FB93AA-616C-4E88-937E-C8A9585B3A99";
    static constexpr const auto& kOwn = Fwd::kParticleGPUGradient2DRenderNodeParameters;
    static constexpr Row kRows[] = {
            Row::Of(kAttributes, kOwn, &R::m_visible).Default("1.0"),
            Row::Of(kAttributes, kOwn, &R::m_alpha).Default("1.0"),
            Row{kAttributes, "Blend Mode", "0"}.Copies(&R::m_blendMode).NumberedChoices(kParticleRendererBlendModes),
            Row::Of(kAttributes, kOwn, &R::m_falloffScale).Default("1.0"),
            Row::Of(kAttributes, kOwn, &R::m_falloffPower).Default("1.0"),
            SortKeyRow<Row>(),
            ShaderRow<Row>(),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        FwdParticleGPURenderNodeBase::ApplyProperties(target);
        ApplyRendererBase(RendererTarget<R>(target, m_node));
    }
    R& GetRenderNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
