#pragma once
// "Video Feature Emitter": a GPU particle emitter below a "Particle Root"
// that gives birth on the feature points of an image (the "Image"
// resource, a linked video node's output, or the points of a linked "Find
// Features" node) and moves its particles with a linked "Optical Flow"
// node. Its properties drive the embedded run-time emitter.

#include "fwd/particles/ParticleGPUVideoFeatureEmitterNode.h"
#include "fwdfx/particles/FwdParticleEmitterTypeOf.h"
#include "fwdfx/postfx/PostEffectImages.h"

namespace Tessarine::FwdFX {

struct VideoFeatureEmitterValues : ParticleEmitterValues {
    FXBase::Resource* m_image = nullptr;
    int32_t m_useThickness = 1;
    int32_t m_trackEdgeFeaturesOnly = 0;
    int32_t m_limitEmissionsPerPoint = 1;
    // The emission area's corners (two channels each, in four-float
    // members as the rows keep them).
    float m_emissionAreaMin[4] = {0, 0, 0, 0};
    float m_emissionAreaMax[4] = {1, 1, 0, 0};
};

// A class of its own: the values it keeps, its own update and apply steps.
class FwdParticleGPUVideoFeatureEmitterNode
    : public ParticleEmitterTypeOf<FwdParticleGPUVideoFeatureEmitterNode, Fwd::ParticleGPUVideoFeatureEmitterNode,
                                   VideoFeatureEmitterValues> {
public:
    using E = Fwd::ParticleGPUVideoFeatureEmitterNode;
    using V = VideoFeatureEmitterValues;
    static constexpr const char* kClassId = "1C348667-72E9-43d8-8F53-FA0486861D22";
    // Feature points have no respawn switch.
    static constexpr ParticleEmitterShape kShape{.m_respawn = false};
    static constexpr const char* kAttributes = "Attributes";
    static constexpr int32_t kCheck = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static constexpr const char* kFeatureImageTypes[] = {
            kPostEffectImageResourceType, "0C886B51-8FAF-4820-B536-A50F6966CD31",
            "99F00297-D12B-4231-B2FA-D7E088A2C8BF", "B74168AF-AF38-4280-A424-AED06B84F300", nullptr};
    static constexpr const auto& kOwn = Fwd::kParticleGPUVideoFeatureEmitterNodeParameters;
    // In the property panel's order; the Material group (the emitters'
    // common one) follows. The two videos and the motion vector bias are
    // stored only.
    static constexpr Row kEmitterRows[] = {
            Row{kAttributes, "Image", "0"}.Keeps(&V::m_image).Accepts(kFeatureImageTypes),
            Row::Of(kAttributes, kOwn, &E::m_randomness).Default("0"),
            Row::Of(kAttributes, kOwn, &E::m_life),
            Row::Of(kAttributes, kOwn, &E::m_lifeRandomness),
            Row::Of(kAttributes, kOwn, &E::m_emissionRate),
            EmitterShaderRow<Row>(kAttributes, &V::m_shader),
            Row::Of(kAttributes, Fwd::kParticleGPUEmitterNodeParametersOf<E>.m_rows, &E::m_maxParticleCount)
                    .Default("30000"),
            Row{kAttributes, "Use Thickness", "1"}
                    .Keeps(&V::m_useThickness)
                    .Widget(kCheck)
                    .NumberedChoices(kNoYesChoices),
            Row{kAttributes, "Depth Video", "0"}.Kind(FXBase::kRowResource),
            Row{kAttributes, "Motion Vector Video", "0"}.Kind(FXBase::kRowResource),
            Row::Of(kAttributes, kOwn, &E::m_motionVectorEffect),
            Row{kAttributes, "Motion Vector Bias", "0,0"}.Kind(FXBase::kRowFloat),
            Row::Of(kAttributes, kOwn, &E::m_aviFps).Named("Avi FPS"),
            Row::Of(kAttributes, kOwn, &E::m_motionVectorFps).Named("Motion Vector FPS"),
            Row::Of(kAttributes, kOwn, &E::m_timeOffset),
            Row::Of(kAttributes, kOwn, &E::m_threshold).Named("Feature Threshold").Default("0.001"),
            Row::Of(kAttributes, kOwn, &E::m_minimumDistance).Named("Feature Minimum Distance"),
            Row{kAttributes, "Track Edge Features Only", "0"}
                    .Keeps(&V::m_trackEdgeFeaturesOnly)
                    .Widget(kCheck)
                    .NumberedChoices(kNoYesChoices),
            Row::Of(kAttributes, kOwn, &E::m_edgeThreshold).Named("Edge Detect Threshold"),
            Row{kAttributes, "Limit Emissions Per Point", "1"}.Keeps(&V::m_limitEmissionsPerPoint).Widget(kCheck),
            Row{kAttributes, "Emission Area Min", "0,0"}.Keeps(&V::m_emissionAreaMin),
            Row{kAttributes, "Emission Area Max", "1,1"}.Keeps(&V::m_emissionAreaMax),
    };

    // The shared values, the switches and the image or movie.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // Copies the emission area into the run-time node.
    void Update(FXBase::UpdateContext& context) override;
};

} // namespace Tessarine::FwdFX
