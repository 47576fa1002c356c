#pragma once
// "Object Collision Affector": the document side of the object collision
// affector: "Particle Collision Radius" and "Collision Velocity Scale" as
// envelopes, "Dynamic Collision Objects" as a checkbox and the shader that
// replaces the class's. It has no life curve.

#include "fwd/particles/ParticleGPUObjectCollisionAffectorNode.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUObjectCollisionAffectorNode
    : public ParticleAffectorTypeOf<FwdParticleGPUObjectCollisionAffectorNode,
                                    Fwd::ParticleGPUObjectCollisionAffectorNode> {
public:
    using N = Fwd::ParticleGPUObjectCollisionAffectorNode;
    static constexpr const char* kClassId = "CDD822C3-479B-4cc1-929A-003E4519044B";
    static constexpr auto kShaderSlot = &N::m_activeShader;
    static constexpr Row kRows[] = {
            Row::Of(kAttributes, Fwd::kParticleGPUObjectCollisionAffectorNodeParameters, &N::m_particleCollisionRadius),
            Row::Of(kAttributes, Fwd::kParticleGPUObjectCollisionAffectorNodeParameters, &N::m_collisionVelocityScale)
                    .Default("1.0"),
            Row{kAttributes, "Dynamic Collision Objects", "1"}
                    .Copies(&N::m_dynamic)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            ShaderRow<Row>(),
    };
};

} // namespace Tessarine::FwdFX
