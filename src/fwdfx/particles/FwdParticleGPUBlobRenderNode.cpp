/*
 * Connects the blob renderer's document properties to an embedded run-time renderer. The
 * constructor binds the renderer, declares the rows in panel order and then finishes the base's
 * setup. On apply, the base class goes first and the shared renderer values follow.
 */
#include "fwdfx/particles/FwdParticleGPUBlobRenderNode.h"

namespace Tessarine::FwdFX {

FwdParticleGPUBlobRenderNode::FwdParticleGPUBlobRenderNode() : FwdParticleGPURenderNodeBase("Blob Renderer")
{
    BindRenderer(&m_renderer);
    using R = Fwd::ParticleGPUBlobRenderNode;
    using Row = FXBase::PropertyRow<R, FwdParticleGPUBlobRenderNode>;
    // Built once, on the first construction, and shared by later instances: the rows hold member
    // pointers, and the renderer they act on is passed separately below.
    static const Row kRows[] = {
            ShaderRow<Row>(),
            DepthSortShaderRow<Row>(),
            TextureRow<Row>(),
            Row::Of(kAttributes, Fwd::kParticleGPUBlobRenderNodeParameters, &R::m_particleSize).Default("1.0"),
            Row{kAttributes, kParticleScaleCoeffs, "1,1,1,1"}.Kind(FXBase::kRowFloat),
            ParticleAlphaRow<Row>(Fwd::kParticleGPUBlobRenderNodeParameters, &R::m_particleAlpha),
            Row::Of(kAttributes, Fwd::kParticleGPUBlobRenderNodeParameters, &R::m_blobCutoff).Default("0.3"),
            Row::Of(kAttributes, Fwd::kParticleGPUBlobRenderNodeParameters, &R::m_alphaScale).Default("1"),
            Row::Of(kAttributes, Fwd::kParticleGPUBlobRenderNodeParameters, &R::m_visible).Default("1.0"),
            LuminanceRandomnessRow<Row>(),
            SortKeyRow<Row>(),
            DepthBiasRow<Row>(Fwd::kParticleGPUBlobRenderNodeParameters, &R::m_depthBias),
            YesNo(Row{kAttributes, "Lit", "1"}.Copies(&R::m_lit)),
            YesNo(Row{kAttributes, "Cast Shadows", "0"}.Copies(&R::m_castShadows)),
    };
    FXBase::AddPropertyRows(*this, kRows, m_renderer);
    // The property is named here by the same constant as its row, so it is marked only once the
    // rows have been declared.
    MarkCoefficientCurve(kParticleScaleCoeffs);
    FinishConstruction();
}

FwdParticleGPUBlobRenderNode::~FwdParticleGPUBlobRenderNode() = default;

void FwdParticleGPUBlobRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    // RendererTarget chooses between the given target and the embedded renderer, so the shared
    // values go to the renderer being filled.
    ApplyRendererBase(RendererTarget<Fwd::ParticleGPUBlobRenderNode>(target, m_renderer));
}

} // namespace Tessarine::FwdFX
