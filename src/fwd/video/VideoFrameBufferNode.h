#pragma once
// The run-time side of "Frame Buffer": a chain member that holds a grabbed
// frame and repeats it. With "Frame Grab Active" and a "Frame Grab Rate"
// of r seconds the input passes through at the start of each period of r
// and the frame right after it is held for the rest of the period; with
// rate 0 every frame passes through. With grabbing off the first frame
// after a reset is held until the next reset.

#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Envelope.h"

namespace Tessarine::Fwd {

class VideoFrameBufferNode : public Scenegraph::WithParameters<VideoFrameBufferNode, VideoProcessingBaseNode> {
public:
    static constexpr uint32_t kPrime = 3533;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(VideoProcessingBaseNode::kTypeId, kPrime);

    // What one run does with its input.
    enum class Step { PassThrough, GrabAndShow, ShowHeld };

    VideoFrameBufferNode();
    ~VideoFrameBufferNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void ReleaseFrameResources() override;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    // The step of a run at time t (seconds), advancing the grab state and
    // the time of the last run as the run does.
    Step Advance(float t, float rate);
    // Whether a grab is due at time t after a run at lastTime, with r
    // seconds between grabs: always for r of 0 or less, else when the phase
    // within the period did not advance (a new period began, or no time
    // passed). Shared with the frame-buffer post effect.
    static bool GrabDue(float t, float lastTime, float rate);
    D3D11::RenderTarget* GetHeldFrame() const { return m_heldFrame; }

    Scenegraph::Envelope m_frameGrabRate;
    int32_t m_grabActive = 1;

private:
    D3D11::RenderTarget* m_heldFrame = nullptr;
    float m_lastTime = 0.0f;
    uint8_t m_grabNext = 1;
};

inline constexpr Scenegraph::Parameter<VideoFrameBufferNode> kVideoFrameBufferNodeParameters[] = {
        {&VideoFrameBufferNode::m_frameGrabRate, "Frame Grab Rate"},
};
constexpr const auto& ParametersOf(const VideoFrameBufferNode*) { return kVideoFrameBufferNodeParameters; }

struct VideoFrameBufferNodeType : Scenegraph::NodeTypeDeclaration<VideoFrameBufferNode> {
    using N = VideoFrameBufferNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"A7BB2250-B77A-45EE-A7C0-E4C86CD893C4",
                                                            "Frame Buffer",
                                                            "Video Frame Buffer",
                                                            "Video Processing::Image Processing",
                                                            0xD5CA97,
                                                            "FwdVideoFrameBufferNode"};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Frame Grab Active", "1"}
                    .Copies(&N::m_grabActive)
                    .Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX),
            Row::Of("Attributes", kVideoFrameBufferNodeParameters, &N::m_frameGrabRate),
    };
};

} // namespace Tessarine::Fwd
