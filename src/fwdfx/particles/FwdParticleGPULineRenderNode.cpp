/*
 * Connects the particle line renderer to its document properties. A shared row table tells which
 * property drives or is copied to which renderer field, and ApplyProperties adds what needs a
 * separate step after the base has run: the active effect, the depth sort shader and the texture.
 * The embedded renderer stays registered with the base from constructor to destructor.
 */
#include "fwdfx/particles/FwdParticleGPULineRenderNode.h"

#include "fwdfx/particles/FwdParticleScreenRenderShared.h"

namespace Tessarine::FwdFX {

namespace {

using LineR = Fwd::ParticleGPULineRenderNode;
using LineRow = FXBase::PropertyRow<LineR, FwdParticleGPULineRenderNode>;
// Channel order matters: the first component goes to the minimum and the second to the maximum, so
// the default "0,1" gives m_screenSizeMin 0 and m_screenSizeMax 1.
constexpr FXBase::PropertyChannels<LineR> kScreenSizeChannels{{&LineR::m_screenSizeMin, &LineR::m_screenSizeMax}};
// The number is what reaches m_lineOriginMode; the label is only its name in the list, so
// relabelling is harmless but renumbering changes the mode.
constexpr FXBase::PropertyChoice kLineOrigins[] = {{0, "Random Particles"}, {1, "Null"}};

} // namespace

FwdParticleGPULineRenderNode::FwdParticleGPULineRenderNode() : FwdParticleGPURenderNodeBase("Line Renderer")
{
    BindRenderer(&m_renderer);
    static const LineRow kRows[] = {
            ShaderRow<LineRow>(),
            DepthSortShaderRow<LineRow>(),
            TextureRow<LineRow>(),
            LineRow::Of(kAttributes, Fwd::kParticleGPULineRenderNodeParameters, &LineR::m_lineThickness).Default("1.0"),
            LineRow{kAttributes, "Line Origin", "0"}.Copies(&LineR::m_lineOriginMode).NumberedChoices(kLineOrigins),
            ParticleAlphaRow<LineRow>(Fwd::kParticleGPULineRenderNodeParameters, &LineR::m_particleAlpha),
            LineRow::Of(kAttributes, Fwd::kParticleGPULineRenderNodeParameters, &LineR::m_dofAmount)
                    .Named("Depth Of Field Amount"),
            LuminanceRandomnessRow<LineRow>(),
            LineRow{kAttributes, kScreenSizeLimits, "0,1"}.Drives(kScreenSizeChannels),
            SortKeyRow<LineRow>(),
            DepthBiasRow<LineRow>(Fwd::kParticleGPULineRenderNodeParameters, &LineR::m_depthBias),
            YesNo(LineRow{kAttributes, "Lit", "1"}.Copies(&LineR::m_lit)),
            YesNo(LineRow{kAttributes, "Cast Shadows", "0"}.Copies(&LineR::m_castShadows)),
            SortParticlesRow<LineRow>(&LineR::m_sortParticles),
            LineRow{kAttributes, "Blend Mode", "0"}
                    .Copies(&LineR::m_blendMode)
                    .NumberedChoices(kParticleLineBlendModes.m_entries),
            YesNo(LineRow{kAttributes, "Use Thick Lines", "0"}.Copies(&LineR::m_thickLines)),
    };
    FXBase::AddPropertyRows(*this, kRows, m_renderer);
    // Uses the same name constant as the row above, so the mark and the property cannot drift
    // apart.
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
    // TextureRow is given no renderer field, so the texture is handed over here on each apply.
    r.m_texture = GetTextureValue();
}

} // namespace Tessarine::FwdFX
