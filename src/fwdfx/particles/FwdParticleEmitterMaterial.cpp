#include "fwdfx/particles/FwdParticleEmitterMaterial.h"

#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/Effect.h"

namespace Tessarine::FwdFX {

namespace {

using Emitter = Fwd::ParticleGPUEmitterNode;
const char* const kEmitterMaterialGroup = "Material";

const struct {
    const char* m_property;
    const char* m_default;
    Scenegraph::Envelope Emitter::*m_envelope;
} kEmitterMaterialBindings[] = {
        {"Diffuse", "1", &Emitter::m_materialDiffuse},
        {"Emissiveness", "0", &Emitter::m_materialEmissiveness},
        {"Life Colour Affector Weight", "1", &Emitter::m_lifeColourAffectorWeight},
        {"Particle Scale", "1", &Emitter::m_particleScale},
        {"Dof Amount", "1", &Emitter::m_dofAmount},
        {"Density", "20", &Emitter::m_density},
        {"Temperature", "1700", &Emitter::m_temperature},
        {"Cooling Rate", "2000", &Emitter::m_coolingRate},
        {"Density Decay", "0.2", &Emitter::m_densityDecay},
        {"Fade In Time", "0.1", &Emitter::m_fadeInTime},
        {"Fade Out Time", "0.9", &Emitter::m_fadeOutTime},
};

Scenegraph::Envelope Emitter::*const kEmitterColourChannels[4] = {&Emitter::m_materialRed, &Emitter::m_materialGreen,
                                                                  &Emitter::m_materialBlue, &Emitter::m_materialAlpha};

} // namespace

void AddParticleEmitterMaterialProperties(FXBase::Effect& type)
{
    type.AddFloatProperty(kEmitterMaterialGroup, "Colour", "1,1,1,1", nullptr);
    for (const auto& b : kEmitterMaterialBindings)
        type.AddFloatProperty(kEmitterMaterialGroup, b.m_property, b.m_default, nullptr);
}

void BindParticleEmitterMaterial(FXBase::Effect& type, Fwd::ParticleGPUEmitterNode& emitter)
{
    for (int c = 0; c < 4; ++c)
        type.BindEnvelope(kEmitterMaterialGroup, "Colour", c, &(emitter.*kEmitterColourChannels[c]));
    for (const auto& b : kEmitterMaterialBindings)
        type.BindEnvelope(kEmitterMaterialGroup, b.m_property, 0, &(emitter.*b.m_envelope));
}

const std::vector<PropertyAnswer>& ParticleEmitterCommonAnswers()
{
    static const std::vector<PropertyAnswer> kAnswers = {
            {"Colour", FXBase::PropertyRequest::WIDGET_COLOUR, {}, {}},
            {"Respawn Enabled", FXBase::PropertyRequest::WIDGET_CHECKBOX, {}, {}},
            {"Shader", 0, {}, {kShaderResourceType}},
    };
    return kAnswers;
}

} // namespace Tessarine::FwdFX
