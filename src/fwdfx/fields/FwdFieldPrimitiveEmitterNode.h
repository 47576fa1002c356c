#pragma once
// "Primitive Emitter": the node type of the field primitive emitter. It owns
// one Fwd::FieldPrimitiveEmitterNode and pushes the shape, colour, blend
// mode, emit-once switch and replacement effect into it, with the seven
// shape envelopes bound to their properties.

#include "fwd/fields/FieldPrimitiveEmitterNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdFieldPrimitiveEmitterNode : public FwdBaseNode {
public:
    static const char* const kClassId;

    FwdFieldPrimitiveEmitterNode();
    ~FwdFieldPrimitiveEmitterNode() override;

    const char* GetTypeName() const override { return "Field Primitive Emitter"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::FieldPrimitiveEmitterNode& GetEmitterNode() { return m_node; }

private:
    Fwd::FieldPrimitiveEmitterNode m_node;
    float m_colour[4] = {1, 1, 1, 1};
    FXBase::Resource* m_shader = nullptr;
    // Applied to the primitive emitter found (the given node or the own one).
    FXBase::PropertyRowsOf<Fwd::FieldPrimitiveEmitterNode, FwdFieldPrimitiveEmitterNode>* m_rows = nullptr;
};

} // namespace Tessarine::FwdFX
