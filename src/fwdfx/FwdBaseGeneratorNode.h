#pragma once
// The base of the node types that generate images procedurally: a
// transform (from FwdBaseNode) plus the output size, the colour and blend
// the image is rendered with, a switch that renders it only once, and the
// viewport previews. Documents that kept the "Rendering" properties under
// "Attributes" still load them.

#include "fwdfx/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdBaseGeneratorNode : public FwdBaseNode {
public:
    explicit FwdBaseGeneratorNode(const char* displayName);
    ~FwdBaseGeneratorNode() override;

    bool DescribeProperty(FXBase::PropertyRequest& request) override;

protected:
    int32_t m_preview = 0;
    int32_t m_previewAlpha = 0;
    int32_t m_width = 256;
    int32_t m_height = 256;
    float m_active = 1.0f;
    int32_t m_updateTimeMode = 0;
    int32_t m_staticImage = 0;
    float m_colour[4] = {1, 1, 1, 1};
    float m_blendAmount = 1.0f;
    int32_t m_blendMode = 1;
    FXBase::Resource* m_shader = nullptr;
};

} // namespace Tessarine::FwdFX
