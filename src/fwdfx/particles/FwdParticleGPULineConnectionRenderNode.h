#pragma once
// "Line Connection Renderer": the document side of the line connection
// renderer. Distances, lifetime, thickness and the affected sphere drive
// the renderer's envelopes; blend mode, thick lines, the locality grid,
// shadows and "Max Lines Per Particle" are copied as values.

#include "fwd/particles/ParticleGPULineConnectionRenderNode.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"
#include "fwdfx/particles/FwdParticleScreenRenderShared.h"

namespace Tessarine::FwdFX {

struct LineConnectionRendererValues : ParticleRendererValues {
    int32_t m_maxLinesPerParticle = 16;
};

// A class of its own: its own apply step for the resources and values it keeps.
class FwdParticleGPULineConnectionRenderNode
    : public ParticleRendererTypeOf<FwdParticleGPULineConnectionRenderNode, Fwd::ParticleGPULineConnectionRenderNode,
                                    LineConnectionRendererValues> {
public:
    using R = Fwd::ParticleGPULineConnectionRenderNode;
    using V = LineConnectionRendererValues;
    static constexpr const char* kClassId = "56534798-46CC-4539-A168-100C4CDFF3B0";
    // Rows of envelopes of an array the rows cannot name: bound on apply.
    static constexpr const char* kAxisNames[3] = {"Max X Difference", "Max Y Difference", "Max Z Difference"};
    static constexpr const auto& kOwn = Fwd::kParticleGPULineConnectionRenderNodeParameters;
    static constexpr Row kRows[] = {
            ShaderRow<Row>(),
            DepthSortShaderRow<Row>(),
            ParticleAlphaRow<Row>(kOwn, &R::m_particleAlpha),
            LuminanceRandomnessRow<Row>(),
            SortKeyRow<Row>(),
            DepthBiasRow<Row>(kOwn, &R::m_depthBias),
            Row::Of(kAttributes, kOwn, &R::m_distanceThreshold),
            Row::Of(kAttributes, kOwn, &R::m_minDistanceThreshold),
            Row::Of(kAttributes, kOwn, &R::m_particleUseAmount),
            Row::Of(kAttributes, kOwn, &R::m_lineThickness).Default("1.0"),
            Row::Of(kAttributes, kOwn, &R::m_dofAmount).Named("Depth Of Field Amount"),
            Row::Of(kAttributes, kOwn, &R::m_lineConnectionLifetime).Default("1.0"),
            Row::Of(kAttributes, kOwn, &R::m_affectedRadius),
            Row{kAttributes, kAxisNames[0], "1000.0"}.Kind(FXBase::kRowFloat),
            Row{kAttributes, kAxisNames[1], "1000.0"}.Kind(FXBase::kRowFloat),
            Row{kAttributes, kAxisNames[2], "1000.0"}.Kind(FXBase::kRowFloat),
            YesNo(Row{kAttributes, "Cast Shadows", "0"}.Copies(&R::m_castShadows)),
            SortParticlesRow<Row>(&R::m_sortParticles),
            Row{kAttributes, "Blend Mode", "0"}
                    .Copies(&R::m_blendMode)
                    .NumberedChoices(kParticleLineBlendModes.m_entries),
            YesNo(Row{kAttributes, "Use Thick Lines", "0"}.Copies(&R::m_useThickLines)),
            Row{kAttributes, "Max Lines Per Particle", "16"}.Keeps(&V::m_maxLinesPerParticle),
            YesNo(Row{kAttributes, "Use Locality Grid", "1"}.Copies(&R::m_useLocalityGrid)),
    };

    // The rows, the active effect, the depth sort shader, the line budget
    // (a negative one as none) and the three axis envelopes bound.
    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        FwdParticleGPURenderNodeBase::ApplyProperties(target);
        R& r = RendererTarget(target, m_node);
        ApplyRendererBase(r);
        ApplyDepthSortShader(r.GetDepthSorter());
        r.m_maxLinesPerParticle = m_maxLinesPerParticle < 0 ? 0u : uint32_t(m_maxLinesPerParticle);
        for (int axis = 0; axis < 3; ++axis) BindEnvelope(kAttributes, kAxisNames[axis], 0, &r.m_maxDifference[axis]);
    }
    R& GetLineConnectionRenderer() { return m_node; }
};

} // namespace Tessarine::FwdFX
