#pragma once
// "Deferred Decal" (group "Test"): the document side of the deferred decal.
// The transform properties are the base's; the decal image, the four
// envelopes, the image mapping, the apply mode and the shader go to the
// embedded run-time node.

#include "fwd/postfx/DeferredDecalNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdDeferredDecalPostProcessNode : public FwdBaseNode {
public:
    FwdDeferredDecalPostProcessNode();
    ~FwdDeferredDecalPostProcessNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Deferred Decal"; }

    Fwd::DeferredDecalNode& GetDecalNode() { return m_node; }
    // A thumbnail is there while the run-time node is enabled.
    bool RequestThumbnail() const { return m_node.m_enabled != 0; }
    // Draws the decal image fitted into the rectangle (left, top, right,
    // bottom; pixels of the bound target) over a dark fill; false without
    // an image, a device or a draw context.
    bool DrawThumbnail(const int32_t rect[4]);

private:
    FXBase::Resource* m_decalImage = nullptr;
    FXBase::Resource* m_shaderResource = nullptr;
    Fwd::DeferredDecalNode m_node;
};

} // namespace Tessarine::FwdFX
