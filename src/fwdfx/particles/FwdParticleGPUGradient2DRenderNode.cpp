/*
 * Builds the property set of the 2D gradient renderer over an embedded run-time renderer, and on
 * apply passes the values shared by renderers to the target. Construction runs in a fixed order:
 * bind the renderer, add the rows, then finish.
 */
#include "fwdfx/particles/FwdParticleGPUGradient2DRenderNode.h"

#include "fwdfx/particles/FwdParticleScreenRenderShared.h"

namespace Tessarine::FwdFX {

FwdParticleGPUGradient2DRenderNode::FwdParticleGPUGradient2DRenderNode()
    : FwdParticleGPURenderNodeBase("Gradient 2D Renderer")
{
    BindRenderer(&m_renderer);
    using R = Fwd::ParticleGPUGradient2DRenderNode;
    using Row = FXBase::PropertyRow<R, FwdParticleGPUGradient2DRenderNode>;
    // Rows made with Of take their description from the run-time parameter table, while "Blend
    // Mode" is copied as a plain number.
    static const Row kRows[] = {
            Row::Of(kAttributes, Fwd::kParticleGPUGradient2DRenderNodeParameters, &R::m_visible).Default("1.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUGradient2DRenderNodeParameters, &R::m_alpha).Default("1.0"),
            Row{kAttributes, "Blend Mode", "0"}.Copies(&R::m_blendMode).NumberedChoices(kParticleRendererBlendModes),
            Row::Of(kAttributes, Fwd::kParticleGPUGradient2DRenderNodeParameters, &R::m_falloffScale).Default("1.0"),
            Row::Of(kAttributes, Fwd::kParticleGPUGradient2DRenderNodeParameters, &R::m_falloffPower).Default("1.0"),
            SortKeyRow<Row>(),
            ShaderRow<Row>(),
    };
    FXBase::AddPropertyRows(*this, kRows, m_renderer);
    FinishConstruction();
}

FwdParticleGPUGradient2DRenderNode::~FwdParticleGPUGradient2DRenderNode() = default;

void FwdParticleGPUGradient2DRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    // No own values are pushed here: the rows already reach visibility, alpha and falloff through
    // m_renderer, which leaves the base renderer values.
    ApplyRendererBase(RendererTarget<Fwd::ParticleGPUGradient2DRenderNode>(target, m_renderer));
}

} // namespace Tessarine::FwdFX
