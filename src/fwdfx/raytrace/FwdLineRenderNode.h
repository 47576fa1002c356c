#pragma once
// "Line Renderer": the document side of the line renderer. Its transform
// properties are the base's; colour, blend mode, thickness, falloff, smoke
// and reflection settings drive the embedded run-time node.

#include "fwd/raytrace/LineRenderNode.h"
#include "fwdfx/base/FwdBaseNode.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdLineRenderNode : public FwdBaseNode {
public:
    FwdLineRenderNode();
    ~FwdLineRenderNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Line Renderer"; }

    Fwd::LineRenderNode& GetLineNode() { return m_node; }

private:
    FXBase::Resource* m_shaderResource = nullptr;
    float m_colour[4] = {1, 1, 1, 1};
    float m_alpha = 1.0f;
    float m_brightness = 1.0f;
    float m_visible = 1.0f;
    float m_sortBias = 1.0f;
    float m_depthBias = 0.0f;
    float m_thickness = 1.0f;
    float m_falloffPower = 1.0f;
    int32_t m_blendMode = 1;
    int32_t m_thickLines = 1;
    int32_t m_reflections = 0;
    float m_reflectionBrightness = 0.4f;
    int32_t m_smokeEnabled = 0;
    float m_smokeAlpha = 1.0f;
    float m_smokeScale = 1.0f;
    Fwd::LineRenderNode m_node;
};

} // namespace Tessarine::FwdFX
