#include "fwdfx/particles/FwdParticleGPUVideoFeatureEmitterNode.h"

#include "fwdfx/particles/FwdParticleEmitterMaterial.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/video/VideoResource.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

// The emitter base's table as this emitter's rows see it.
constexpr const auto& kVideoFeatureEmitterBaseParameters =
        Fwd::kParticleGPUEmitterNodeParametersOf<Fwd::ParticleGPUVideoFeatureEmitterNode>.m_rows;

constexpr const char* kFeatureImageTypes[] = {kPostEffectImageResourceType, "0C886B51-8FAF-4820-B536-A50F6966CD31",
                                              "99F00297-D12B-4231-B2FA-D7E088A2C8BF",
                                              "B74168AF-AF38-4280-A424-AED06B84F300", nullptr};

} // namespace

FwdParticleGPUVideoFeatureEmitterNode::FwdParticleGPUVideoFeatureEmitterNode() : FwdBaseNode("Video Feature Emitter")
{
    BindSceneNode(&m_node);
    using E = Fwd::ParticleGPUVideoFeatureEmitterNode;
    using Self = FwdParticleGPUVideoFeatureEmitterNode;
    using Row = FXBase::PropertyRow<E, Self>;
    constexpr const char* kAttributes = "Attributes";
    constexpr int32_t kCheck = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    // In the property panel's order; the Material group (the emitters'
    // common one) follows. The two videos and the motion vector bias are
    // stored only.
    static const Row kRows[] = {
            Row{kAttributes, "Image", "0"}.Keeps(&Self::m_image).Accepts(kFeatureImageTypes),
            Row::Of(kAttributes, Fwd::kParticleGPUVideoFeatureEmitterNodeParameters, &E::m_randomness).Default("0"),
            Row::Of(kAttributes, Fwd::kParticleGPUVideoFeatureEmitterNodeParameters, &E::m_life),
            Row::Of(kAttributes, Fwd::kParticleGPUVideoFeatureEmitterNodeParameters, &E::m_lifeRandomness),
            Row::Of(kAttributes, Fwd::kParticleGPUVideoFeatureEmitterNodeParameters, &E::m_emissionRate),
            EmitterShaderRow<Row>(kAttributes, &Self::m_shader),
            Row::Of(kAttributes, kVideoFeatureEmitterBaseParameters, &E::m_maxParticleCount).Default("30000"),
            Row{kAttributes, "Use Thickness", "1"}
                    .Keeps(&Self::m_useThickness)
                    .Widget(kCheck)
                    .NumberedChoices(kNoYesChoices),
            Row{kAttributes, "Depth Video", "0"}.Kind(FXBase::kRowResource),
            Row{kAttributes, "Motion Vector Video", "0"}.Kind(FXBase::kRowResource),
            Row::Of(kAttributes, Fwd::kParticleGPUVideoFeatureEmitterNodeParameters, &E::m_motionVectorEffect),
            Row{kAttributes, "Motion Vector Bias", "0,0"}.Kind(FXBase::kRowFloat),
            Row::Of(kAttributes, Fwd::kParticleGPUVideoFeatureEmitterNodeParameters, &E::m_aviFps).Named("Avi FPS"),
            Row::Of(kAttributes, Fwd::kParticleGPUVideoFeatureEmitterNodeParameters, &E::m_motionVectorFps)
                    .Named("Motion Vector FPS"),
            Row::Of(kAttributes, Fwd::kParticleGPUVideoFeatureEmitterNodeParameters, &E::m_timeOffset),
            Row::Of(kAttributes, Fwd::kParticleGPUVideoFeatureEmitterNodeParameters, &E::m_threshold)
                    .Named("Feature Threshold")
                    .Default("0.001"),
            Row::Of(kAttributes, Fwd::kParticleGPUVideoFeatureEmitterNodeParameters, &E::m_minimumDistance)
                    .Named("Feature Minimum Distance"),
            Row{kAttributes, "Track Edge Features Only", "0"}
                    .Keeps(&Self::m_trackEdgeFeaturesOnly)
                    .Widget(kCheck)
                    .NumberedChoices(kNoYesChoices),
            Row::Of(kAttributes, Fwd::kParticleGPUVideoFeatureEmitterNodeParameters, &E::m_edgeThreshold)
                    .Named("Edge Detect Threshold"),
            Row{kAttributes, "Limit Emissions Per Point", "1"}.Keeps(&Self::m_limitEmissionsPerPoint).Widget(kCheck),
            Row{kAttributes, "Emission Area Min", "0,0"}.Keeps(&Self::m_emissionAreaMin),
            Row{kAttributes, "Emission Area Max", "1,1"}.Keeps(&Self::m_emissionAreaMax),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    AddParticleEmitterMaterialRows(*this, m_node, E::kTypeId);
}

FwdParticleGPUVideoFeatureEmitterNode::~FwdParticleGPUVideoFeatureEmitterNode() { BindSceneNode(nullptr); }

void FwdParticleGPUVideoFeatureEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUVideoFeatureEmitterNode>(target, m_node);
    node.m_trackEdgeFeaturesOnly = m_trackEdgeFeaturesOnly != 0 ? 1 : 0;
    node.m_limitEmissionsPerPoint = m_limitEmissionsPerPoint != 0 ? 1 : 0;
    if (auto* movie = dynamic_cast<VideoResource*>(m_image))
        node.SetMovie(movie->GetPlayableVideo(), m_useThickness != 0);
    else node.SetImage(PostEffectImageTexture(m_image), m_useThickness != 0);
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
}

void FwdParticleGPUVideoFeatureEmitterNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    std::copy(m_emissionAreaMin, m_emissionAreaMin + 2, m_node.m_emissionAreaMin);
    std::copy(m_emissionAreaMax, m_emissionAreaMax + 2, m_node.m_emissionAreaMax);
}

} // namespace Tessarine::FwdFX
