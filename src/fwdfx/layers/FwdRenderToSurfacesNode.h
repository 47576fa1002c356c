#pragma once
// "Render To Surfaces": the node's children are rendered at the given size
// for use on the surfaces of the scene, against the background colour and
// optionally through a shader of the project or a 360-degree camera; or,
// with "Disable Render To Texture (Pass Through)", they are drawn into the
// scene as they are.

#include "fwd/layers/RenderToSurfacesNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdRenderToSurfacesNode : public FwdBaseModifier {
public:
    FwdRenderToSurfacesNode();
    ~FwdRenderToSurfacesNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Render To Surfaces"; }

    Fwd::RenderToSurfacesNode& GetSurfacesNode() { return m_node; }

private:
    Fwd::RenderToSurfacesNode m_node;
    int32_t m_width = 1024;
    int32_t m_height = 1024;
    int32_t m_gBufferMode = 0; // not a property: always 0
    float m_backgroundColour[4] = {0, 0, 0, 0};
    FXBase::Resource* m_shader = nullptr;
};

} // namespace Tessarine::FwdFX
