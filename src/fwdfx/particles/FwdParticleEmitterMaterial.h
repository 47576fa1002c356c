#pragma once
// The "Material" group the SDF, field and video feature emitter types
// share: "Colour" (four channels) and the eleven envelopes of the emitter
// base's material record, registered in the panel's order and bound to
// the run-time emitter on every change.

namespace Tessarine::FXBase {
class Effect;
}

namespace Tessarine::Fwd {
class ParticleGPUEmitterNode;
}

namespace Tessarine::FwdFX {

void AddParticleEmitterMaterialProperties(FXBase::Effect& type);
void BindParticleEmitterMaterial(FXBase::Effect& type, Fwd::ParticleGPUEmitterNode& emitter);

} // namespace Tessarine::FwdFX
