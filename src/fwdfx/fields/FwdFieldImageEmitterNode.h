#pragma once
// "Image Emitter": the node type of the field image emitter. It owns one
// Fwd::FieldImageEmitterNode and pushes the "Colour Image" (the fallback
// when no image node is linked), amount, blend mode, emit once and the
// "Shader" into it.

#include "fwd/fields/FieldImageEmitterNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdFieldImageEmitterNode : public FwdBaseNode {
public:
    static const char* const kClassId;

    FwdFieldImageEmitterNode();
    ~FwdFieldImageEmitterNode() override;

    const char* GetTypeName() const override { return "Field Image Emitter"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::FieldImageEmitterNode& GetEmitterNode() { return m_node; }

private:
    Fwd::FieldImageEmitterNode m_node;
    FXBase::Resource* m_colourImage = nullptr;
    FXBase::Resource* m_shader = nullptr;
};

} // namespace Tessarine::FwdFX
