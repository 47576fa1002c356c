#include "fwdfx/particles/FwdParticleGPUGradient2DRenderNode.h"

#include "fwdfx/particles/FwdParticleScreenRenderShared.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

FwdParticleGPUGradient2DRenderNode::FwdParticleGPUGradient2DRenderNode()
    : FwdParticleGPURenderNodeBase("Gradient 2D Renderer")
{
    BindRenderer(&m_renderer);
    AddFloatProperty(kAttributes, "Visible", "1.0", &m_visible);
    AddFloatProperty(kAttributes, "Alpha", "1.0", &m_alpha);
    AddBlendModeProperty();
    AddFloatProperty(kAttributes, "Falloff Scale", "1.0", &m_falloffScale);
    AddFloatProperty(kAttributes, "Falloff Power", "1.0", &m_falloffPower);
    AddSortKeyProperty();
    AddShaderProperty();
    FinishConstruction();
}

FwdParticleGPUGradient2DRenderNode::~FwdParticleGPUGradient2DRenderNode() = default;

const std::vector<PropertyAnswer>& FwdParticleGPUGradient2DRenderNode::RendererAnswers() const
{
    static const std::vector<PropertyAnswer> answers = {
            {"Blend Mode", FXBase::PropertyRequest::WIDGET_DROPDOWN, kParticleRendererBlendModes, {}},
    };
    return answers;
}

void FwdParticleGPUGradient2DRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    Fwd::ParticleGPUGradient2DRenderNode& r = RendererTarget<Fwd::ParticleGPUGradient2DRenderNode>(target, m_renderer);
    ApplyRendererBase(r);
    r.m_blendMode = m_blendMode;
    BindEnvelope(kAttributes, "Alpha", 0, &r.m_alpha);
    BindEnvelope(kAttributes, "Falloff Scale", 0, &r.m_falloffScale);
    BindEnvelope(kAttributes, "Falloff Power", 0, &r.m_falloffPower);
    BindEnvelope(kAttributes, "Visible", 0, &r.m_visible);
}

} // namespace Tessarine::FwdFX
