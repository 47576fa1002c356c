#include "fwdfx/particles/FwdParticleGPULineRenderNode.h"

#include "fwdfx/particles/FwdParticleScreenRenderShared.h"

namespace Tessarine::FwdFX {

namespace {

using R = Fwd::ParticleGPULineRenderNode;
using Row = FXBase::PropertyRow<R, FwdParticleGPULineRenderNode>;
constexpr FXBase::PropertyChannels<R> kScreenSizeChannels{{&R::m_screenSizeMin, &R::m_screenSizeMax}};
constexpr FXBase::PropertyChoice kLineOrigins[] = {{0, "Random Particles"}, {1, "Null"}};

} // namespace

FwdParticleGPULineRenderNode::FwdParticleGPULineRenderNode() : FwdParticleGPURenderNodeBase("Line Renderer")
{
    BindRenderer(&m_renderer);
    static const Row kRows[] = {
            ShaderRow<Row>(),
            DepthSortShaderRow<Row>(),
            TextureRow<Row>(),
            Row{kAttributes, "Line Thickness", "1.0"}.Drives(&R::m_lineThickness),
            Row{kAttributes, "Line Origin", "0"}.Copies(&R::m_lineOriginMode).NumberedChoices(kLineOrigins),
            ParticleAlphaRow<Row>(&R::m_particleAlpha),
            Row{kAttributes, "Depth Of Field Amount", "0"}.Drives(&R::m_dofAmount),
            LuminanceRandomnessRow<Row>(),
            Row{kAttributes, kScreenSizeLimits, "0,1"}.Drives(kScreenSizeChannels),
            SortKeyRow<Row>(),
            DepthBiasRow<Row>(&R::m_depthBias),
            YesNo(Row{kAttributes, "Lit", "1"}.Copies(&R::m_lit)),
            YesNo(Row{kAttributes, "Cast Shadows", "0"}.Copies(&R::m_castShadows)),
            SortParticlesRow<Row>(&R::m_sortParticles),
            Row{kAttributes, "Blend Mode", "0"}
                    .Copies(&R::m_blendMode)
                    .NumberedChoices(kParticleLineBlendModes.m_entries),
            YesNo(Row{kAttributes, "Use Thick Lines", "0"}.Copies(&R::m_thickLines)),
    };
    FXBase::AddPropertyRows(*this, kRows, m_renderer);
    MarkMinMax(kScreenSizeLimits);
    FinishConstruction();
}

FwdParticleGPULineRenderNode::~FwdParticleGPULineRenderNode() { BindRenderer(nullptr); }

void FwdParticleGPULineRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    Fwd::ParticleGPULineRenderNode& r = RendererTarget<Fwd::ParticleGPULineRenderNode>(target, m_renderer);
    ApplyRendererBase(r);
    ApplyDepthSortShader(r.GetDepthSorter());
    r.m_texture = GetTextureValue();
}

} // namespace Tessarine::FwdFX
