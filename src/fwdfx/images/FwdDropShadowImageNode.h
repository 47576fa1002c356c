#pragma once
// "Drop Shadow Image": the node type of the run-time drop shadow image. It
// owns one Fwd::DropShadowImageNode, registers the picture, colour, UV,
// video-timing and texture-animation properties, binds the animatable
// ones to the run-time envelopes of the same names and copies the rest.
// The casting light is linked to the run-time "Light Node" input in the
// node graph; no property holds it.

#include "fwd/images/DropShadowImageNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdDropShadowImageNode : public FwdBaseNode {
public:
    FwdDropShadowImageNode();
    ~FwdDropShadowImageNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void Update(FXBase::UpdateContext& context) override;
    const char* GetTypeName() const override { return "Drop Shadow Image"; }

    Fwd::DropShadowImageNode& GetDropShadow() { return m_node; }

private:
    void ResolvePicture(Fwd::DropShadowImageNode& node) const;

    Fwd::DropShadowImageNode m_node;
    FXBase::Resource* m_image = nullptr;
    FXBase::Resource* m_shader = nullptr;
    float m_colour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

} // namespace Tessarine::FwdFX
