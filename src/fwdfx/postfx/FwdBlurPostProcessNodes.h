#pragma once
// The blur post-effect types (group "Post-FX::Blur") whose run-time nodes
// are "Glow", "Directional Blur", "Blur" and "Edge-Aware Blur", and the
// feedback types that keep images from frame to frame; and "Temporal
// Antialiasing" (group "Post-FX::Antialiasing"), of the modifier shape.
// Each is declared by its catalogue row and rows (PostFxTypeOf,
// ShadedTypeOf).

#include "fwd/postfx/DirectionalBlurNode.h"
#include "fwd/postfx/FeedbackBlurPostProcess.h"
#include "fwd/postfx/FrameFeedbackPostProcess.h"
#include "fwd/postfx/GlowPostProcess.h"
#include "fwd/postfx/RadialBlurPostProcess.h"
#include "fwd/postfx/TemporalAntialiasPostProcess.h"
#include "fwd/postfx/VHSBlurPostProcess.h"
#include "fwd/postfx/VisionFilterPostProcessNodes.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"
#include "fxbase/application/PropertyRequest.h"

#include <cstdint>

namespace Tessarine::FwdFX {

using FwdGlowPostProcess = DeclaredNodeType<Fwd::GlowPostProcessType, PostFxTypeOf>;

using FwdDirectionalBlurPostProcess = DeclaredNodeType<Fwd::DirectionalBlurNodeType, PostFxTypeOf>;

// "Iterations (Effect Size)": the whole part is the number of passes.
class FwdBlurPostProcessNode : public PostFxTypeOf<FwdBlurPostProcessNode, Fwd::BlurPostProcessNode> {
public:
    using N = Fwd::BlurPostProcessNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "32ECC0C0-D2CD-4412-B796-74DC44463DFC";
    static constexpr PostFxShape kShape{.m_channels = false, .m_shader = false};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kBlurPostProcessNodeParameters, &N::m_iterations),
    };

    // The passes are worked out again.
    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        PostFxTypeOf::ApplyProperties(target);
        OwnTarget(target, m_node).m_changed = true;
    }
};

// Named "Edge-Aware Blur"; its type name is "Smooth With Colour
// Segmentation".
class FwdSegmentedSmoothPostProcessingNode
    : public PostFxTypeOf<FwdSegmentedSmoothPostProcessingNode, Fwd::SegmentedSmoothPostProcessingNode> {
public:
    using N = Fwd::SegmentedSmoothPostProcessingNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "203C4881-71F5-4939-B58C-528D4E382821";
    static constexpr const char* kTypeName = "Smooth With Colour Segmentation";
    static constexpr const char* kNodeName = "Edge-Aware Blur";
    static constexpr PostFxShape kShape{.m_blend = false, .m_channels = false, .m_shader = false};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kSegmentedSmoothPostProcessingNodeParameters, &N::m_sharpness).Default("4.0"),
    };

    // The segments are worked out again.
    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        PostFxTypeOf::ApplyProperties(target);
        OwnTarget(target, m_node).m_changed = true;
    }
};

// Seven envelopes in table order.
class FwdVHSBlurPostProcess : public PostFxTypeOf<FwdVHSBlurPostProcess, Fwd::VHSBlurPostProcess> {
public:
    using N = Fwd::VHSBlurPostProcess;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "2EFAD670-DB6E-4F80-B5BD-A3ACE4EC904B";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kVHSBlurPostProcessParameters, &N::m_blurScale).Default("1"),
            Row::Of("Attributes", Fwd::kVHSBlurPostProcessParameters, &N::m_chromaticBlurScale).Default("0.4"),
            Row::Of("Attributes", Fwd::kVHSBlurPostProcessParameters, &N::m_chromaticIntensityScale).Default("0.4"),
            Row::Of("Attributes", Fwd::kVHSBlurPostProcessParameters, &N::m_noiseAmount).Default("0.1"),
            Row::Of("Attributes", Fwd::kVHSBlurPostProcessParameters, &N::m_chromaticBiasR).Default("1.0"),
            Row::Of("Attributes", Fwd::kVHSBlurPostProcessParameters, &N::m_chromaticBiasG).Default("0.0"),
            Row::Of("Attributes", Fwd::kVHSBlurPostProcessParameters, &N::m_chromaticBiasB).Default("0.5"),
    };
};

// Named "Radial Blur"; its description is "Radial Blur Post Process Node".
class FwdRadialBlurPostProcess : public PostFxTypeOf<FwdRadialBlurPostProcess, Fwd::RadialBlurPostProcess> {
public:
    using N = Fwd::RadialBlurPostProcess;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "3F40FE2A-F771-4C72-8478-718D819D4B6F";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kRadialBlurParameters, &N::m_intensity).Default("1"),
            Row::Of("Attributes", Fwd::kRadialBlurParameters, &N::m_blurScale).Default("1"),
            Row::Of("Attributes", Fwd::kRadialBlurParameters, &N::m_threshold),
    };
};

// Named and typed "Feedback Stretch+Blur"; the run-time "Amount" and
// "Intensity" keep their defaults.
class FwdFeedbackBlur : public PostFxTypeOf<FwdFeedbackBlur, Fwd::FeedbackBlurPostProcess> {
public:
    using N = Fwd::FeedbackBlurPostProcess;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "35FD6A86-B398-4C2B-9DB7-B7520EADF821";
    static constexpr const char* kTypeName = "Feedback Stretch+Blur";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kFeedbackBlurPostProcessParameters, &N::m_previousFrameFeedback).Default("0.2"),
            Row::Of("Attributes", Fwd::kFeedbackBlurPostProcessParameters, &N::m_rotation).Default("0.0"),
            Row::Of("Attributes", Fwd::kFeedbackBlurPostProcessParameters, &N::m_stretchPosition).Default("0.6"),
            Row::Of("Attributes", Fwd::kFeedbackBlurPostProcessParameters, &N::m_stretchFalloff).Default("0.2"),
            Row::Of("Attributes", Fwd::kFeedbackBlurPostProcessParameters, &N::m_blurScale).Default("4.0"),
    };
};

// No base properties; graph category 8. "Previous Frame Blend Mode",
// "Reproject" and "Reprojection Depth" are copied, the rest drive
// envelopes ("Max Frame Rate" the run-time "Frame Rate").
class FwdFrameFeedback : public PostFxTypeOf<FwdFrameFeedback, Fwd::FrameFeedbackPostProcess> {
public:
    using N = Fwd::FrameFeedbackPostProcess;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "FC60C4D1-F565-4810-9437-7F27C203314F";
    static constexpr int32_t kFrameFeedbackCategory = 8;
    static constexpr PostFxShape kShape{.m_blend = false, .m_channels = false};
    static constexpr PropertyChoice kPreviousFrameModes[] = {{0, "Blend"}, {1, "Add"}, {2, "Max"}};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kFrameFeedbackPostProcessParameters, &N::m_previousFrameFeedback).Default("0.2"),
            Row::Of("Attributes", Fwd::kFrameFeedbackPostProcessParameters, &N::m_frameRate)
                    .Named("Max Frame Rate")
                    .Default("1000"),
            Row{"Attributes", "Previous Frame Blend Mode", "0"}
                    .Copies(&N::m_previousFrameMode)
                    .NumberedChoices(kPreviousFrameModes),
            Row{"Attributes", "Reproject", "0"}
                    .Copies(&N::m_reproject)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row{"Attributes", "Reprojection Depth", "100000"}.Copies(&N::m_reprojectionDepth),
            Row::Of("Ghosting", Fwd::kFrameFeedbackPostProcessParameters, &N::m_ghostAlpha),
            Row::Of("Ghosting", Fwd::kFrameFeedbackPostProcessParameters, &N::m_numGhosts),
            Row::Of("Ghosting", Fwd::kFrameFeedbackPostProcessParameters, &N::m_ghostFeedback),
            Row::Of("Ghosting", Fwd::kFrameFeedbackPostProcessParameters, &N::m_ghostTimeOffset)
                    .Named("Ghost Frame Rate"),
            Row::Of("Ghosting", Fwd::kFrameFeedbackPostProcessParameters, &N::m_ghostXOffset)
                    .Named("Ghost Offset X")
                    .Default("0.2"),
            Row::Of("Ghosting", Fwd::kFrameFeedbackPostProcessParameters, &N::m_ghostYOffset).Named("Ghost Offset Y"),
            Row::Of("Feedback", Fwd::kFrameFeedbackPostProcessParameters, &N::m_feedbackScaleX).Named("Scale X"),
            Row::Of("Feedback", Fwd::kFrameFeedbackPostProcessParameters, &N::m_feedbackScaleY).Named("Scale Y"),
            Row::Of("Feedback", Fwd::kFrameFeedbackPostProcessParameters, &N::m_feedbackOffsetX).Named("Offset X"),
            Row::Of("Feedback", Fwd::kFrameFeedbackPostProcessParameters, &N::m_feedbackOffsetY).Named("Offset Y"),
            Row::Of("Feedback", Fwd::kFrameFeedbackPostProcessParameters, &N::m_feedbackRotation).Named("Rotation"),
            Row::Of("Feedback", Fwd::kFrameFeedbackPostProcessParameters, &N::m_feedbackBlend).Named("Blend Amount"),
    };

    // The video-processing base's category: this type sets none of its own.
    FwdFrameFeedback() { SetNodeShape(kFrameFeedbackCategory); }
};

// "Shader", "Active", "Softness" and "Use Motion Vectors" (copied); no
// blend properties.
class FwdTemporalAntialiasPostProcess
    : public ShadedTypeOf<FwdTemporalAntialiasPostProcess, FwdBaseModifier, Fwd::TemporalAntialiasPostProcess> {
public:
    using N = Fwd::TemporalAntialiasPostProcess;
    using Row = FXBase::PropertyRow<N, PostFxShaderValue>;
    static constexpr const char* kClassId = "D8A2AAB6-6D3A-41FF-A0B5-788495681BD5";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr int32_t kGraphShape = FwdBasePostProcessNode::kGraphCategory;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&PostFxShaderValue::m_shader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Active", "1"}.Drives(&N::m_active),
            Row::Of("Attributes", Fwd::kTemporalAntialiasPostProcessParameters, &N::m_softness).Default("0.5"),
            Row{"Attributes", "Use Motion Vectors", "1"}
                    .Copies(&N::m_useMotionVectors)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
    };

    Fwd::TemporalAntialiasPostProcess& GetPostProcess() { return m_node; }
};

} // namespace Tessarine::FwdFX
