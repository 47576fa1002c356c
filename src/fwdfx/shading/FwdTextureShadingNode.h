#pragma once
// "Texture Shading Node": the shading node that samples a texture, from a
// linked image node or else from the image resource chosen here
// ("Texture Attributes": the resource, the channel taken, intensity, UV
// scale and offset).

#include "fwd/shading/TextureShadingNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/shading/FwdShadingBaseNode.h"
#include "fxbase/application/Image.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct TextureShadingImage {
    FXBase::Resource* m_image = nullptr;
};

// A document-side class for an update step of its own, values it keeps itself.
class FwdTextureShadingNode
    : public ShadingTypeOf<FwdTextureShadingNode, Fwd::TextureShadingNode, TextureShadingImage> {
public:
    using N = Fwd::TextureShadingNode;
    using Row = FXBase::PropertyRow<N, TextureShadingImage>;
    static constexpr const char* kClassId = "17ECC23A-930C-4FE1-990E-C7CA45A97EFD";
    static constexpr const char* kTypeName = "Texture";
    static constexpr const char* kAttributes = "Texture Attributes";
    static inline const char* const kImageTypes[] = {FXBase::Image::kTypeId, nullptr};
    static constexpr PropertyChoice kChannels[] = {
            {0, "RGBA"}, {1, "Red"}, {2, "Green"}, {3, "Blue"}, {4, "Alpha"}, {5, "RGB"}, {6, "Luminance"},
    };
    static constexpr Row kRows[] = {
            Row{kAttributes, "Texture", "0"}.Keeps(&TextureShadingImage::m_image).Accepts(kImageTypes),
            Row{kAttributes, "Texture Channel", "0"}.Copies(&N::m_textureChannel).NumberedChoices(kChannels),
            Row::Of(kAttributes, Fwd::kTextureShadingNodeParameters, &N::m_intensity),
            Row::Of(kAttributes, Fwd::kTextureShadingNodeParameters, &N::m_uvScaleX),
            Row::Of(kAttributes, Fwd::kTextureShadingNodeParameters, &N::m_uvScaleY),
            Row::Of(kAttributes, Fwd::kTextureShadingNodeParameters, &N::m_uvOffsetX),
            Row::Of(kAttributes, Fwd::kTextureShadingNodeParameters, &N::m_uvOffsetY),
    };

    // Takes the image's texture again every frame: one loaded later, or
    // replaced by a reload, reaches the node.
    void Update(FXBase::UpdateContext& context) override;

protected:
    void ApplyShadingProperties(Fwd::ShadingBaseNode& target) override;
};

} // namespace Tessarine::FwdFX
