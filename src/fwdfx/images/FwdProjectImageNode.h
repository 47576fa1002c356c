#pragma once
// "Project Image": the node type of the run-time projected image. It owns
// one Fwd::ProjectImageNode, registers the picture, tint, blend, flip, UV
// and wrap properties, binds the animatable ones to the run-time envelopes
// of the same names, copies the switches, and copies the tint every frame.
// The "Image" resource gives an image's 2D texture or a screen's capture.

#include "fwd/images/ProjectImageNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdProjectImageNode : public FwdBaseNode {
public:
    FwdProjectImageNode();
    ~FwdProjectImageNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void Update(FXBase::UpdateContext& context) override;
    const char* GetTypeName() const override { return "Project Image"; }

    Fwd::ProjectImageNode& GetProjector() { return m_node; }

private:
    void ResolvePicture(Fwd::ProjectImageNode& node) const;

    Fwd::ProjectImageNode m_node;
    FXBase::Resource* m_image = nullptr;
    FXBase::Resource* m_shader = nullptr;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

} // namespace Tessarine::FwdFX
