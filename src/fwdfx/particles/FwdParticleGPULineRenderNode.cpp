#include "fwdfx/particles/FwdParticleGPULineRenderNode.h"

#include "fwdfx/particles/FwdParticleScreenRenderShared.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

FwdParticleGPULineRenderNode::FwdParticleGPULineRenderNode() : FwdParticleGPURenderNodeBase("Line Renderer")
{
    BindRenderer(&m_renderer);
    AddShaderProperty();
    AddDepthSortShaderProperty();
    AddTextureProperty();
    AddFloatProperty(kAttributes, "Line Thickness", "1.0", &m_lineThickness);
    AddIntProperty(kAttributes, "Line Origin", "0", &m_lineOrigin);
    AddParticleAlphaProperty();
    AddFloatProperty(kAttributes, "Depth Of Field Amount", "0", &m_dofAmount);
    AddLuminanceRandomnessProperty();
    AddFloatProperty(kAttributes, "Screen Size Limits", "0,1", m_screenSizeLimits);
    AddSortKeyProperty();
    AddDepthBiasProperty();
    AddIntProperty(kAttributes, "Lit", "1", &m_lit);
    AddIntProperty(kAttributes, "Cast Shadows", "0", &m_castShadows);
    AddSortParticlesProperty();
    AddBlendModeProperty();
    AddIntProperty(kAttributes, "Use Thick Lines", "0", &m_thickLines);
    MarkYesNo("Sort Particles");
    MarkYesNo("Lit");
    MarkYesNo("Cast Shadows");
    MarkYesNo("Use Thick Lines");
    MarkMinMax("Screen Size Limits");
    FinishConstruction();
}

FwdParticleGPULineRenderNode::~FwdParticleGPULineRenderNode() { BindRenderer(nullptr); }

const std::vector<PropertyAnswer>& FwdParticleGPULineRenderNode::RendererAnswers() const
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
            {"Line Origin", Request::WIDGET_DROPDOWN, {{0, "Random Particles"}, {1, "Null"}}, {}},
            {"Blend Mode", Request::WIDGET_DROPDOWN, kParticleLineBlendModes, {}},
    };
    return answers;
}

void FwdParticleGPULineRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    Fwd::ParticleGPULineRenderNode& r = RendererTarget<Fwd::ParticleGPULineRenderNode>(target, m_renderer);
    ApplyRendererBase(r);
    ApplyDepthSortShader(r.GetDepthSorter());
    r.m_texture = GetTextureValue();
    BindEnvelope(kAttributes, "Line Thickness", 0, &r.m_lineThickness);
    BindEnvelope(kAttributes, "Particle Alpha", 0, &r.m_particleAlpha);
    BindEnvelope(kAttributes, "Depth Of Field Amount", 0, &r.m_dofAmount);
    BindEnvelope(kAttributes, "Screen Size Limits", 0, &r.m_screenSizeMin);
    BindEnvelope(kAttributes, "Screen Size Limits", 1, &r.m_screenSizeMax);
    BindEnvelope(kAttributes, "Depth Bias", 0, &r.m_depthBias);
    r.m_lineOriginMode = m_lineOrigin;
    r.m_lit = m_lit;
    r.m_castShadows = m_castShadows;
    r.m_sortParticles = m_sortParticles;
    r.m_blendMode = m_blendMode;
    r.m_thickLines = m_thickLines;
}

} // namespace Tessarine::FwdFX
