#pragma once
// "Composite Sources": combines the chain's image with the images linked to
// its "Composite Source" input, by a tinted mix, one of thirteen blend modes
// or as the image's alpha. Declared by its catalogue row and rows
// (VideoTypeOf); the colours are its own code.

#include "fwd/video/VideoCompositeNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/video/FwdVideoFilterNode.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FXBase {
class UpdateContext;
}

namespace Tessarine::FwdFX {

struct VideoCompositeColours {
    float m_colour0[4] = {1, 1, 1, 1};
    float m_colour1[4] = {1, 1, 1, 1};
};

// A class: it keeps its colours, copies them on apply and updates every frame.
class FwdVideoCompositeNode
    : public VideoTypeOf<FwdVideoCompositeNode, Fwd::VideoCompositeNode, VideoCompositeColours> {
public:
    using N = Fwd::VideoCompositeNode;
    using Row = FXBase::PropertyRow<N, VideoCompositeColours>;
    using Request = FXBase::PropertyRequest;
    static constexpr const char* kClassId = "13901B25-597F-4ea1-9CB9-B98800B92D8E";
    static constexpr FXBase::PropertyChoice kModes[] = {
            {0, "Composite"},  {1, "Linear"}, {2, "Add"},    {3, "Subtract"}, {4, "Multiply"},
            {5, "Max"},        {6, "Min"},    {7, "Screen"}, {8, "Light"},    {9, "Difference"},
            {10, "Exclusion"}, {11, "Dodge"}, {12, "Burn"},  {13, "Negate"}};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kVideoCompositeNodeParameters, &N::m_blendAmount)
                    .Widget(Request::WIDGET_NUMBER),
            Row{"Attributes", "Use Alpha Channel", "1"}
                    .Copies(&N::m_useAlphaChannel)
                    .Widget(Request::WIDGET_CHECKBOX)
                    .NumberedChoices(kNoYesChoices),
            Row{"Attributes", "Copy To Alpha Channel", "0"}
                    .Copies(&N::m_copyToAlphaChannel)
                    .Widget(Request::WIDGET_CHECKBOX),
            Row{"Attributes", "Blend Mode", "0"}.Copies(&N::m_blendMode).NumberedChoices(kModes),
            // The colours are copied into the node every frame.
            Row{"Attributes", "Colour 0", "1,1,1,1"}
                    .Keeps(&VideoCompositeColours::m_colour0)
                    .Widget(Request::WIDGET_COLOUR),
            Row{"Attributes", "Colour 1", "1,1,1,1"}
                    .Keeps(&VideoCompositeColours::m_colour1)
                    .Widget(Request::WIDGET_COLOUR),
    };

    // The colours go straight to the run-time node every frame.
    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

} // namespace Tessarine::FwdFX
