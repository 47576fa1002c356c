#pragma once
// "Ray Collision Affector" (type name "Collision Affector"): the document
// side of the ray collision affector: "Collision Velocity Scale" and
// "Point Collision Radius" as envelopes, "Flip Normals", "Double Sided" and
// "Dynamic Collision Objects" as checkboxes, and the shader that replaces
// the class's. It has no life curve (the run-time curve stays at 1).

#include "fwd/particles/ParticleGPUCollisionAffectorNode.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

class FwdParticleGPURayCollisionAffectorNode
    : public ParticleAffectorTypeOf<FwdParticleGPURayCollisionAffectorNode, Fwd::ParticleGPUCollisionAffectorNode> {
public:
    using N = Fwd::ParticleGPUCollisionAffectorNode;
    static constexpr const char* kClassId = "1DFA28C2-6928-46e0-BE82-D6447FAF6903";
    static constexpr const char* kNodeName = "Ray Collision Affector";
    static constexpr auto kShaderSlot = &N::m_activeShader;
    static constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static constexpr Row kRows[] = {
            Row::Of(kAttributes, Fwd::kParticleGPUCollisionAffectorNodeParameters, &N::m_collisionVelocityScale)
                    .Default("0.5"),
            Row::Of(kAttributes, Fwd::kParticleGPUCollisionAffectorNodeParameters, &N::m_pointCollisionRadius),
            ShaderRow<Row>(),
            Row{kAttributes, "Flip Normals", "0"}.Copies(&N::m_flipNormals).Widget(kCheckBox),
            Row{kAttributes, "Double Sided", "0"}.Copies(&N::m_doubleSided).Widget(kCheckBox),
            Row{kAttributes, "Dynamic Collision Objects", "1"}.Copies(&N::m_dynamic).Widget(kCheckBox),
    };
};

} // namespace Tessarine::FwdFX
