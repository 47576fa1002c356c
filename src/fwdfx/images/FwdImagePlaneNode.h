#pragma once
// "Image Plane": the node type of the run-time image plane. It owns one
// Fwd::ImagePlaneNode, registers the picture, material, video-timing,
// texture-animation and crop properties, binds the animatable ones to the
// run-time envelopes of the same names and copies the switches into it.
// The "Image" resource becomes the plane's own texture (an image or a
// screen) or its movie (a video resource). Declared by its catalogue row
// and rows (NodeTypeOf); its own steps are the colour channels the
// run-time node keeps apart and the pictures it is handed.

#include "fwd/images/ImagePlaneNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/images/PictureRows.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct ImagePlaneValues {
    FXBase::Resource* m_image = nullptr;
    FXBase::Resource* m_normalMap = nullptr;
};

// A document-side class for values it keeps itself, an update step of its own,
// an apply step of its own, hooks of its own.
class FwdImagePlaneNode : public NodeTypeOf<FwdImagePlaneNode, FwdBaseNode, Fwd::ImagePlaneNode, ImagePlaneValues> {
public:
    using Row = FXBase::PropertyRow<Fwd::ImagePlaneNode, ImagePlaneValues>;
    static constexpr const char* kClassId = "240B6939-D204-40EF-83EF-DAC9AAFE79C5";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kBoth;
    static const Row kRows[];
    static constexpr const auto& kMoreRows = kPictureTimingRows<Fwd::ImagePlaneNode, ImagePlaneValues>;

    // The rows, then the crop switch and the crop.
    FwdImagePlaneNode();

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // A picture that was not loaded yet when the properties were applied
    // is taken as soon as its resource has it.
    void Update(FXBase::UpdateContext& context) override;
    bool CanConnectFrom(FXBase::Node* other) override;

    Fwd::ImagePlaneNode& GetImagePlane() { return m_node; }

    // Puts the picture of an "Image" resource into the plane: an image's 2D
    // texture or a screen's target as its own texture, a video as its
    // movie; any other kind (or none) leaves the plane without one.
    static void ResolveImageResource(FXBase::Resource* resource, Fwd::ImagePlaneNode& plane);
    // The resource kinds an "Image" property takes: image, the movie kinds,
    // video and screen (null-terminated).
    static const char* const* PictureResourceTypes();
    // False for the nodes whose images a picture input does not take:
    // post-processes and video processing.
    static bool AcceptsPictureFrom(FXBase::Node* other);
};

} // namespace Tessarine::FwdFX
