#include "fwd/video/FrameDelayFrameNode.h"

#include "d3d11/RenderTarget.h"
#include "fwd/render/RenderManager.h"

#include <cmath>
#include <limits>

namespace Tessarine::Fwd {

FrameDelayFrameNode::FrameDelayFrameNode() : m_job(new FrameDelayFrameNodeProcessingJob(this)) {}

FrameDelayFrameNode::~FrameDelayFrameNode() { ReleaseVideoSourceJob(m_job); }

int32_t FrameDelayFrameNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    out.PushBack(&m_frameIndex);
    return 1;
}

int32_t FrameDelayFrameNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    const int32_t count = VideoProcessingBaseNode::GetNodeInputs(out);
    out.PushBack(&m_frameDelay);
    return count + 1;
}

uint32_t FrameDelayFrameNode::SelectFrame(float frameIndex)
{
    const double biased = double(frameIndex) + 0.001;
    if (!(biased > 0.0)) return 0;
    if (biased >= double(std::numeric_limits<uint32_t>::max())) return std::numeric_limits<uint32_t>::max();
    return uint32_t(std::floor(biased));
}

Scenegraph::BaseNode* FrameDelayFrameNode::GetFrameDelay() const
{
    // No frame-delay post effect exists yet: nothing linked is one.
    return nullptr;
}

void FrameDelayFrameNode::UpdateSource(RenderContext*, RenderManager* manager)
{
    SetRootSource(this);
    if (GetFrameDelay() && manager) QueueVideoSourceJob(manager, m_job);
    else SetProcessedFlag(0);
}

void FrameDelayFrameNode::ProcessImage(RenderContext*, D3D11::RenderTarget*& outColour, D3D11::RenderTarget*)
{
    if (!GetFrameDelay()) return;
    // A frame the post effect does not hold shows as an empty image.
    outColour = BorrowVideoTarget(kEmptySide, kEmptySide, Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
    if (outColour) outColour->Clear(0, 0, 0, 0);
}

} // namespace Tessarine::Fwd
