#pragma once
// "Deferred Decal" (group "Test"): the document side of the deferred decal.
// The transform properties are the base's; the decal image, the four
// envelopes, the image mapping, the apply mode and the shader go to the
// embedded run-time node.

#include "fwd/postfx/DeferredDecalNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"
#include "fwdfx/postfx/PostEffectImages.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// The shader and the decal image the type hands over.
struct DeferredDecalValues : PostFxShaderValue {
    FXBase::Resource* m_decalImage = nullptr;
};

// A document-side class for values it keeps itself.
class FwdDeferredDecalPostProcessNode
    : public ShadedTypeOf<FwdDeferredDecalPostProcessNode, FwdBaseNode, Fwd::DeferredDecalNode, DeferredDecalValues> {
public:
    using N = Fwd::DeferredDecalNode;
    using V = DeferredDecalValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "E96F183B-E157-4C8E-ABFC-695F1F9DD763";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr PropertyChoice kImageMappings[] = {{0, "Dual Parabaloid"}, {1, "Spherical"}};
    static constexpr PropertyChoice kApplyModes[] = {{0, "Reflection"}, {1, "Refraction"}, {2, "Direct Mapping"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Decal Image", "0"}.Keeps(&V::m_decalImage).Accepts(kPostEffectImageTypes),
            Row::Of("Attributes", Fwd::kDeferredDecalNodeParameters, &N::m_brightness),
            Row::Of("Attributes", Fwd::kDeferredDecalNodeParameters, &N::m_specularAmount),
            Row::Of("Attributes", Fwd::kDeferredDecalNodeParameters, &N::m_diffuseAmount).Default("0"),
            Row{"Attributes", "Image Source Mapping", "0"}.Copies(&N::m_imageMapping).NumberedChoices(kImageMappings),
            Row{"Attributes", "Apply Mode", "0"}.Copies(&N::m_applyMode).NumberedChoices(kApplyModes),
            Row::Of("Attributes", Fwd::kDeferredDecalNodeParameters, &N::m_sampleQuality),
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
    };

    // The decal image's texture.
    void ApplyOwn(Fwd::DeferredDecalNode& node) const;
    Fwd::DeferredDecalNode& GetDecalNode() { return m_node; }
    // A thumbnail is there while the run-time node is enabled.
    bool RequestThumbnail() const { return m_node.m_enabled != 0; }
    // Draws the decal image fitted into the rectangle (left, top, right,
    // bottom; pixels of the bound target) over a dark fill; false without
    // an image, a device or a draw context.
    bool DrawThumbnail(const int32_t rect[4]);
};

} // namespace Tessarine::FwdFX
