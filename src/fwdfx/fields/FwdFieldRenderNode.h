#pragma once
// "Field Renderer": the node type that draws a field. It owns one
// Fwd::FieldRenderNode, binds its six envelopes and pushes the blend mode,
// the view switches, the slice count and the replacement effect.

#include "fwd/fields/FieldRenderNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdFieldRenderNode : public FwdBaseNode {
public:
    static const char* const kClassId;

    FwdFieldRenderNode();
    ~FwdFieldRenderNode() override;

    const char* GetTypeName() const override { return "Field Renderer"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::FieldRenderNode& GetRenderNode() { return m_node; }

private:
    Fwd::FieldRenderNode m_node;
    int32_t m_numSlices = 16;
    FXBase::Resource* m_shader = nullptr;
    // Applied to the field renderer found (the given node or the own one).
    FXBase::PropertyRowsOf<Fwd::FieldRenderNode, FwdFieldRenderNode>* m_rows = nullptr;
};

} // namespace Tessarine::FwdFX
