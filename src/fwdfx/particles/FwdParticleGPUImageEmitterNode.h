#pragma once
// "Image Emitter": a GPU particle emitter below a "Particle Root" that gives
// birth on the pixels of the "Image" resource or of the node linked to its
// "Video Node". Its properties drive the embedded run-time emitter: the
// animatable ones through its envelopes, the switches copied on every
// change, "Shader" as a replacement emission effect.

#include "fwd/particles/ParticleGPUImageEmitterNode.h"
#include "fwdfx/particles/FwdParticleEmitterTypeOf.h"

#include <cstddef>

namespace Tessarine::Core {
class Video;
}

namespace Tessarine::FwdFX {

struct ImageEmitterValues : ParticleEmitterValues {
    FXBase::Resource* m_image = nullptr;
    int32_t m_flipImage = 1;
    int32_t m_useThickness = 0;
    int32_t m_pixelCullMode = 0;
    int32_t m_useImageAlpha = 1;
    int32_t m_useKinectDepths = 0;
    int32_t m_limitEmissionsPerPixel = 0;
    int32_t m_colourSelectionMode = 0;
    // The emission area's corners (two channels each, in four-float
    // members as the rows keep them).
    float m_emissionAreaMin[4] = {0, 0, 0, 0};
    float m_emissionAreaMax[4] = {1, 1, 0, 0};
};

// A class of its own: the image resources it keeps, its own update and apply steps.
class FwdParticleGPUImageEmitterNode
    : public ParticleEmitterTypeOf<FwdParticleGPUImageEmitterNode, Fwd::ParticleGPUImageEmitterNode,
                                   ImageEmitterValues> {
public:
    using E = Fwd::ParticleGPUImageEmitterNode;
    using V = ImageEmitterValues;
    static constexpr const char* kClassId = "AAC294D7-9749-4E47-BFB0-1009D6B391AF";
    static constexpr const char* kAttributes = "Attributes";
    static constexpr const char* kEmission = "Emission";
    static constexpr const char* kVideo = "Video";
    static constexpr const char* kColourControl = "Colour Control";
    static constexpr const auto& kBase = Fwd::kParticleGPUEmitterNodeParametersOf<E>.m_rows;
    static constexpr const auto& kOwn = Fwd::kParticleGPUImageEmitterNodeParameters;
    // The movie kinds "Image" takes besides pictures; the last is the video
    // resource's own.
    static const char* const kMovieResourceTypes[4];
    // The playable movie of a resource of those kinds, else null.
    static Core::Video* MovieOf(FXBase::Resource* resource);

    // In the order the property panel lists them: these, the emitters' life
    // rows, the later rows, then the Material group (the emitters' common
    // one). The first rows are built on first use: "Image" accepts the movie
    // kinds, whose last another file defines (not there yet while constant
    // tables are initialised at start-up).
    static constexpr size_t kLeadRowCount = 16;
    static const Row (&LeadRows())[kLeadRowCount];
    static constexpr LifeRows kLifeRows = EmitterLifeRows(kEmission, kOwn);
    // The two videos and the motion vector bias are stored only.
    static constexpr Row kEmitterRows[] = {
            EmitterRespawnRow<Row>(kEmission, &V::m_respawnEnabled),
            EmitterShaderRow<Row>(kEmission, &V::m_shader),
            Row{kColourControl, "Colour Selection Mode", "0"}
                    .Keeps(&V::m_colourSelectionMode)
                    .NumberedChoices(kEmitterColourSelectionModes),
            Row::Of(kColourControl, kBase, &E::m_colourSelectionParameter).Default("1"),
            Row{kVideo, "Depth Video", "0"}.Kind(FXBase::kRowResource),
            Row{kVideo, "Motion Vector Video", "0"}.Kind(FXBase::kRowResource),
            Row::Of(kVideo, kOwn, &E::m_motionVectorEffect),
            Row::Of(kVideo, kOwn, &E::m_motionVectorScaleX),
            Row::Of(kVideo, kOwn, &E::m_motionVectorScaleY),
            Row::Of(kVideo, kOwn, &E::m_motionVectorMax),
            Row{kVideo, "Motion Vector Bias", "0,0"}.Kind(FXBase::kRowFloat),
            Row::Of(kVideo, kOwn, &E::m_aviFps).Named("Avi FPS"),
            Row::Of(kVideo, kOwn, &E::m_motionVectorFps).Named("Motion Vector FPS"),
            Row::Of(kVideo, kOwn, &E::m_timeOffset),
    };

    // Documents that keep the video and emission rows in "Attributes".
    FwdParticleGPUImageEmitterNode()
    {
        AddGroupAlias(kVideo, kAttributes);
        AddGroupAlias(kEmission, kAttributes);
    }

    // The shared values, the switches and modes, and the image or movie.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // Copies the emission area into the run-time node.
    void Update(FXBase::UpdateContext& context) override;
};

} // namespace Tessarine::FwdFX
