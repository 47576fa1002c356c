#include "fwdfx/particles/FwdParticleGPUGradient2DRenderNode.h"

#include "fwdfx/particles/FwdParticleScreenRenderShared.h"

namespace Tessarine::FwdFX {

FwdParticleGPUGradient2DRenderNode::FwdParticleGPUGradient2DRenderNode()
    : FwdParticleGPURenderNodeBase("Gradient 2D Renderer")
{
    BindRenderer(&m_renderer);
    using R = Fwd::ParticleGPUGradient2DRenderNode;
    using Row = FXBase::PropertyRow<R, FwdParticleGPUGradient2DRenderNode>;
    static const Row kRows[] = {
            Row{kAttributes, "Visible", "1.0"}.Drives(&R::m_visible),
            Row{kAttributes, "Alpha", "1.0"}.Drives(&R::m_alpha),
            Row{kAttributes, "Blend Mode", "0"}.Copies(&R::m_blendMode).NumberedChoices(kParticleRendererBlendModes),
            Row{kAttributes, "Falloff Scale", "1.0"}.Drives(&R::m_falloffScale),
            Row{kAttributes, "Falloff Power", "1.0"}.Drives(&R::m_falloffPower),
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
    ApplyRendererBase(RendererTarget<Fwd::ParticleGPUGradient2DRenderNode>(target, m_renderer));
}

} // namespace Tessarine::FwdFX
