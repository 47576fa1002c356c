#pragma once
// "3D Object Collision Affector" of fields: the collision velocity (an
// envelope), the invert switch and the "Shader" that replaces the
// affector's effect; the object comes through the run-time node's "Object"
// input.

#include "fwd/fields/FieldMeshCollisionAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/fields/FieldTypeOf.h"

namespace Tessarine::FwdFX {

class FwdFieldMeshCollisionAffectorNode
    : public FieldTypeOf<FwdFieldMeshCollisionAffectorNode, FwdBaseNode, Fwd::FieldMeshCollisionAffectorNode> {
public:
    using N = Fwd::FieldMeshCollisionAffectorNode;
    static constexpr const char* kClassId = "3AD1FE98-06F6-4828-B4F0-3C8361039657";
    static constexpr const char* kTypeName = "Field 3D Object Collision Affector";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kFieldMeshCollisionAffectorParameters, &N::m_collisionVelocity).Default("1"),
            Row{"Attributes", "Invert Shape", "0"}
                    .Copies(&N::m_invertShape)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            ShaderRow("Attributes"),
    };

    Fwd::FieldMeshCollisionAffectorNode& GetAffector() { return m_node; }
};

} // namespace Tessarine::FwdFX
