#include "fwdfx/particles/FwdParticleGPUStochasticRenderNode.h"

#include "fwdfx/base/DocumentSizeLimits.h"

namespace Tessarine::FwdFX {

namespace {
const char* const kStochasticGridNames[3] = {"Grid Width", "Grid Height", "Grid Depth"};
}

FwdParticleGPUStochasticRenderNode::FwdParticleGPUStochasticRenderNode()
    : FwdParticleGPURenderNodeBase("Stochastic Renderer")
{
    BindRenderer(&m_renderer);
    AddFloatProperty(kAttributes, "Emission Rate", "100", &m_emissionRate);
    AddFloatProperty(kAttributes, "Decay Rate", "1", &m_decayRate);
    AddFloatProperty(kAttributes, "Alpha", "1", &m_alpha);
    AddFloatProperty(kAttributes, "Shadow Alpha", "1", &m_shadowAlpha);
    AddFloatProperty(kAttributes, "False Colour Blend", "0.1", &m_falseColourBlend);
    AddFloatProperty(kAttributes, "Vertical Alpha Falloff", "0", &m_verticalAlphaFalloff);
    AddFloatProperty(kAttributes, "Volumetric Falloff", "2", &m_volumetricFalloff);
    AddFloatProperty(kAttributes, "Volumetric Brightness", "1", &m_volumetricBrightness);
    AddFloatProperty(kAttributes, "Volumetric Alpha", "2.5", &m_volumetricAlpha);
    for (int i = 0; i < 3; ++i) AddIntProperty(kAttributes, kStochasticGridNames[i], "128", &m_gridSize[i]);
    AddIntProperty(kAttributes, "Emit From Particles", "0", &m_emitFromParticles);
    AddIntProperty(kAttributes, "Show Metrics", "0", &m_showMetrics);
    AddResourceProperty("Rendering", "Shader", "0", &m_shader);
    MarkYesNo("Emit From Particles");
    MarkYesNo("Show Metrics");
    FinishConstruction();
}

FwdParticleGPUStochasticRenderNode::~FwdParticleGPUStochasticRenderNode() { BindRenderer(nullptr); }

void FwdParticleGPUStochasticRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    Fwd::ParticleGPUStochasticRenderNode& r = RendererTarget<Fwd::ParticleGPUStochasticRenderNode>(
            target, m_renderer);
    ApplyRendererBase(r);
    BindEnvelope(kAttributes, "Emission Rate", 0, &r.m_emissionRate);
    BindEnvelope(kAttributes, "Alpha", 0, &r.m_alpha);
    BindEnvelope(kAttributes, "Decay Rate", 0, &r.m_decayRate);
    BindEnvelope(kAttributes, "Shadow Alpha", 0, &r.m_shadowAlpha);
    BindEnvelope(kAttributes, "False Colour Blend", 0, &r.m_falseColourBlend);
    BindEnvelope(kAttributes, "Volumetric Falloff", 0, &r.m_volumetricFalloff);
    BindEnvelope(kAttributes, "Volumetric Brightness", 0, &r.m_volumetricBrightness);
    BindEnvelope(kAttributes, "Volumetric Alpha", 0, &r.m_volumetricAlpha);
    BindEnvelope(kAttributes, "Vertical Alpha Falloff", 0, &r.m_verticalAlphaFalloff);
    for (int i = 0; i < 3; ++i)
        m_gridSize[i] = ClampDocumentSize(*this, kStochasticGridNames[i], m_gridSize[i],
                                          Fwd::ParticleGPUStochasticRenderNode::kMinGridSize,
                                          Fwd::ParticleGPUStochasticRenderNode::kMaxGridSize);
    r.SetGridSize(m_gridSize[0], m_gridSize[1], m_gridSize[2]);
    r.m_emitFromParticles = m_emitFromParticles;
    r.m_showMetrics = m_showMetrics;
}

} // namespace Tessarine::FwdFX
