#pragma once
// "Image Affector" of fields: the image resource used when no linked node
// yields an image, the amount (an envelope), the blend mode, the bump-map
// switch and the "Shader" that replaces the affector's effect.

#include "fwd/fields/FieldImageAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/fields/FieldTypeOf.h"
#include "fwdfx/postfx/PostEffectImages.h"

namespace Tessarine::FwdFX {

struct FieldImageAffectorValues : FieldShaderOwner {
    FXBase::Resource* m_colourImage = nullptr;
};

// A class of its own: the image it keeps and hands over in its own apply step.
class FwdFieldImageAffectorNode : public FieldTypeOf<FwdFieldImageAffectorNode, FwdBaseNode,
                                                     Fwd::FieldImageAffectorNode, FieldImageAffectorValues> {
public:
    using N = Fwd::FieldImageAffectorNode;
    static constexpr const char* kClassId = "F4479BF0-7BEC-47DB-99A4-FD562EE0B2CB";
    static constexpr const char* kTypeName = "Field Image Affector";
    static constexpr const char* kImageTypes[] = {kPostEffectImageResourceType, nullptr};
    static constexpr FXBase::PropertyChoice kBlendModes[] = {
            {0, "Solid"}, {1, "Linear"}, {2, "Additive"}, {3, "Subtractive"}, {4, "Multiply"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Colour Image", "0"}.Keeps(&FieldImageAffectorValues::m_colourImage).Accepts(kImageTypes),
            Row::Of("Attributes", Fwd::kFieldImageAffectorParameters, &N::m_amount),
            Row{"Attributes", "Blend Mode", "2"}.Copies(&N::m_blendMode).NumberedChoices(kBlendModes),
            Row{"Attributes", "Use As Bump Map", "0"}
                    .Copies(&N::m_useAsBumpMap)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            ShaderRow("Attributes"),
    };

    void ApplyOwn(N& node) const { node.m_defaultTexture = PostEffectImageTexture(m_colourImage); }

    Fwd::FieldImageAffectorNode& GetAffector() { return m_node; }
};

} // namespace Tessarine::FwdFX
