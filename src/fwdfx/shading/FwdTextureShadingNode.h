#pragma once
// "Texture Shading Node": the shading node that samples a texture, from a
// linked image node or else from the image resource chosen here
// ("Texture Attributes": the resource, the channel taken, intensity, UV
// scale and offset).

#include "fwd/shading/TextureShadingNode.h"
#include "fwdfx/shading/FwdShadingBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdTextureShadingNode : public FwdShadingBaseNode {
public:
    static constexpr const char* kAttributes = "Texture Attributes";

    FwdTextureShadingNode();
    ~FwdTextureShadingNode() override;

    // Takes the image's texture again every frame: one loaded later, or
    // replaced by a reload, reaches the node.
    void Update(FXBase::UpdateContext& context) override;
    const char* GetTypeName() const override { return "Texture"; }

    Fwd::TextureShadingNode& GetShadingNode() { return m_node; }

protected:
    void ApplyShadingProperties(Fwd::ShadingBaseNode& target) override;

private:
    Fwd::TextureShadingNode m_node;
    FXBase::Resource* m_image = nullptr;
};

} // namespace Tessarine::FwdFX
