#include "fwdfx/particles/FwdParticleEmitterMaterial.h"

#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fxbase/effect/Effect.h"

namespace Tessarine::FwdFX {

namespace {

using Emitter = Fwd::ParticleGPUEmitterNode;
using MaterialRow = FXBase::PropertyRow<Emitter>;
constexpr const char* kEmitterMaterialGroup = "Material";
constexpr FXBase::PropertyChannels<Emitter> kEmitterColourChannels{
        {&Emitter::m_materialRed, &Emitter::m_materialGreen, &Emitter::m_materialBlue, &Emitter::m_materialAlpha}};

constexpr MaterialRow kEmitterMaterialRows[] = {
        MaterialRow{kEmitterMaterialGroup, "Colour", "1,1,1,1"}
                .Drives(kEmitterColourChannels)
                .Widget(FXBase::PropertyRequest::WIDGET_COLOUR),
        MaterialRow{kEmitterMaterialGroup, "Diffuse", "1"}.Drives(&Emitter::m_materialDiffuse),
        MaterialRow{kEmitterMaterialGroup, "Emissiveness", "0"}.Drives(&Emitter::m_materialEmissiveness),
        MaterialRow{kEmitterMaterialGroup, "Life Colour Affector Weight", "1"}.Drives(
                &Emitter::m_lifeColourAffectorWeight),
        MaterialRow{kEmitterMaterialGroup, "Particle Scale", "1"}.Drives(&Emitter::m_particleScale),
        MaterialRow{kEmitterMaterialGroup, "Dof Amount", "1"}.Drives(&Emitter::m_dofAmount),
        MaterialRow{kEmitterMaterialGroup, "Density", "20"}.Drives(&Emitter::m_density),
        MaterialRow{kEmitterMaterialGroup, "Temperature", "1700"}.Drives(&Emitter::m_temperature),
        MaterialRow{kEmitterMaterialGroup, "Cooling Rate", "2000"}.Drives(&Emitter::m_coolingRate),
        MaterialRow{kEmitterMaterialGroup, "Density Decay", "0.2"}.Drives(&Emitter::m_densityDecay),
        MaterialRow{kEmitterMaterialGroup, "Fade In Time", "0.1"}.Drives(&Emitter::m_fadeInTime),
        MaterialRow{kEmitterMaterialGroup, "Fade Out Time", "0.9"}.Drives(&Emitter::m_fadeOutTime),
};

} // namespace

void AddParticleEmitterMaterialRows(FXBase::Effect& type, Fwd::ParticleGPUEmitterNode& emitter, uint32_t typeId)
{
    FXBase::AddPropertyRows(type, kEmitterMaterialRows, emitter, typeId);
}

} // namespace Tessarine::FwdFX
