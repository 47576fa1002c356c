#pragma once
// "Screen Emitter": a GPU particle emitter below a "Particle Root" that
// gives birth on the pixels a render layer drew in the previous frame (the
// layer linked to "Render Layer", else the frame's first), placed on the
// drawn surfaces. Its properties drive the embedded run-time emitter: the
// animatable ones through its envelopes, the switches copied on every
// change, "Shader" as a replacement emission effect.

#include "fwd/particles/ParticleGPUScreenEmitterNode.h"
#include "fwdfx/particles/FwdParticleEmitterTypeOf.h"

namespace Tessarine::FwdFX {

struct ScreenEmitterValues : ParticleEmitterValues {
    int32_t m_pixelCullMode = 0;
    int32_t m_useImageAlpha = 1;
    int32_t m_limitEmissionsPerPixel = 0;
    int32_t m_colourSelectionMode = 0;
    // The emission area's corners (two channels each, in four-float
    // members as the rows keep them).
    float m_emissionAreaMin[4] = {0, 0, 0, 0};
    float m_emissionAreaMax[4] = {1, 1, 0, 0};
};

// A class of its own: the values it keeps, its own update and apply steps.
class FwdParticleGPUScreenEmitterNode
    : public ParticleEmitterTypeOf<FwdParticleGPUScreenEmitterNode, Fwd::ParticleGPUScreenEmitterNode,
                                   ScreenEmitterValues> {
public:
    using E = Fwd::ParticleGPUScreenEmitterNode;
    using V = ScreenEmitterValues;
    static constexpr const char* kClassId = "82F78C72-A3C6-4A22-B872-EBDD4D28C652";
    static constexpr const char* kAttributes = "Attributes";
    static constexpr const char* kEmission = "Emission";
    static constexpr const char* kVideo = "Video";
    static constexpr int32_t kCheck = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static constexpr const auto& kBase = Fwd::kParticleGPUEmitterNodeParametersOf<E>.m_rows;
    static constexpr const auto& kOwn = Fwd::kParticleGPUScreenEmitterNodeParameters;
    // In the order the property panel lists them: these, the emitters' life
    // rows, the later rows, then the Material group (the emitters' common
    // one). The flip and thickness switches are stored only.
    static constexpr Row kLeadRows[] = {
            Row{kAttributes, "Flip Image", "1"}.Kind(FXBase::kRowInt).Widget(kCheck),
            Row::Of(kAttributes, kOwn, &E::m_luminanceOffsetScale),
            Row{kAttributes, "Use Thickness", "0"}.Kind(FXBase::kRowInt).Widget(kCheck),
            Row{kAttributes, "Pixel Cull/Thickness Mode", "0"}
                    .Keeps(&V::m_pixelCullMode)
                    .NumberedChoices(kEmitterPixelCullModes),
            Row::Of(kAttributes, kOwn, &E::m_alphaThreshold),
            Row::Of(kAttributes, kOwn, &E::m_imageColourAdaption),
            Row{kAttributes, "Particles Use Image Alpha", "1"}.Keeps(&V::m_useImageAlpha).Widget(kCheck),
            Row::Of(kAttributes, kOwn, &E::m_emissionVelocityNormalDirection),
            Row{kAttributes, "Limit Emissions Per Pixel", "0"}.Keeps(&V::m_limitEmissionsPerPixel).Widget(kCheck),
            Row::Of(kAttributes, kOwn, &E::m_maxEmissionsPerPixel),
            Row{kAttributes, "Emission Area Min", "0,0"}.Keeps(&V::m_emissionAreaMin),
            Row{kAttributes, "Emission Area Max", "1,1"}.Keeps(&V::m_emissionAreaMax),
            Row::Of(kEmission, kBase, &E::m_emitterActive).Default("1.0"),
    };
    static constexpr LifeRows kLifeRows = EmitterLifeRows(kEmission, kOwn);
    static constexpr Row kEmitterRows[] = {
            EmitterRespawnRow<Row>(kEmission, &V::m_respawnEnabled),
            EmitterShaderRow<Row>(kEmission, &V::m_shader),
            Row{"Colour Control", "Colour Selection Mode", "0"}
                    .Keeps(&V::m_colourSelectionMode)
                    .NumberedChoices(kEmitterColourSelectionModes),
            Row::Of("Colour Control", kBase, &E::m_colourSelectionParameter).Default("1"),
            Row::Of(kVideo, kOwn, &E::m_motionVectorEffect),
            Row{kVideo, "Time Offset", "0"}.Kind(FXBase::kRowFloat),
    };

    // Documents that keep the video and emission rows in "Attributes".
    FwdParticleGPUScreenEmitterNode()
    {
        AddGroupAlias(kVideo, kAttributes);
        AddGroupAlias(kEmission, kAttributes);
    }

    // The shared values, then the switches and modes.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // Copies the emission area into the run-time node.
    void Update(FXBase::UpdateContext& context) override;
};

} // namespace Tessarine::FwdFX
