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
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::FieldRenderAsShadingNode& GetShadingNode() { return m_node; }

private:
    float m_blendAmount = 1.0f;
    float m_brightness = 1.0f;
    float m_visible = 1.0f;
    float m_sortBias = 1.0f;
    float m_velocityAlphaScale = 1.0f;
    int32_t m_blendMode = 1;
    int32_t m_useFieldAlphas = 0;
    int32_t m_velocityToAlpha = 0;
    FXBase::Resource* m_shader = nullptr;
    Fwd::FieldRenderAsShadingNode m_node;
};

} // namespace Tessarine::FwdFX
