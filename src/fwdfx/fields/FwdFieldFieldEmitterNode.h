#pragma once
// "Field Emitter": the node type of the field-to-field emitter. It owns one
// Fwd::FieldFieldEmitterNode and pushes the output switches, colour, blend
// amount, velocity scale, blend mode, emit once and the "Shader" into it.

#include "fwd/fields/FieldFieldEmitterNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdFieldFieldEmitterNode : public FwdBaseNode {
public:
    static const char* const kClassId;

    FwdFieldFieldEmitterNode();
    ~FwdFieldFieldEmitterNode() override;

    const char* GetTypeName() const override { return "Field Emitter"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::FieldFieldEmitterNode& GetEmitterNode() { return m_node; }

private:
    Fwd::FieldFieldEmitterNode m_node;
    float m_colour[4] = {1, 1, 1, 1};
    FXBase::Resource* m_shader = nullptr;
};

} // namespace Tessarine::FwdFX
