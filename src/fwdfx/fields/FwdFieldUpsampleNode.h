#pragma once
// "Field Upsample": the document side of the post affector that doubles a
// field's output. "Turbulence Amount" drives the detail envelope and
// "Shader" replaces the affector's own effect.

#include "fwd/fields/FieldUpsampleNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdFieldUpsampleNode : public FwdBaseModifier {
public:
    FwdFieldUpsampleNode();
    ~FwdFieldUpsampleNode() override;

    const char* GetTypeName() const override { return "Field Upsample"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::FieldUpsampleNode& GetUpsample() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    Fwd::FieldUpsampleNode m_node;
};

} // namespace Tessarine::FwdFX
