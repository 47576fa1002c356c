#pragma once
// "Line Renderer": the document side of the particle line renderer. Its
// "Attributes" drive the embedded renderer: thickness, alpha, the screen
// size limits and depth settings through envelopes, the origin mode
// ("Random Particles" joins consecutive particles of a strand, "Null" runs
// each to the "Line Origin" node), thick lines, blending and the shaders.

#include "fwd/particles/ParticleGPULineRenderNode.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"
#include "fwdfx/particles/FwdParticleScreenRenderShared.h"

namespace Tessarine::FwdFX {

// A class of its own: its own apply step for the resources and values it keeps.
class FwdParticleGPULineRenderNode
    : public ParticleRendererTypeOf<FwdParticleGPULineRenderNode, Fwd::ParticleGPULineRenderNode> {
public:
    using R = Fwd::ParticleGPULineRenderNode;
    static constexpr const char* kClassId = "A973130D-7EF9-47ED-8AD0-DA068492D724";
    static constexpr FXBase::PropertyChannels<R> kScreenSizeChannels{{&R::m_screenSizeMin, &R::m_screenSizeMax}};
    static constexpr FXBase::PropertyChoice kLineOrigins[] = {{0, "Random Particles"}, {1, "Null"}};
    static constexpr const auto& kOwn = Fwd::kParticleGPULineRenderNodeParameters;
    static constexpr Row kRows[] = {
            ShaderRow<Row>(),
            DepthSortShaderRow<Row>(),
            TextureRow<Row>(),
            Row::Of(kAttributes, kOwn, &R::m_lineThickness).Default("1.0"),
            Row{kAttributes, "Line Origin", "0"}.Copies(&R::m_lineOriginMode).NumberedChoices(kLineOrigins),
            ParticleAlphaRow<Row>(kOwn, &R::m_particleAlpha),
            Row::Of(kAttributes, kOwn, &R::m_dofAmount).Named("Depth Of Field Amount"),
            LuminanceRandomnessRow<Row>(),
            Row{kAttributes, kScreenSizeLimits, "0,1"}.Drives(kScreenSizeChannels),
            SortKeyRow<Row>(),
            DepthBiasRow<Row>(kOwn, &R::m_depthBias),
            YesNo(Row{kAttributes, "Lit", "1"}.Copies(&R::m_lit)),
            YesNo(Row{kAttributes, "Cast Shadows", "0"}.Copies(&R::m_castShadows)),
            SortParticlesRow<Row>(&R::m_sortParticles),
            Row{kAttributes, "Blend Mode", "0"}
                    .Copies(&R::m_blendMode)
                    .NumberedChoices(kParticleLineBlendModes.m_entries),
            YesNo(Row{kAttributes, "Use Thick Lines", "0"}.Copies(&R::m_thickLines)),
    };

    FwdParticleGPULineRenderNode() { MarkMinMax(kScreenSizeLimits); }

    // The rows, the active effect, the depth sort shader and the texture.
    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        FwdParticleGPURenderNodeBase::ApplyProperties(target);
        R& r = RendererTarget<R>(target, m_node);
        ApplyRendererBase(r);
        ApplyDepthSortShader(r.GetDepthSorter());
        r.m_texture = GetTextureValue();
    }
    R& GetLineRenderer() { return m_node; }
};

} // namespace Tessarine::FwdFX
