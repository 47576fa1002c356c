#pragma once
// "Stochastic Renderer": the document side of the stochastic cell renderer.
// The grid size (each side 64..256; values outside are stored back
// clamped), the birth and decay rates and the looks of the cloud. The grid
// is placed by the renderer's "Bounding Box" input.

#include "fwd/particles/ParticleGPUStochasticRenderNode.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"

namespace Tessarine::FwdFX {

struct StochasticRendererValues : ParticleRendererValues {
    int32_t m_gridWidth = 128;
    int32_t m_gridHeight = 128;
    int32_t m_gridDepth = 128;
};

// A class of its own: its own apply step for the resources and values it keeps.
class FwdParticleGPUStochasticRenderNode
    : public ParticleRendererTypeOf<FwdParticleGPUStochasticRenderNode, Fwd::ParticleGPUStochasticRenderNode,
                                    StochasticRendererValues> {
public:
    using R = Fwd::ParticleGPUStochasticRenderNode;
    using V = StochasticRendererValues;
    static constexpr const char* kClassId = "2EFD0F51-C101-4EFA-A935-27D8DA90D312";
    static constexpr const char* kGridNames[3] = {"Grid Width", "Grid Height", "Grid Depth"};
    static constexpr const auto& kOwn = Fwd::kParticleGPUStochasticRenderNodeParameters;
    static constexpr Row kRows[] = {
            Row::Of(kAttributes, kOwn, &R::m_emissionRate),
            Row::Of(kAttributes, kOwn, &R::m_decayRate),
            Row::Of(kAttributes, kOwn, &R::m_alpha),
            Row::Of(kAttributes, kOwn, &R::m_shadowAlpha),
            Row::Of(kAttributes, kOwn, &R::m_falseColourBlend),
            Row::Of(kAttributes, kOwn, &R::m_verticalAlphaFalloff),
            Row::Of(kAttributes, kOwn, &R::m_volumetricFalloff),
            Row::Of(kAttributes, kOwn, &R::m_volumetricBrightness),
            Row::Of(kAttributes, kOwn, &R::m_volumetricAlpha),
            Row{kAttributes, kGridNames[0], "128"}.Keeps(&V::m_gridWidth),
            Row{kAttributes, kGridNames[1], "128"}.Keeps(&V::m_gridHeight),
            Row{kAttributes, kGridNames[2], "128"}.Keeps(&V::m_gridDepth),
            YesNo(Row{kAttributes, "Emit From Particles", "0"}.Copies(&R::m_emitFromParticles)),
            YesNo(Row{kAttributes, "Show Metrics", "0"}.Copies(&R::m_showMetrics)),
            ShaderRow<Row>("Rendering"),
    };

    // The rows, the active effect, then the grid sides (each within the
    // renderer's limits, a clamped one logged).
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    R& GetStochasticRenderer() { return m_node; }
};

} // namespace Tessarine::FwdFX
