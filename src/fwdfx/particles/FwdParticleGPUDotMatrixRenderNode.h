#pragma once
// "Dot Matrix Renderer": the document side of the dot matrix particle
// renderer. Its "Attributes" drive the embedded renderer: shader, depth
// sort shader and texture resources, sprite size and alpha, visibility,
// the dot grid's pitch, sorting, the blend mode and the sprite-sheet
// animation.

#include "fwd/particles/ParticleGPUDotMatrixRenderNode.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"
#include "fwdfx/particles/FwdParticleScreenRenderShared.h"

namespace Tessarine::FwdFX {

struct DotMatrixRendererValues : ParticleRendererValues {
    int32_t m_useTextureAnimation = 0;
    int32_t m_framesX = 1;
    int32_t m_framesY = 1;
    int32_t m_randomiseStartFrame = 0;
};

// A class of its own: its own apply step for the resources and values it keeps.
class FwdParticleGPUDotMatrixRenderNode
    : public ParticleRendererTypeOf<FwdParticleGPUDotMatrixRenderNode, Fwd::ParticleGPUDotMatrixRenderNode,
                                    DotMatrixRendererValues> {
public:
    using R = Fwd::ParticleGPUDotMatrixRenderNode;
    using V = DotMatrixRendererValues;
    static constexpr const char* kClassId = "693E0C50-44D7-4897-82EB-5D4CB32830F8";
    static constexpr LeadingChoices<3> kDotBlendModes = FirstChoices<3>(kParticleRendererBlendModes);
    static constexpr const auto& kOwn = Fwd::kParticleGPUDotMatrixRenderNodeParameters;
    static constexpr Row kRows[] = {
            ShaderRow<Row>(),
            DepthSortShaderRow<Row>(),
            TextureRow<Row>(),
            Row::Of(kAttributes, kOwn, &R::m_particleSize),
            ParticleAlphaRow<Row>(kOwn, &R::m_particleAlpha),
            Row::Of(kAttributes, kOwn, &R::m_visible).Default("1.0"),
            Row::Of(kAttributes, kOwn, &R::m_dotGridSize),
            SortKeyRow<Row>(),
            DepthBiasRow<Row>(kOwn, &R::m_depthBias),
            YesNo(Row{kAttributes, "Use Texture Animation", "0"}.Keeps(&V::m_useTextureAnimation)),
            Row::Of(kAttributes, kOwn, &R::m_textureAnimationRate),
            Row{kAttributes, "Num Frames X", "1"}.Keeps(&V::m_framesX),
            Row{kAttributes, "Num Frames Y", "1"}.Keeps(&V::m_framesY),
            YesNo(Row{kAttributes, "Randomise Start Frame", "0"}.Keeps(&V::m_randomiseStartFrame)),
            SortParticlesRow<Row>(&R::m_sortParticles).Widget(FXBase::PropertyRequest::WIDGET_DROPDOWN),
            Row{kAttributes, "Blend Mode", "0"}.Copies(&R::m_blendMode).NumberedChoices(kDotBlendModes.m_entries),
    };

    // The rows, the active effect, the depth sort shader, the texture and
    // its animation (frame counts below 1 reported once).
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    R& GetRenderNode() { return m_node; }

private:
    int32_t m_reportedFrames[2] = {1, 1};
};

} // namespace Tessarine::FwdFX
