#pragma once
// "Clone To Image": the node type of the image cloner. Its "Image"
// resource is the cloner's fallback image (an "Image Node" link wins), and
// its grid, scale, threshold, offset and UV-delta values are pushed into the
// embedded run-time node. Declared by its catalogue row and rows
// (ClonerTypeOf); its own steps are the image's texture, the axis mask of
// three switches and the UV deltas the run-time node keeps in one array.

#include "fwd/cloners/CloneToImageNode.h"
#include "fwdfx/cloners/FwdClonerBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct ImageClonerValues {
    FXBase::Resource* m_image = nullptr;
    // Which axes "Clone Scale By Brightness" scales.
    int32_t m_affectsX = 1;
    int32_t m_affectsY = 1;
    int32_t m_affectsZ = 1;
};

// A document-side class for an update step of its own, values it keeps itself, an apply step of its own.
class FwdCloneToImage : public ClonerTypeOf<FwdCloneToImage, Fwd::CloneToImageNode, ImageClonerValues> {
public:
    using Row = FXBase::PropertyRow<Fwd::CloneToImageNode, ImageClonerValues>;
    static constexpr const char* kClassId = "D4A1505C-BF21-4D14-AA00-67CF02185895";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kBoth;
    // Values go to any run-time node of the class.
    static constexpr uint32_t kApplyTypeId = Scenegraph::Node::kTypeId;
    static const Row kRows[];

    // Where the rows are defined (the declaration reads their count).
    FwdCloneToImage();
    // The base's, then the switches (the three "Affects" flags packed into
    // the axis mask) and the bound envelopes into the given run-time image
    // cloner, else into this type's own.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // The fallback texture follows the image resource (which may finish
    // loading after the properties were applied).
    void Update(FXBase::UpdateContext& context) override;
};

} // namespace Tessarine::FwdFX
