#include "fwdfx/particles/FwdParticleGPUDotMatrixRenderNode.h"

#include "fwdfx/particles/FwdParticleScreenRenderShared.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

namespace {

using R = Fwd::ParticleGPUDotMatrixRenderNode;
using DotMatrixRow = FXBase::PropertyRow<R, FwdParticleGPUDotMatrixRenderNode>;
constexpr LeadingChoices<3> kDotBlendModes = FirstChoices<3>(kParticleRendererBlendModes);

} // namespace

FwdParticleGPUDotMatrixRenderNode::FwdParticleGPUDotMatrixRenderNode()
    : FwdParticleGPURenderNodeBase("Dot Matrix Renderer")
{
    BindRenderer(&m_renderer);
    using Self = FwdParticleGPUDotMatrixRenderNode;
    static const DotMatrixRow kRows[] = {
            ShaderRow<DotMatrixRow>(),
            DepthSortShaderRow<DotMatrixRow>(),
            TextureRow<DotMatrixRow>(),
            DotMatrixRow::Of(kAttributes, Fwd::kParticleGPUDotMatrixRenderNodeParameters, &R::m_particleSize)
                    .Default("4"),
            ParticleAlphaRow<DotMatrixRow>(Fwd::kParticleGPUDotMatrixRenderNodeParameters, &R::m_particleAlpha),
            DotMatrixRow::Of(kAttributes, Fwd::kParticleGPUDotMatrixRenderNodeParameters, &R::m_visible).Default("1.0"),
            DotMatrixRow::Of(kAttributes, Fwd::kParticleGPUDotMatrixRenderNodeParameters, &R::m_dotGridSize)
                    .Default("8"),
            SortKeyRow<DotMatrixRow>(),
            DepthBiasRow<DotMatrixRow>(Fwd::kParticleGPUDotMatrixRenderNodeParameters, &R::m_depthBias),
            YesNo(DotMatrixRow{kAttributes, "Use Texture Animation", "0"}.Keeps(&Self::m_useTextureAnimation)),
            DotMatrixRow::Of(kAttributes, Fwd::kParticleGPUDotMatrixRenderNodeParameters, &R::m_textureAnimationRate)
                    .Default("25"),
            DotMatrixRow{kAttributes, "Num Frames X", "1"}.Keeps(&Self::m_framesX),
            DotMatrixRow{kAttributes, "Num Frames Y", "1"}.Keeps(&Self::m_framesY),
            YesNo(DotMatrixRow{kAttributes, "Randomise Start Frame", "0"}.Keeps(&Self::m_randomiseStartFrame)),
            SortParticlesRow<DotMatrixRow>(&R::m_sortParticles).Widget(FXBase::PropertyRequest::WIDGET_DROPDOWN),
            DotMatrixRow{kAttributes, "Blend Mode", "0"}
                    .Copies(&R::m_blendMode)
                    .NumberedChoices(kDotBlendModes.m_entries),
    };
    FXBase::AddPropertyRows(*this, kRows, m_renderer);
    FinishConstruction();
}

FwdParticleGPUDotMatrixRenderNode::~FwdParticleGPUDotMatrixRenderNode() = default;

void FwdParticleGPUDotMatrixRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    Fwd::ParticleGPUDotMatrixRenderNode& r = RendererTarget<Fwd::ParticleGPUDotMatrixRenderNode>(target, m_renderer);
    ApplyRendererBase(r);
    ApplyDepthSortShader(r.m_sorter);
    r.SetTexture(GetTextureValue());
    r.m_animation.m_enabled = m_useTextureAnimation;
    ReportFrameCounts("Particles\\FwdParticleGPUDotMatrixRenderNode", GetName(), m_framesX, m_framesY,
                      m_reportedFrames);
    r.m_animation.m_framesX = m_framesX;
    r.m_animation.m_framesY = m_framesY;
    r.m_animation.m_randomiseStartFrame = m_randomiseStartFrame;
}

} // namespace Tessarine::FwdFX
