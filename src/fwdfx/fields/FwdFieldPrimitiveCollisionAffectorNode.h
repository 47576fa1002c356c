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

    Fwd::FieldPrimitiveCollisionAffectorNode& GetAffector() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    Fwd::FieldPrimitiveCollisionAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
