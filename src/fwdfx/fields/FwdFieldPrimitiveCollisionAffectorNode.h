#pragma once
// "Primitive Collision Affector" of fields: the shape, its radii and
// collision velocity (envelopes), the invert switch and the "Shader" that
// replaces the affector's effect.

#include "fwd/fields/FieldPrimitiveCollisionAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/fields/FieldTypeOf.h"

namespace Tessarine::FwdFX {

class FwdFieldPrimitiveCollisionAffectorNode : public FieldTypeOf<FwdFieldPrimitiveCollisionAffectorNode, FwdBaseNode,
                                                                  Fwd::FieldPrimitiveCollisionAffectorNode> {
public:
    using N = Fwd::FieldPrimitiveCollisionAffectorNode;
    static constexpr const char* kClassId = "0542AD5B-4F5A-4755-94EA-F4133216C28D";
    static constexpr const char* kTypeName = "Field Primitive Collision Affector";
    static constexpr FXBase::PropertyChoice kShapes[] = {{0, "Circle"}, {1, "Sphere"}, {2, "Ring"},
                                                         {3, "Torus"},  {4, "Box"},    {5, "Plane"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shape Type", "0"}.Copies(&N::m_shapeType).NumberedChoices(kShapes),
            Row::Of("Attributes", Fwd::kFieldPrimitiveCollisionAffectorParameters, &N::m_collisionVelocity)
                    .Default("1"),
            Row::Of("Attributes", Fwd::kFieldPrimitiveCollisionAffectorParameters, &N::m_radiusOuter).Default("1"),
            Row::Of("Attributes", Fwd::kFieldPrimitiveCollisionAffectorParameters, &N::m_radiusInner).Default("0.2"),
            Row{"Attributes", "Invert Shape", "0"}
                    .Copies(&N::m_invertShape)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            ShaderRow("Attributes"),
    };

    Fwd::FieldPrimitiveCollisionAffectorNode& GetAffector() { return m_node; }
};

} // namespace Tessarine::FwdFX
