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
            Row::Of(kAttributes, Fwd::kParticleGPUStochasticRenderNodeParameters, &R::m_emissionRate).Default("100"),
            Row::Of(kAttributes, Fwd::kParticleGPUStochasticRenderNodeParameters, &R::m_decayRate).Default("1"),
            Row::Of(kAttributes, Fwd::kParticleGPUStochasticRenderNodeParameters, &R::m_alpha).Default("1"),
            Row::Of(kAttributes, Fwd::kParticleGPUStochasticRenderNodeParameters, &R::m_shadowAlpha).Default("1"),
            Row::Of(kAttributes, Fwd::kParticleGPUStochasticRenderNodeParameters, &R::m_falseColourBlend)
                    .Default("0.1"),
            Row::Of(kAttributes, Fwd::kParticleGPUStochasticRenderNodeParameters, &R::m_verticalAlphaFalloff),
            Row::Of(kAttributes, Fwd::kParticleGPUStochasticRenderNodeParameters, &R::m_volumetricFalloff).Default("2"),
            Row::Of(kAttributes, Fwd::kParticleGPUStochasticRenderNodeParameters, &R::m_volumetricBrightness)
                    .Default("1"),
            Row::Of(kAttributes, Fwd::kParticleGPUStochasticRenderNodeParameters, &R::m_volumetricAlpha).Default("2.5"),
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
