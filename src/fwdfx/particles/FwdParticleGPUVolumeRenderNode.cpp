#include "fwdfx/particles/FwdParticleGPUVolumeRenderNode.h"

#include "fwdfx/base/DocumentSizeLimits.h"
#include "fxbase/application/PropertyRequest.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kResolution = "Resolution";
constexpr FXBase::PropertyChoice kResolutions[] = {{256, "256"}, {512, "512"}, {1024, "1024"}};

} // namespace

FwdParticleGPUVolumeRenderNode::FwdParticleGPUVolumeRenderNode() : FwdParticleGPURenderNodeBase("Volume Renderer")
{
    BindRenderer(&m_renderer);
    using R = Fwd::ParticleGPUVolumeRenderNode;
    using Self = FwdParticleGPUVolumeRenderNode;
    using Row = FXBase::PropertyRow<R, Self>;
    constexpr int32_t kColour = FXBase::PropertyRequest::WIDGET_COLOUR;
    static const Row kRows[] = {
            ShaderRow<Row>(),
            Row{kAttributes, kResolution, "512"}.Keeps(&Self::m_resolution).NumberedChoices(kResolutions),
            Row{kAttributes, "Colour", "1,1,1,1"}.Keeps(&Self::m_colour).Widget(kColour),
            Row::Of(kAttributes, Fwd::kParticleGPUVolumeRenderNodeParameters, &R::m_particleSize).Default("1.0"),
            ParticleAlphaRow<Row>(Fwd::kParticleGPUVolumeRenderNodeParameters, &R::m_particleAlpha),
            Row::Of(kAttributes, Fwd::kParticleGPUVolumeRenderNodeParameters, &R::m_shadowAlpha).Default("1.0"),
            Row{kAttributes, "Absorbtion Colour", "1,1,1,1"}.Keeps(&Self::m_absorptionColour).Widget(kColour),
            Row::Of(kAttributes, Fwd::kParticleGPUVolumeRenderNodeParameters, &R::m_rotationRandomness),
            LuminanceRandomnessRow<Row>(),
            Row::Of(kAttributes, Fwd::kParticleGPUVolumeRenderNodeParameters, &R::m_motionBlurAmount),
            Row::Of(kAttributes, Fwd::kParticleGPUVolumeRenderNodeParameters, &R::m_voxelSize),
            Row{kAttributes, "Cast Shadows", "0"}.Copies(&R::m_castShadows).NumberedChoices(kNoYesChoices),
            Row::Of(kAttributes, Fwd::kParticleGPUVolumeRenderNodeParameters, &R::m_fogNearDistance).Default("10"),
            Row::Of(kAttributes, Fwd::kParticleGPUVolumeRenderNodeParameters, &R::m_fogRange).Default("100"),
            Row{kAttributes, "Fog Colour", "0,0,0,0"}.Keeps(&Self::m_fogColour).Widget(kColour),
    };
    FXBase::AddPropertyRows(*this, kRows, m_renderer);
    FinishConstruction();
}

FwdParticleGPUVolumeRenderNode::~FwdParticleGPUVolumeRenderNode() { BindRenderer(nullptr); }

void FwdParticleGPUVolumeRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    Fwd::ParticleGPUVolumeRenderNode& r = RendererTarget<Fwd::ParticleGPUVolumeRenderNode>(target, m_renderer);
    ApplyRendererBase(r);
    RecordListedSize(*this, kResolution, m_resolution,
                     int32_t(Fwd::ParticleGPUVolumeRenderNode::ClampResolution(m_resolution)), "256, 512 or 1024");
    r.SetResolution(m_resolution);
    std::copy(m_colour, m_colour + 4, r.m_particleColour);
    std::copy(m_fogColour, m_fogColour + 4, r.m_fogColour);
    std::copy(m_absorptionColour, m_absorptionColour + 4, r.m_absorptionColour);
}

} // namespace Tessarine::FwdFX
