#pragma once
// "Field Render As Shading" ("Render To Object Surface"): the node type
// that paints a field onto the surfaces of scene objects.

#include "fwd/fields/FieldRenderAsShadingNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdFieldRenderAsShadingNode : public FwdBaseNode {
public:
    FwdFieldRenderAsShadingNode();
    ~FwdFieldRenderAsShadingNode() override;

    const char* GetTypeName() const override { return "Field Render As Shading"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::FieldRenderAsShadingNode& GetShadingNode() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    Fwd::FieldRenderAsShadingNode m_node;
};

} // namespace Tessarine::FwdFX
