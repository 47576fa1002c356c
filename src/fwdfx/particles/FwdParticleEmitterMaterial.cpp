/*
 * Declares the material properties that emitter types have in common and links them to members of
 * the run-time emitter base. One constant table serves all calls, while the emitter to fill and
 * its type id come in with each call. The moment of the call decides where the group lands among
 * the caller's other rows.
 */
#include "fwdfx/particles/FwdParticleEmitterMaterial.h"

#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fxbase/effect/Effect.h"

namespace Tessarine::FwdFX {

namespace {

using Emitter = Fwd::ParticleGPUEmitterNode;
using MaterialRow = FXBase::PropertyRow<Emitter>;
constexpr const char* kEmitterMaterialGroup = "Material";
// The order decides which component drives which envelope: a colour of "1,0.5,0,1" gives red 1,
// green 0.5, blue 0 and alpha 1.
constexpr FXBase::PropertyChannels<Emitter> kEmitterColourChannels{
        {&Emitter::m_materialRed, &Emitter::m_materialGreen, &Emitter::m_materialBlue, &Emitter::m_materialAlpha}};

// The colour is a single property spread over four envelopes, while each later row binds one
// envelope. The entries stand in panel order, so moving one moves it for the emitter types that
// share the table.
constexpr MaterialRow kEmitterMaterialRows[] = {
        MaterialRow{kEmitterMaterialGroup, "Colour", "1,1,1,1"}
                .Drives(kEmitterColourChannels)
                .Widget(FXBase::PropertyRequest::WIDGET_COLOUR),
        MaterialRow::Of(kEmitterMaterialGroup, Fwd::kParticleGPUEmitterNodeParameters, &Emitter::m_materialDiffuse)
                .Named("Diffuse"),
        MaterialRow::Of(kEmitterMaterialGroup, Fwd::kParticleGPUEmitterNodeParameters, &Emitter::m_materialEmissiveness)
                .Named("Emissiveness"),
        MaterialRow::Of(kEmitterMaterialGroup, Fwd::kParticleGPUEmitterNodeParameters,
                        &Emitter::m_lifeColourAffectorWeight),
        MaterialRow::Of(kEmitterMaterialGroup, Fwd::kParticleGPUEmitterNodeParameters, &Emitter::m_particleScale),
        MaterialRow::Of(kEmitterMaterialGroup, Fwd::kParticleGPUEmitterNodeParameters, &Emitter::m_dofAmount),
        MaterialRow::Of(kEmitterMaterialGroup, Fwd::kParticleGPUEmitterNodeParameters, &Emitter::m_density),
        MaterialRow::Of(kEmitterMaterialGroup, Fwd::kParticleGPUEmitterNodeParameters, &Emitter::m_temperature),
        MaterialRow::Of(kEmitterMaterialGroup, Fwd::kParticleGPUEmitterNodeParameters, &Emitter::m_coolingRate),
        MaterialRow::Of(kEmitterMaterialGroup, Fwd::kParticleGPUEmitterNodeParameters, &Emitter::m_densityDecay),
        MaterialRow::Of(kEmitterMaterialGroup, Fwd::kParticleGPUEmitterNodeParameters, &Emitter::m_fadeInTime),
        MaterialRow::Of(kEmitterMaterialGroup, Fwd::kParticleGPUEmitterNodeParameters, &Emitter::m_fadeOutTime),
};

} // namespace

void AddParticleEmitterMaterialRows(FXBase::Effect& type, Fwd::ParticleGPUEmitterNode& emitter, uint32_t typeId)
{
    // The rows know only the emitter base, so typeId is needed to recognise a target of the
    // caller's own class.
    FXBase::AddPropertyRows(type, kEmitterMaterialRows, emitter, typeId);
}

} // namespace Tessarine::FwdFX
