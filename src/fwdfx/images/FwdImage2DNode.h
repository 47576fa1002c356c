#pragma once
// "Image 2D": the node type of the run-time 2D image. It registers its own
// transform subset (position, bank, scale X and Y: the image lies in the
// view's plane), the picture, alpha, remap and shader resources, colour,
// blend and crop properties, binds the animatable ones to the run-time
// envelopes of the same names and copies the switches into it. Its "Image"
// resolves as the image plane's does.

#include "fwd/images/Image2DNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdImage2DNode : public FwdBaseModifier {
public:
    FwdImage2DNode();
    ~FwdImage2DNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // Pictures that were not loaded yet when the properties were applied
    // are taken as soon as their resources have them.
    void Update(FXBase::UpdateContext& context) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    bool CanConnectFrom(FXBase::Node* other) override;
    const char* GetTypeName() const override { return "Image 2D"; }

    Fwd::Image2DNode& GetImage2D() { return m_node; }

private:
    void ResolvePictures(Fwd::Image2DNode& node);

    Fwd::Image2DNode m_node;
    FXBase::Resource* m_image = nullptr;
    FXBase::Resource* m_alphaImage = nullptr;
    FXBase::Resource* m_uvRemapImage = nullptr;
    FXBase::Resource* m_shader = nullptr;
    // The rows, whose first ones name the transform channels bound.
    FXBase::PropertyRowsOf<Fwd::Image2DNode, FwdImage2DNode>* m_rows = nullptr;
};

} // namespace Tessarine::FwdFX
