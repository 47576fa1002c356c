#pragma once
// "Ray Collision Affector" (type name "Collision Affector"): the document
// side of the ray collision affector: "Collision Velocity Scale" and
// "Point Collision Radius" as envelopes, "Flip Normals", "Double Sided" and
// "Dynamic Collision Objects" as checkboxes, and the shader that replaces
// the class's. It has no life curve (the run-time curve stays at 1).

#include "fwd/particles/ParticleGPUCollisionAffectorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

namespace Tessarine::FwdFX {

using FwdParticleGPURayCollisionAffectorNode =
        DeclaredNodeType<Fwd::ParticleGPURayCollisionAffectorNodeType, ParticleAffectorTypeOf>;

} // namespace Tessarine::FwdFX
