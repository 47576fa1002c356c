#pragma once
// "Blob Renderer": the document side of the blob particle renderer. Its
// "Attributes" drive the embedded renderer: the shader, disc size and
// alpha, the coverage cutoff and its gain, visibility and the shadow
// flag. "Depth Sort Shader", "Texture" and "Particle Scale Coeffs" are
// kept with the document but drive nothing.

#include "fwd/particles/ParticleGPUBlobRenderNode.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"

namespace Tessarine::FwdFX {

// A class of its own: its own apply step (the renderer's shader and values it keeps).
class FwdParticleGPUBlobRenderNode
    : public ParticleRendererTypeOf<FwdParticleGPUBlobRenderNode, Fwd::ParticleGPUBlobRenderNode> {
public:
    using R = Fwd::ParticleGPUBlobRenderNode;
    static constexpr const char* kClassId = "9D3ED4FC-C9F4-44D0-A37A-72A7F8C27A95";
    static constexpr const auto& kOwn = Fwd::kParticleGPUBlobRenderNodeParameters;
    static constexpr Row kRows[] = {
            ShaderRow<Row>(),
            DepthSortShaderRow<Row>(),
            TextureRow<Row>(),
            Row::Of(kAttributes, kOwn, &R::m_particleSize).Default("1.0"),
            Row{kAttributes, kParticleScaleCoeffs, "1,1,1,1"}.Kind(FXBase::kRowFloat),
            ParticleAlphaRow<Row>(kOwn, &R::m_particleAlpha),
            Row::Of(kAttributes, kOwn, &R::m_blobCutoff),
            Row::Of(kAttributes, kOwn, &R::m_alphaScale),
            Row::Of(kAttributes, kOwn, &R::m_visible).Default("1.0"),
            LuminanceRandomnessRow<Row>(),
            SortKeyRow<Row>(),
            DepthBiasRow<Row>(kOwn, &R::m_depthBias),
            YesNo(Row{kAttributes, "Lit", "1"}.Copies(&R::m_lit)),
            YesNo(Row{kAttributes, "Cast Shadows", "0"}.Copies(&R::m_castShadows)),
    };

    FwdParticleGPUBlobRenderNode() { MarkCoefficientCurve(kParticleScaleCoeffs); }

    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        FwdParticleGPURenderNodeBase::ApplyProperties(target);
        ApplyRendererBase(RendererTarget<R>(target, m_node));
    }
    R& GetRenderNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
