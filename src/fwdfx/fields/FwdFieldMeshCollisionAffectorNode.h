#pragma once
// "3D Object Collision Affector" of fields: the collision velocity (an
// envelope), the invert switch and the "Shader" that replaces the
// affector's effect; the object comes through the run-time node's "Object"
// input.

#include "fwd/fields/FieldMeshCollisionAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdFieldMeshCollisionAffectorNode : public FwdBaseNode {
public:
    FwdFieldMeshCollisionAffectorNode();
    ~FwdFieldMeshCollisionAffectorNode() override;

    const char* GetTypeName() const override { return "Field 3D Object Collision Affector"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::FieldMeshCollisionAffectorNode& GetAffector() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    Fwd::FieldMeshCollisionAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
