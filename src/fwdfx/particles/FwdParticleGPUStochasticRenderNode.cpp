#include "fwdfx/particles/FwdParticleGPUStochasticRenderNode.h"

#include "fwdfx/base/DocumentSizeLimits.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kStochasticGridNames[3] = {"Grid Width", "Grid Height", "Grid Depth"};

} // namespace

FwdParticleGPUStochasticRenderNode::FwdParticleGPUStochasticRenderNode()
    : FwdParticleGPURenderNodeBase("Stochastic Renderer")
{
    BindRenderer(&m_renderer);
    using R = Fwd::ParticleGPUStochasticRenderNode;
    using Self = FwdParticleGPUStochasticRenderNode;
    using Row = FXBase::PropertyRow<R, Self>;
    static const Row kRows[] = {
            Row{kAttributes, "Emission Rate", "100"}.Drives(&R::m_emissionRate),
            Row{kAttributes, "Decay Rate", "1"}.Drives(&R::m_decayRate),
            Row{kAttributes, "Alpha", "1"}.Drives(&R::m_alpha),
            Row{kAttributes, "Shadow Alpha", "1"}.Drives(&R::m_shadowAlpha),
            Row{kAttributes, "False Colour Blend", "0.1"}.Drives(&R::m_falseColourBlend),
            Row{kAttributes, "Vertical Alpha Falloff", "0"}.Drives(&R::m_verticalAlphaFalloff),
            Row{kAttributes, "Volumetric Falloff", "2"}.Drives(&R::m_volumetricFalloff),
            Row{kAttributes, "Volumetric Brightness", "1"}.Drives(&R::m_volumetricBrightness),
            Row{kAttributes, "Volumetric Alpha", "2.5"}.Drives(&R::m_volumetricAlpha),
            Row{kAttributes, kStochasticGridNames[0], "128"}.Keeps(&Self::m_gridWidth),
            Row{kAttributes, kStochasticGridNames[1], "128"}.Keeps(&Self::m_gridHeight),
            Row{kAttributes, kStochasticGridNames[2], "128"}.Keeps(&Self::m_gridDepth),
            YesNo(Row{kAttributes, "Emit From Particles", "0"}.Copies(&R::m_emitFromParticles)),
            YesNo(Row{kAttributes, "Show Metrics", "0"}.Copies(&R::m_showMetrics)),
            ShaderRow<Row>("Rendering"),
    };
    FXBase::AddPropertyRows(*this, kRows, m_renderer);
    FinishConstruction();
}

FwdParticleGPUStochasticRenderNode::~FwdParticleGPUStochasticRenderNode() { BindRenderer(nullptr); }

void FwdParticleGPUStochasticRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    Fwd::ParticleGPUStochasticRenderNode& r = RendererTarget<Fwd::ParticleGPUStochasticRenderNode>(
            target, m_renderer);
    ApplyRendererBase(r);
    int32_t* const sizes[3] = {&m_gridWidth, &m_gridHeight, &m_gridDepth};
    for (int i = 0; i < 3; ++i)
        *sizes[i] = ClampDocumentSize(*this, kStochasticGridNames[i], *sizes[i],
                                      Fwd::ParticleGPUStochasticRenderNode::kMinGridSize,
                                      Fwd::ParticleGPUStochasticRenderNode::kMaxGridSize);
    r.SetGridSize(m_gridWidth, m_gridHeight, m_gridDepth);
}

} // namespace Tessarine::FwdFX
