#pragma once
// The run-time side of "Frame Delay Frame": a video chain source that reads
// one of the frames a linked frame-delay post effect holds ("Frame Index",
// 0 the newest), as an 8-bit RGBA image; a frame it does not hold shows as
// an empty 4 x 4 image. Without a linked frame delay the chain does not
// run and the node has no output.
// The source reads the delay as the frame begins, before any chain of the
// frame (a layer precomp's, a video's) stores its image there: frame i is
// the image of i + 1 frames ago, and frame n - 1 of a delay of n frames is
// the one the delay itself shows.

#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"
#include "fwd/video/VideoSourceChain.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"

namespace Tessarine::Fwd {

class DelayedFrames;
class FrameDelayFrameNode;
using FrameDelayFrameNodeProcessingJob = VideoSourceJob<FrameDelayFrameNode>;

// Its own envelopes only, as this filter has always listed them: the base's
// "Image Width" and "Image Height" are not among them.
class FrameDelayFrameNode
    : public Scenegraph::WithParameters<FrameDelayFrameNode, VideoChainSource, Scenegraph::BaseNode> {
public:
    static constexpr uint32_t kPrime = 3529;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(VideoProcessingBaseNode::kTypeId, kPrime);
    static constexpr uint32_t kEmptySide = 4;
    // Ahead of the other video chains among the pre-render operations.
    static constexpr int32_t kJobPriority = Scenegraph::RenderJob::kDefaultPriority - 1;

    FrameDelayFrameNode();
    ~FrameDelayFrameNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    // The held frame a "Frame Index" selects: the integer part of index +
    // 0.001, at least 0 (0 is the newest).
    static uint32_t SelectFrame(float frameIndex);
    // The linked frame-delay post effect, or null.
    DelayedFrames* GetFrameDelay() const;
    void UpdateSource(RenderContext* context, RenderManager* manager) override;

    Scenegraph::NodeInput m_frameDelay{"Frame Delay", 1};
    Scenegraph::Envelope m_frameIndex;

private:
    FrameDelayFrameNodeProcessingJob* m_job = nullptr; // one reference
};

inline constexpr Scenegraph::Parameter<FrameDelayFrameNode> kFrameDelayFrameNodeParameters[] = {
        {&FrameDelayFrameNode::m_frameIndex, "Frame Index"},
};
constexpr const auto& ParametersOf(const FrameDelayFrameNode*) { return kFrameDelayFrameNodeParameters; }

struct FrameDelayFrameNodeType : Scenegraph::NodeTypeDeclaration<FrameDelayFrameNode> {
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"C4F22BEE-EFC5-4B8B-8322-1D368C2D97B2",
                                                            "Frame Delay Frame",
                                                            "Key Colour Mask",
                                                            "Video Processing::Image Processing",
                                                            0xD5CA97,
                                                            "FwdVideoFrameDelayFrameNode"};
    // Not the row's description, which names another type.
    static constexpr const char* kTypeName = "Frame Delay Frame";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kFrameDelayFrameNodeParameters, &FrameDelayFrameNode::m_frameIndex),
    };
};

} // namespace Tessarine::Fwd
