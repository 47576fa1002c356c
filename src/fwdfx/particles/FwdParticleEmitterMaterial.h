#pragma once
// What the SDF, field, video feature, procedural, image and screen emitter
// types share: the "Material" group ("Colour" (four channels) and the
// eleven envelopes of the emitter base's material record, registered in
// the panel's order and bound to the run-time emitter on every change), and
// the editor's answers for "Colour", "Respawn Enabled" and "Shader".

#include "fwdfx/base/PropertyAnswers.h"

namespace Tessarine::FXBase {
class Effect;
}

namespace Tessarine::Fwd {
class ParticleGPUEmitterNode;
}

namespace Tessarine::FwdFX {

void AddParticleEmitterMaterialProperties(FXBase::Effect& type);
void BindParticleEmitterMaterial(FXBase::Effect& type, Fwd::ParticleGPUEmitterNode& emitter);
const std::vector<PropertyAnswer>& ParticleEmitterCommonAnswers();

} // namespace Tessarine::FwdFX
