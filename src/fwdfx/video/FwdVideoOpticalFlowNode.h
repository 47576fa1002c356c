#pragma once
// "Optical Flow": the per-pixel motion between consecutive frames of the
// chain, by one of three estimators, blended over time and shown as the
// velocity, its magnitude or its angle and magnitude. Declared by its
// catalogue row and rows (VideoTypeOf); its own step copies the values the
// node keeps in other forms and hands over the shader.

#include "fwd/video/VideoOpticalFlowNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/video/FwdVideoFilterNode.h"
#include "fxbase/application/PropertyRequest.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// The level count is clamped and the output switches are unsigned in the
// node: the apply step copies them.
struct VideoOpticalFlowValues {
    int32_t m_levels = 3;
    int32_t m_outputMagnitudes = 0;
    int32_t m_outputAngleMagnitude = 0;
    FXBase::Resource* m_shader = nullptr;
};

// A class: it keeps a resource and values of its own and has an apply step of its own.
class FwdVideoOpticalFlowNode
    : public VideoTypeOf<FwdVideoOpticalFlowNode, Fwd::VideoOpticalFlowNode, VideoOpticalFlowValues> {
public:
    using N = Fwd::VideoOpticalFlowNode;
    using V = VideoOpticalFlowValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "B3503387-EF5C-463d-8946-446EC9E36FF4";
    static constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static constexpr FXBase::PropertyChoice kModes[] = {
            {0, "High Quality"}, {2, "Motion Vector Estimate"}, {1, "High Speed"}};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kVideoOpticalFlowNodeParameters, &N::m_previousFrameBlend).Default("0"),
            Row::Of("Attributes", Fwd::kVideoOpticalFlowNodeParameters, &N::m_directionalDependence).Default("1"),
            Row{"Attributes", "Num Levels", "3"}.Keeps(&V::m_levels),
            Row{"Attributes", "Optical Flow Mode", "0"}.Copies(&N::m_mode).NumberedChoices(kModes),
            Row{"Attributes", "Output Velocity Magnitudes", "0"}.Keeps(&V::m_outputMagnitudes).Widget(kCheckBox),
            Row{"Attributes", "Output Velocity Angle And Magnitude", "0"}
                    .Keeps(&V::m_outputAngleMagnitude)
                    .Widget(kCheckBox),
            Row::Of("Attributes", Fwd::kVideoOpticalFlowNodeParameters, &N::m_flowScale),
            Row{"Attributes", "Num Dilate Passes", "8"}.Copies(&N::m_dilatePasses),
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::VideoOpticalFlowNode& GetFlow() { return m_node; }
};

} // namespace Tessarine::FwdFX
