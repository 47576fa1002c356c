#pragma once
// "Object Collision Affector": the document side of the object collision
// affector: "Particle Collision Radius" and "Collision Velocity Scale" as
// envelopes, "Dynamic Collision Objects" as a checkbox and the shader that
// replaces the class's. It has no life curve.

#include "fwd/particles/ParticleGPUObjectCollisionAffectorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

namespace Tessarine::FwdFX {

using FwdParticleGPUObjectCollisionAffectorNode =
        DeclaredNodeType<Fwd::ParticleGPUObjectCollisionAffectorNodeType, ParticleAffectorTypeOf>;

} // namespace Tessarine::FwdFX
