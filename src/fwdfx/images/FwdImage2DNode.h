#pragma once
// "Image 2D": the node type of the run-time 2D image. It registers its own
// transform subset (position, bank, scale X and Y: the image lies in the
// view's plane), the picture, alpha, remap and shader resources, colour,
// blend and crop properties, binds the animatable ones to the run-time
// envelopes of the same names and copies the switches into it. Its "Image"
// resolves as the image plane's does. Declared by its catalogue row and
// rows (NodeTypeOf); its own steps are the transform channels and colour
// the run-time node keeps apart, and the pictures and shader it is handed.

#include "fwd/images/Image2DNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/images/PictureRows.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct Image2DValues {
    FXBase::Resource* m_image = nullptr;
    FXBase::Resource* m_alphaImage = nullptr;
    FXBase::Resource* m_uvRemapImage = nullptr;
    FXBase::Resource* m_shader = nullptr;
};

// A document-side class for answers of its own, values it keeps itself, an
// update step of its own, an apply step of its own, hooks of its own.
class FwdImage2DNode : public NodeTypeOf<FwdImage2DNode, FwdBaseModifier, Fwd::Image2DNode, Image2DValues> {
public:
    using Row = FXBase::PropertyRow<Fwd::Image2DNode, Image2DValues>;
    static constexpr const char* kClassId = "2D3D527B-39BB-4C93-83B6-6CBAE649FD8C";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kBoth;
    // The first rows name the transform channels bound.
    static const Row kRows[];
    static constexpr const auto& kMoreRows = kPictureTimingRows<Fwd::Image2DNode, Image2DValues>;

    // The rows, then the crop.
    FwdImage2DNode();

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // Pictures that were not loaded yet when the properties were applied
    // are taken as soon as their resources have them.
    void Update(FXBase::UpdateContext& context) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    bool CanConnectFrom(FXBase::Node* other) override;

    Fwd::Image2DNode& GetImage2D() { return m_node; }

private:
    void ResolvePictures(Fwd::Image2DNode& node);
};

} // namespace Tessarine::FwdFX
