#pragma once
// "Colour Image Ramp": the node type of the run-time image ramp. Its
// "Colour Image" (an image resource) becomes the ramp's texture.

#include "fwd/shading/ColourTextureRampNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fxbase/application/Image.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct ColourTextureRampImage {
    FXBase::Resource* m_colourImage = nullptr;
};

// A document-side class for an update step of its own, values it keeps itself, an apply step of its own.
class FwdColourTextureRamp
    : public NodeTypeOf<FwdColourTextureRamp, FwdBaseModifier, Fwd::ColourTextureRampNode, ColourTextureRampImage> {
public:
    using N = Fwd::ColourTextureRampNode;
    using Row = FXBase::PropertyRow<N, ColourTextureRampImage>;
    static constexpr const char* kClassId = "91A02661-E1B9-4DBD-A4F7-E871C6A70BB4";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr uint32_t kApplyTypeId = N::kPrime;
    static inline const char* const kImageTypes[] = {FXBase::Image::kTypeId, nullptr};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Colour Image", "0"}.Keeps(&ColourTextureRampImage::m_colourImage).Accepts(kImageTypes),
            Row::Of("Attributes", Fwd::kColourTextureRampNodeParameters, &N::m_colourSelectionPosition),
    };

    FwdColourTextureRamp() { SetColour(0xE6DC8A); }

    // The rows, then the image's texture into the ramp the values go to.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // Takes the image's texture again every frame: one loaded later, or
    // replaced by a reload, reaches the ramp.
    void Update(FXBase::UpdateContext& context) override;

    Fwd::ColourTextureRampNode& GetRamp() { return m_node; }
};

} // namespace Tessarine::FwdFX
