#pragma once
// "Render To Texture": the node's children render, through a camera among
// them, into a texture of the chosen size instead of into the frame; image
// inputs of other nodes (an image plane's "Video Node", a material's
// texture) read that texture.

#include "fwd/layers/RenderToTextureNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

namespace Tessarine::FwdFX {

class FwdRenderToTextureNode : public FwdBaseModifier {
public:
    FwdRenderToTextureNode();
    ~FwdRenderToTextureNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Render To Texture"; }

    Fwd::RenderToTextureNode& GetTextureNode() { return m_node; }

private:
    Fwd::RenderToTextureNode m_node;
    int32_t m_width = 1024;
    int32_t m_height = 1024;
    float m_backgroundColour[4] = {0, 0, 0, 0};
};

} // namespace Tessarine::FwdFX
