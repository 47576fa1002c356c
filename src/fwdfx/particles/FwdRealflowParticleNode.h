#pragma once
// "Realflow Particle Animation": plays the particle tracks of a RealFlow
// data resource as points through its embedded run-time node, with the
// playback speed, time window, size, alpha, scale, three colours over a
// particle's life, an optional texture and an optional replacement effect.

#include "fwd/particles/RealflowParticleNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ParticleDataResources.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct RealflowParticleValues {
    FXBase::Resource* m_animation = nullptr;
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_texture = nullptr;
    float m_colourStart[4] = {1, 1, 1, 1};
    float m_colourMid[4] = {1, 1, 1, 1};
    float m_colourEnd[4] = {1, 1, 1, 1};
};

// A class of its own: the resources it keeps and loads in its own apply step.
class FwdRealflowParticleNode
    : public NodeTypeOf<FwdRealflowParticleNode, FwdBaseNode, Fwd::RealflowParticleNode, RealflowParticleValues> {
public:
    using N = Fwd::RealflowParticleNode;
    using V = RealflowParticleValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "72E6B3A3-882D-42eb-BD6E-92672B172272";
    static constexpr const char* kAttributes = "Attributes";
    static constexpr int32_t kColour = FXBase::PropertyRequest::WIDGET_COLOUR;
    static constexpr const char* kImageTypes[] = {kPostEffectImageResourceType, nullptr};
    // The animation resource's kind is another file's constant: the row
    // holds this list's address, whose entries are read only when asked.
    static inline const char* const kAnimationTypes[] = {FwdRealflowResource::kTypeId, nullptr};
    static constexpr Row kRows[] = {
            Row{kAttributes, "Realflow Animation", "0"}.Keeps(&V::m_animation).Accepts(kAnimationTypes),
            Row{kAttributes, "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{kAttributes, "Texture", "0"}.Keeps(&V::m_texture).Accepts(kImageTypes),
            Row{kAttributes, "Speed", "1"}.Drives(&N::m_speed),
            Row{kAttributes, "Particle Size", "1"}.Drives(&N::m_particleSize),
            Row{kAttributes, "Particle Alpha", "1"}.Drives(&N::m_particleAlpha),
            Row{kAttributes, "Scale Factor", "1"}.Drives(&N::m_scaleFactor),
            Row{kAttributes, "Animation Start Time", "0"}.Drives(&N::m_animStartTime),
            Row{kAttributes, "Animation End Time", "10"}.Drives(&N::m_animEndTime),
            Row{kAttributes, "Particle Use Fraction", "10"}.Copies(&N::m_particleStep),
            Row{kAttributes, "Colour Start", "1,1,1,1"}.Keeps(&V::m_colourStart).Widget(kColour),
            Row{kAttributes, "Colour Mid", "1,1,1,1"}.Keeps(&V::m_colourMid).Widget(kColour),
            Row{kAttributes, "Colour End", "1,1,1,1"}.Keeps(&V::m_colourEnd).Widget(kColour),
    };

    // Base values; then data, effect, texture and colours into the given
    // run-time node when it is a RealFlow particle node, else into this
    // type's own.
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    N& GetParticleNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
