#pragma once
// "Primitive Collision Affector" of fields: the shape, its radii and
// collision velocity (envelopes), the invert switch and the "Shader" that
// replaces the affector's effect.

#include "fwd/fields/FieldPrimitiveCollisionAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdFieldPrimitiveCollisionAffectorNode : public FwdBaseNode {
public:
    FwdFieldPrimitiveCollisionAffectorNode();
    ~FwdFieldPrimitiveCollisionAffectorNode() override;

    const char* GetTypeName() const override { return "Field Primitive Collision Affector"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::FieldPrimitiveCollisionAffectorNode& GetAffector() { return m_node; }

private:
    int32_t m_shapeType = 0;
    float m_collisionVelocity = 1.0f;
    float m_radiusOuter = 1.0f;
    float m_radiusInner = 0.2f;
    int32_t m_invertShape = 0;
    FXBase::Resource* m_shader = nullptr;
    Fwd::FieldPrimitiveCollisionAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
