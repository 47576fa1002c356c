#pragma once
// "Depth of Field": the document side of the depth blur. "Blend Amount",
// the blur size, quality and the aperture's shape (circle, hexagon or an
// image, rotated) drive the embedded run-time node; "Apply To Opaque
// Objects Only" runs it with the solid geometry of deferred frames.

#include "fwd/postfx/DepthOfField.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

// The shader and the aperture image the type hands over.
struct DepthOfFieldValues : PostFxShaderValue {
    FXBase::Resource* m_sampleShapeImage = nullptr;
};

// A document-side class for values it keeps itself.
class FwdDepthOfField : public ShadedTypeOf<FwdDepthOfField, FwdBaseModifier, Fwd::DepthOfField, DepthOfFieldValues> {
public:
    using N = Fwd::DepthOfField;
    using Row = FXBase::PropertyRow<N, DepthOfFieldValues>;
    static constexpr const char* kClassId = "E67C0421-2383-4DE1-A88D-61C3DB81FABB";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr PropertyChoice kSampleShapes[] = {{0, "Circle"}, {1, "Hexagon"}, {2, "Image"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Blend Amount", "1"}.Drives(&N::m_blendAmount),
            Row::Of("Attributes", Fwd::kDepthOfFieldParameters, &N::m_maxBlurSize),
            Row::Of("Attributes", Fwd::kDepthOfFieldParameters, &N::m_samplingQuality),
            Row{"Attributes", "Sample Shape", "0"}.Copies(&N::m_sampleShape).NumberedChoices(kSampleShapes),
            Row::Of("Attributes", Fwd::kDepthOfFieldParameters, &N::m_sampleShapeRotation),
            Row{"Attributes", "Sample Shape Image", "0"}
                    .Keeps(&DepthOfFieldValues::m_sampleShapeImage)
                    .Accepts(kPostEffectImageTypes),
            Row{"Attributes", "Apply To Opaque Objects Only", "1"}
                    .Copies(&N::m_solidGeometryOnly)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row{"Attributes", "Shader", "0"}.Keeps(&PostFxShaderValue::m_shader).Accepts(kShaderResourceTypes),
    };

    void ApplyOwn(Fwd::DepthOfField& node) const
    {
        node.m_sampleShapeTexture = PostEffectImageTexture(m_sampleShapeImage);
    }
    Fwd::DepthOfField& GetPostProcess() { return m_node; }
};

} // namespace Tessarine::FwdFX
