/*
 * Feeds a video chain with one earlier frame taken from a linked frame delay. UpdateSource queues
 * the job only while a delay is linked. ProcessImage looks the delay up again when the chain runs,
 * turns the envelope's value into an index and hands out the copy, or an empty image.
 */
#include "fwd/video/FrameDelayFrameNode.h"

#include "d3d11/RenderTarget.h"
#include "fwd/video/DelayedFrames.h"
#include "fwd/render/RenderManager.h"
#include "fwd/familybase/NodeTypeIds.h"

#include <cmath>
#include <limits>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_frameDelayFrameNodeListed =
        Scenegraph::ListParameterTable("FrameDelayFrameNode", kFrameDelayFrameNodeParameters);

} // namespace

FrameDelayFrameNode::FrameDelayFrameNode() : m_job(new FrameDelayFrameNodeProcessingJob(this, kJobPriority))
{
    Scenegraph::NameParameters(*this, kFrameDelayFrameNodeParameters);
    m_frameDelay.AddAcceptedType(kFrameDelayNodeTypeId);
}

FrameDelayFrameNode::~FrameDelayFrameNode() { ReleaseVideoSourceJob(m_job); }

int32_t FrameDelayFrameNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    const int32_t count = VideoProcessingBaseNode::GetNodeInputs(out);
    out.PushBack(&m_frameDelay);
    return count + 1;
}

uint32_t FrameDelayFrameNode::SelectFrame(float frameIndex)
{
    // Widened to double so that the small bias is not lost on large indices. It lifts 2.9995 to
    // 3.0005 and so to frame 3, while 2.99 still selects frame 2.
    const double biased = double(frameIndex) + 0.001;
    // Written as a negation so that NaN selects frame 0 as well.
    if (!(biased > 0.0)) return 0;
    // Converting a double beyond the range of uint32_t is undefined, so huge and infinite values
    // are capped first.
    if (biased >= double(std::numeric_limits<uint32_t>::max())) return std::numeric_limits<uint32_t>::max();
    return uint32_t(std::floor(biased));
}

DelayedFrames* FrameDelayFrameNode::GetFrameDelay() const
{
    // The first linked node that implements DelayedFrames wins; one of another class is passed
    // over.
    for (uint32_t i = 0; i < m_frameDelay.GetNumLinks(); ++i)
        if (auto* delay = dynamic_cast<DelayedFrames*>(m_frameDelay.GetNode(i))) return delay;
    return nullptr;
}

void FrameDelayFrameNode::UpdateSource(RenderContext*, RenderManager* manager)
{
    SetRootSource(this);
    if (GetFrameDelay() && manager) QueueVideoSourceJob(manager, m_job);
    else SetProcessedFlag(0);
}

void FrameDelayFrameNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget*)
{
    DelayedFrames* delay = GetFrameDelay();
    // Leaves outColour as the caller set it.
    if (!delay) return;
    const uint32_t index = SelectFrame(m_frameIndex.GetValue());
    if (D3D11::RenderTarget* frame = delay->CopyOfDelayedFrame(index, context)) {
        outColour = frame;
        return;
    }
    // A frame the post effect does not hold shows as an empty image.
    outColour = BorrowVideoTarget(kEmptySide, kEmptySide, Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
    // Zeroes alpha too, so the image is transparent and not black.
    if (outColour) outColour->Clear(0, 0, 0, 0);
}

} // namespace Tessarine::Fwd
