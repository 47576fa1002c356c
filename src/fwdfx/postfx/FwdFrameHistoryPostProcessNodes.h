#pragma once
// The post-effect types whose output depends on earlier frames (group
// "Post-FX::Image Processing"): "Frame Difference", "Frame Buffer", "Frame
// Delay" and "Frame Loop". None has a "Shader". Their stored frames go back
// when the node is reset or leaves its time range (the base passes those
// events on to the run-time node).

#include "fwd/postfx/FrameDelayPostProcessNode.h"
#include "fwd/postfx/FrameHistoryPostProcessNodes.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

#include <cstdint>

namespace Tessarine::FwdFX {

using FwdFrameDifferencePostProcessNode = DeclaredNodeType<Fwd::FrameDifferencePostProcessNodeType, PostFxTypeOf>;

using FwdFrameBufferPostProcessNode = DeclaredNodeType<Fwd::FrameBufferPostProcessNodeType, PostFxTypeOf>;

// Keeps the video-processing graph category 8; writes its values only
// into a frame-delay run-time node.
// A document-side class for values it keeps itself, an apply step of its own, its properties in an order of its own.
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

// A document-side class for values it keeps itself, an apply step of its own.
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
