#pragma once
// "Clone To Image": the node type of the image cloner. Its "Image"
// resource is the cloner's fallback image (an "Image Node" link wins), and
// its grid, scale, threshold, offset and UV-delta values are pushed into the
// embedded run-time node.

#include "fwd/cloners/CloneToImageNode.h"
#include "fwdfx/cloners/FwdClonerBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdCloneToImage : public FwdClonerBaseNode {
public:
    FwdCloneToImage();
    ~FwdCloneToImage() override;

    const char* GetTypeName() const override { return "Clone To Image"; }
    // The base's, then the switches (the three "Affects" flags packed into
    // the axis mask) and the bound envelopes into the given run-time image
    // cloner, else into this type's own.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // The fallback texture follows the image resource (which may finish
    // loading after the properties were applied).
    void Update(FXBase::UpdateContext& context) override;

    Fwd::CloneToImageNode& GetClonerNode() { return m_node; }

private:
    Fwd::CloneToImageNode m_node;
    FXBase::Resource* m_image = nullptr;
    // Which axes "Clone Scale By Brightness" scales.
    int32_t m_affectsX = 1;
    int32_t m_affectsY = 1;
    int32_t m_affectsZ = 1;
};

} // namespace Tessarine::FwdFX
