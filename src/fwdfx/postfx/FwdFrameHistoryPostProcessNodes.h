#pragma once
// The post-effect types whose output depends on earlier frames (group
// "Post-FX::Image Processing"): "Frame Difference", "Frame Buffer", "Frame
// Delay" and "Frame Loop". None has a "Shader". Their stored frames go back
// when the node is reset or leaves its time range (the base passes those
// events on to the run-time node).

#include "fwd/postfx/FrameDelayPostProcessNode.h"
#include "fwd/postfx/FrameHistoryPostProcessNodes.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

#include <cstdint>

namespace Tessarine::FwdFX {

class FwdFrameDifferencePostProcessNode
    : public PostFxTypeOf<FwdFrameDifferencePostProcessNode, Fwd::FrameDifferencePostProcessNode> {
public:
    using N = Fwd::FrameDifferencePostProcessNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "690C08FB-F268-4391-92DA-1E7EF11C88EF";
    static constexpr PostFxShape kShape{.m_channels = false, .m_shader = false};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kFrameDifferencePostProcessNodeParameters, &N::m_intensityScale).Default("1.0"),
            Row{"Attributes", "Num Frames", "1"}.Copies(&N::m_frameCount),
            Row{"Attributes", "Use Absolute Difference", "1"}
                    .Copies(&N::m_absoluteDifference)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
    };
};

class FwdFrameBufferPostProcessNode
    : public PostFxTypeOf<FwdFrameBufferPostProcessNode, Fwd::FrameBufferPostProcessNode> {
public:
    using N = Fwd::FrameBufferPostProcessNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "DB620119-0AC0-4B48-928C-985DB8310773";
    static constexpr PostFxShape kShape{.m_blend = false, .m_channels = false, .m_shader = false};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Frame Grab Active", "1"}
                    .Copies(&N::m_grabEnabled)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row::Of("Attributes", Fwd::kFrameBufferPostProcessNodeParameters, &N::m_frameGrabRate),
    };
};

// Keeps the video-processing graph category 8; writes its values only
// into a frame-delay run-time node.
class FwdFrameDelayPostProcessNode : public FwdBasePostProcessNode {
public:
    static constexpr int32_t kGraphCategory = 8;

    FwdFrameDelayPostProcessNode();
    ~FwdFrameDelayPostProcessNode() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::FrameDelayPostProcessNode& GetPostProcess() { return m_node; }

private:
    int32_t m_bufferFormat = 0;
    Fwd::FrameDelayPostProcessNode m_node;
};

class FwdFrameLoopPostProcessNode : public FwdBasePostProcessNode {
public:
    FwdFrameLoopPostProcessNode();
    ~FwdFrameLoopPostProcessNode() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::FrameLoopPostProcessNode& GetPostProcess() { return m_node; }

private:
    int32_t m_frameBufferSize = 30;
    int32_t m_loopMode = 1;
    int32_t m_captureFrameSkip = 0;
    Fwd::FrameLoopPostProcessNode m_node;
};

} // namespace Tessarine::FwdFX
