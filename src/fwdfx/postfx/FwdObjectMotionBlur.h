#pragma once
// "Motion Blur" (type name "Object Motion Blur"): the document side of the
// object motion blur: "Blend Amount", "Active" and the four animatable
// values bound to run-time envelopes, the switches and modes copied, and
// "Shader". "Apply To Opaque Objects Only" is kept in the document only.

#include "fwd/postfx/ObjectMotionBlur.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"
#include "fxbase/application/PropertyRequest.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// The frame-rate lock the type hands over as 0 or 1.
struct ObjectMotionBlurValues {
    int32_t m_lockFrameRate = 0;
};

// A document-side class for answers of its own (DescribeProperty), values it keeps itself, an apply step of its own.
class FwdObjectMotionBlur : public PostFxTypeOf<FwdObjectMotionBlur, Fwd::ObjectMotionBlur, ObjectMotionBlurValues> {
public:
    using N = Fwd::ObjectMotionBlur;
    using Row = FXBase::PropertyRow<N, ObjectMotionBlurValues>;
    static constexpr const char* kClassId = "3C1C6EDD-8C42-4e75-87BB-0B1FEB6FF5E8";
    static constexpr const char* kTypeName = "Object Motion Blur";
    static constexpr const char* kNodeName = "Motion Blur";
    static constexpr PostFxShape kShape{.m_blend = false, .m_channels = false};
    static constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static constexpr PropertyChoice kDirectionModes[] = {{0, "Backwards"}, {1, "Forwards and Backwards"}};
    static constexpr PropertyChoice kLineTraceModes[] = {{0, "Line (Accurate)"}, {1, "Stepped Samples (Faster)"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Blend Amount", "1"}.Drives(&N::m_blendAmount),
            Row{"Attributes", "Active", "1"}.Drives(&N::m_active),
            Row::Of("Attributes", Fwd::kObjectMotionBlurParameters, &N::m_blurScale),
            Row{"Attributes", "Direction Mode", "0"}.Copies(&N::m_directionMode).NumberedChoices(kDirectionModes),
            Row{"Attributes", "Depth Test Enabled", "1"}.Copies(&N::m_depthTest).Widget(kCheckBox),
            Row{"Attributes", "Lock Frame Rate", "0"}.Keeps(&ObjectMotionBlurValues::m_lockFrameRate).Widget(kCheckBox),
            Row::Of("Attributes", Fwd::kObjectMotionBlurParameters, &N::m_lockedFrameRate),
            Row{"Attributes", "Limit Blur Length", "0"}.Copies(&N::m_limitBlurLength).Widget(kCheckBox),
            Row::Of("Attributes", Fwd::kObjectMotionBlurParameters, &N::m_maxBlurLength).Default("0.5"),
            Row{"Attributes", "Line Trace Mode", "0"}.Copies(&N::m_lineTraceMode).NumberedChoices(kLineTraceModes),
            Row::Of("Attributes", Fwd::kObjectMotionBlurParameters, &N::m_lineStepSize).Default("4"),
            Row{"Attributes", "Apply To Opaque Objects Only", "0"}.Kind(FXBase::kRowInt).Widget(kCheckBox),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        PostFxTypeOf::ApplyProperties(target);
        OwnTarget(target, m_node).m_lockFrameRate = m_lockFrameRate != 0 ? 1 : 0;
    }
    // "Locked Frame Rate", "Max Blur Length" and "Line Step Size" are
    // enabled only while their switch is on.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

} // namespace Tessarine::FwdFX
