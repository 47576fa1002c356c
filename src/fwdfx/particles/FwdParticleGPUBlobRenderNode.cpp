#include "fwdfx/particles/FwdParticleGPUBlobRenderNode.h"

namespace Tessarine::FwdFX {

FwdParticleGPUBlobRenderNode::FwdParticleGPUBlobRenderNode() : FwdParticleGPURenderNodeBase("Blob Renderer")
{
    BindRenderer(&m_renderer);
    AddShaderProperty();
    AddDepthSortShaderProperty();
    AddTextureProperty();
    AddFloatProperty(kAttributes, "Particle Size", "1.0", &m_particleSize);
    AddFloatProperty(kAttributes, "Particle Scale Coeffs", "1,1,1,1", m_particleScaleCoeffs);
    AddParticleAlphaProperty();
    AddFloatProperty(kAttributes, "Blob Cutoff", "0.3", &m_blobCutoff);
    AddFloatProperty(kAttributes, "Alpha Scale", "1", &m_alphaScale);
    AddFloatProperty(kAttributes, "Visible", "1.0", &m_visible);
    AddLuminanceRandomnessProperty();
    AddSortKeyProperty();
    AddDepthBiasProperty();
    AddIntProperty(kAttributes, "Lit", "1", &m_lit);
    AddIntProperty(kAttributes, "Cast Shadows", "0", &m_castShadows);
    MarkYesNo("Lit");
    MarkYesNo("Cast Shadows");
    MarkCoefficientCurve("Particle Scale Coeffs");
    FinishConstruction();
}

FwdParticleGPUBlobRenderNode::~FwdParticleGPUBlobRenderNode() = default;

void FwdParticleGPUBlobRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    Fwd::ParticleGPUBlobRenderNode& r = RendererTarget<Fwd::ParticleGPUBlobRenderNode>(target, m_renderer);
    ApplyRendererBase(r);
    BindEnvelope(kAttributes, "Particle Size", 0, &r.m_particleSize);
    BindEnvelope(kAttributes, "Particle Alpha", 0, &r.m_particleAlpha);
    BindEnvelope(kAttributes, "Depth Bias", 0, &r.m_depthBias);
    BindEnvelope(kAttributes, "Visible", 0, &r.m_visible);
    BindEnvelope(kAttributes, "Blob Cutoff", 0, &r.m_blobCutoff);
    BindEnvelope(kAttributes, "Alpha Scale", 0, &r.m_alphaScale);
    r.m_lit = m_lit;
    r.m_castShadows = m_castShadows;
}

} // namespace Tessarine::FwdFX
