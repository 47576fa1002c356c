#pragma once
// "Primitive Emitter": the node type of the field primitive emitter. It owns
// one Fwd::FieldPrimitiveEmitterNode and pushes the shape, colour, blend
// mode, emit-once switch and replacement effect into it, with the seven
// shape envelopes bound to their properties.

#include "fwd/fields/FieldPrimitiveEmitterNode.h"
#include "fwdfx/base/FwdBaseNode.h"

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
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::FieldPrimitiveEmitterNode& GetEmitterNode() { return m_node; }

private:
    Fwd::FieldPrimitiveEmitterNode m_node;
    int32_t m_shapeType = 0;
    float m_colour[4] = {1, 1, 1, 1};
    float m_amount = 1.0f;
    float m_hardness = 1.0f;
    float m_radiusOuter = 0.5f;
    float m_radiusInner = 0.2f;
    float m_angle = 5.0f;
    float m_fanBladeWidth = 0.5f;
    float m_colourRampAngleScale = 1.0f;
    int32_t m_emitOnce = 0;
    int32_t m_blendMode = 1;
    FXBase::Resource* m_shader = nullptr;
};

} // namespace Tessarine::FwdFX
