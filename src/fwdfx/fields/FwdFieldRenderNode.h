#pragma once
// "Field Renderer": the node type that draws a field. It owns one
// Fwd::FieldRenderNode, binds its six envelopes and pushes the blend mode,
// the view switches, the slice count and the replacement effect.

#include "fwd/fields/FieldRenderNode.h"
#include "fwdfx/base/FwdBaseNode.h"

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
    float m_alpha = 1.0f;
    float m_brightness = 1.0f;
    float m_visible = 1.0f;
    float m_sortBias = 0.0f;
    float m_velocityAlphaScale = 1.0f;
    float m_alphaHeightScale = 1.0f;
    int32_t m_raymarch = 0;
    int32_t m_blendMode = 1;
    int32_t m_velocityToAlpha = 0;
    int32_t m_volumetric = 0;
    int32_t m_numSlices = 16;
    int32_t m_showVelocities = 0;
    FXBase::Resource* m_shader = nullptr;
};

} // namespace Tessarine::FwdFX
