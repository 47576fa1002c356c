#include "fwdfx/particles/FwdParticleGPUBlobRenderNode.h"

namespace Tessarine::FwdFX {

FwdParticleGPUBlobRenderNode::FwdParticleGPUBlobRenderNode() : FwdParticleGPURenderNodeBase("Blob Renderer")
{
    BindRenderer(&m_renderer);
    using R = Fwd::ParticleGPUBlobRenderNode;
    using Row = FXBase::PropertyRow<R, FwdParticleGPUBlobRenderNode>;
    static const Row kRows[] = {
            ShaderRow<Row>(),
            DepthSortShaderRow<Row>(),
            TextureRow<Row>(),
            Row{kAttributes, "Particle Size", "1.0"}.Drives(&R::m_particleSize),
            Row{kAttributes, kParticleScaleCoeffs, "1,1,1,1"}.Kind(FXBase::kRowFloat),
            ParticleAlphaRow<Row>(&R::m_particleAlpha),
            Row{kAttributes, "Blob Cutoff", "0.3"}.Drives(&R::m_blobCutoff),
            Row{kAttributes, "Alpha Scale", "1"}.Drives(&R::m_alphaScale),
            Row{kAttributes, "Visible", "1.0"}.Drives(&R::m_visible),
            LuminanceRandomnessRow<Row>(),
            SortKeyRow<Row>(),
            DepthBiasRow<Row>(&R::m_depthBias),
            YesNo(Row{kAttributes, "Lit", "1"}.Copies(&R::m_lit)),
            YesNo(Row{kAttributes, "Cast Shadows", "0"}.Copies(&R::m_castShadows)),
    };
    FXBase::AddPropertyRows(*this, kRows, m_renderer);
    MarkCoefficientCurve(kParticleScaleCoeffs);
    FinishConstruction();
}

FwdParticleGPUBlobRenderNode::~FwdParticleGPUBlobRenderNode() = default;

void FwdParticleGPUBlobRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    ApplyRendererBase(RendererTarget<Fwd::ParticleGPUBlobRenderNode>(target, m_renderer));
}

} // namespace Tessarine::FwdFX
