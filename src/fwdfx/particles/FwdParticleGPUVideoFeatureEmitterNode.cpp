#include "fwdfx/particles/FwdParticleGPUVideoFeatureEmitterNode.h"

#include "fwdfx/particles/FwdParticleEmitterMaterial.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/video/VideoResource.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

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
            Row{kAttributes, "Randomness", "0"}.Drives(&E::m_randomness),
            Row{kAttributes, "Life", "5"}.Drives(&E::m_life),
            Row{kAttributes, "Life Randomness", "0.9"}.Drives(&E::m_lifeRandomness),
            Row{kAttributes, "Emission Rate", "1"}.Drives(&E::m_emissionRate),
            EmitterShaderRow<Row>(kAttributes, &Self::m_shader),
            Row{kAttributes, "Max Particle Count", "30000"}.Drives(&E::m_maxParticleCount),
            Row{kAttributes, "Use Thickness", "1"}
                    .Keeps(&Self::m_useThickness)
                    .Widget(kCheck)
                    .NumberedChoices(kNoYesChoices),
            Row{kAttributes, "Depth Video", "0"}.Kind(FXBase::kRowResource),
            Row{kAttributes, "Motion Vector Video", "0"}.Kind(FXBase::kRowResource),
            Row{kAttributes, "Motion Vector Effect", "1"}.Drives(&E::m_motionVectorEffect),
            Row{kAttributes, "Motion Vector Bias", "0,0"}.Kind(FXBase::kRowFloat),
            Row{kAttributes, "Avi FPS", "25"}.Drives(&E::m_aviFps),
            Row{kAttributes, "Motion Vector FPS", "12.5"}.Drives(&E::m_motionVectorFps),
            Row{kAttributes, "Time Offset", "0"}.Drives(&E::m_timeOffset),
            Row{kAttributes, "Feature Threshold", "0.001"}.Drives(&E::m_threshold),
            Row{kAttributes, "Feature Minimum Distance", "5"}.Drives(&E::m_minimumDistance),
            Row{kAttributes, "Track Edge Features Only", "0"}
                    .Keeps(&Self::m_trackEdgeFeaturesOnly)
                    .Widget(kCheck)
                    .NumberedChoices(kNoYesChoices),
            Row{kAttributes, "Edge Detect Threshold", "0.1"}.Drives(&E::m_edgeThreshold),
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
