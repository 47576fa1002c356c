#pragma once
// Image post effects that keep images across frames. "Frame Difference"
// shows what changed against the last one to four frames, "Frame Buffer"
// holds one grabbed frame and regrabs it at a rate, "Frame Loop" records
// up to 60 frames and plays them back as a loop (the frame delay has a
// file of its own). Stored frames are render targets borrowed from the
// render-target cache and kept locked across frames; ReleaseFrameResources
// gives every one back, so a store restarts when the node leaves its time
// range, is disabled or is reset.

#include "fwd/postfx/BaseImagePostProcessNode.h"
#include "fwd/postfx/PostFxShape.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <cstdint>

namespace Tessarine::Fwd {

class FrameDifferencePostProcessNode
    : public Scenegraph::WithParameters<FrameDifferencePostProcessNode, BaseImagePostProcessNode> {
public:
    static constexpr int32_t kHistorySize = 4;

    FrameDifferencePostProcessNode();
    ~FrameDifferencePostProcessNode() override;

    void ReleaseFrameResources() override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // Newest first.
    D3D11::RenderTarget* m_history[kHistorySize] = {};
    // Used clamped to 1..4 and written back clamped.
    int32_t m_frameCount = 2;
    int32_t m_absoluteDifference = 1;
    Scenegraph::Envelope m_intensityScale;
};

class FrameBufferPostProcessNode
    : public Scenegraph::WithParameters<FrameBufferPostProcessNode, BaseImagePostProcessNode> {
public:
    FrameBufferPostProcessNode();
    ~FrameBufferPostProcessNode() override;

    void ReleaseFrameResources() override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    D3D11::RenderTarget* m_heldFrame = nullptr;
    // Seconds between grabs; 0 or less grabs every frame.
    Scenegraph::Envelope m_frameGrabRate;
    int32_t m_grabEnabled = 1;
    // The context time of the previous frame.
    float m_lastTime = 0.0f;
};

class FrameLoopPostProcessNode : public Scenegraph::WithParameters<FrameLoopPostProcessNode, BaseImagePostProcessNode> {
public:
    static constexpr uint32_t kMaxFrames = 60;

    FrameLoopPostProcessNode();
    ~FrameLoopPostProcessNode() override;

    void ReleaseFrameResources() override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // The slot a playback step shows: the step divided by (skip + 1), then
    // wrapped over the loop (ping-pong: back and forth, each end twice).
    static uint32_t PlaybackSlot(uint32_t playbackCounter, uint32_t frameSkip, uint32_t bufferSize, bool pingPong);

    D3D11::RenderTarget* m_slots[kMaxFrames] = {};
    // Clamped to 60 and written back.
    uint32_t m_bufferSize = 1;
    // Capture and playback advance every skip + 1 frames.
    uint32_t m_frameSkip = 0;
    uint32_t m_writeIndex = 0;
    uint32_t m_pingPong = 0;
    uint32_t m_playbackCounter = 0;
    uint32_t m_frameCounter = 0;
    // Records while above 0.5, plays back otherwise.
    Scenegraph::Envelope m_capturingEnabled;
};

inline constexpr Scenegraph::Parameter<FrameDifferencePostProcessNode> kFrameDifferencePostProcessNodeParameters[] = {
        {&FrameDifferencePostProcessNode::m_intensityScale, "Intensity Scale", "1.0"},
};
constexpr const auto& ParametersOf(const FrameDifferencePostProcessNode*)
{
    return kFrameDifferencePostProcessNodeParameters;
}

inline constexpr Scenegraph::Parameter<FrameBufferPostProcessNode> kFrameBufferPostProcessNodeParameters[] = {
        {&FrameBufferPostProcessNode::m_frameGrabRate, "Frame Grab Rate"},
};
constexpr const auto& ParametersOf(const FrameBufferPostProcessNode*) { return kFrameBufferPostProcessNodeParameters; }

inline constexpr Scenegraph::Parameter<FrameLoopPostProcessNode> kFrameLoopPostProcessNodeParameters[] = {
        {&FrameLoopPostProcessNode::m_capturingEnabled, "Capturing Enabled", "1"},
};
constexpr const auto& ParametersOf(const FrameLoopPostProcessNode*) { return kFrameLoopPostProcessNodeParameters; }

struct FrameDifferencePostProcessNodeType : Scenegraph::NodeTypeDeclaration<FrameDifferencePostProcessNode> {
    using N = FrameDifferencePostProcessNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"690C08FB-F268-4391-92DA-1E7EF11C88EF",
                                                            "Frame Difference",
                                                            "Frame Difference Post Process",
                                                            "Post-FX::Image Processing",
                                                            0x808080,
                                                            "FwdFrameDifferencePostProcessNode"};
    static constexpr PostFxShape kShape{.m_channels = false, .m_shader = false};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kFrameDifferencePostProcessNodeParameters, &N::m_intensityScale),
            Row{"Attributes", "Num Frames", "1"}.Copies(&N::m_frameCount),
            Row{"Attributes", "Use Absolute Difference", "1"}
                    .Copies(&N::m_absoluteDifference)
                    .Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX),
    };
};

struct FrameBufferPostProcessNodeType : Scenegraph::NodeTypeDeclaration<FrameBufferPostProcessNode> {
    using N = FrameBufferPostProcessNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"DB620119-0AC0-4B48-928C-985DB8310773",
                                                            "Frame Buffer",
                                                            "Frame Buffer Post Process",
                                                            "Post-FX::Image Processing",
                                                            0x808080,
                                                            "FwdFrameBufferPostProcessNode"};
    static constexpr PostFxShape kShape{.m_blend = false, .m_channels = false, .m_shader = false};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Frame Grab Active", "1"}
                    .Copies(&N::m_grabEnabled)
                    .Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX),
            Row::Of("Attributes", kFrameBufferPostProcessNodeParameters, &N::m_frameGrabRate),
    };
};

} // namespace Tessarine::Fwd
