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
// A document-side class for an apply step of its own.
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
// A document-side class for an apply step of its own.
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

using FwdVHSBlurPostProcess = DeclaredNodeType<Fwd::VHSBlurPostProcessType, PostFxTypeOf>;

using FwdRadialBlurPostProcess = DeclaredNodeType<Fwd::RadialBlurPostProcessType, PostFxTypeOf>;

using FwdFeedbackBlur = DeclaredNodeType<Fwd::FeedbackBlurPostProcessType, PostFxTypeOf>;

using FwdFrameFeedback = DeclaredNodeType<Fwd::FrameFeedbackPostProcessType, PostFxTypeOf>;

using FwdTemporalAntialiasPostProcess = DeclaredNodeType<Fwd::TemporalAntialiasPostProcessType, ModifierPostFxTypeOf>;

} // namespace Tessarine::FwdFX
