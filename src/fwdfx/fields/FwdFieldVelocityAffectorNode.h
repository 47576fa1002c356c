#pragma once
// "Velocity Affector" of fields: amount, spread, radii and randomness
// through envelopes, "Mode" (directional, repel, attract) and "Falloff
// Shape" (point, line, plane) as values, and the "Shader" that replaces the
// affector's effect. Older documents name "Velocity Amount" "Velocity Scale".

#include "fwd/fields/FieldVelocityAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdFieldVelocityAffectorNode : public FwdBaseNode {
public:
    FwdFieldVelocityAffectorNode();
    ~FwdFieldVelocityAffectorNode() override;

    const char* GetTypeName() const override { return "Velocity Affector"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::FieldVelocityAffectorNode& GetAffector() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    Fwd::FieldVelocityAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
