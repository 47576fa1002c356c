/*
 * Holds one copied input frame and repeats it until the grab state moves on. ProcessImage asks
 * Advance for the step of the run, and Advance uses GrabDue to find where a new period starts. The
 * held target outlives a single run, so it is handed back before each new grab or pass-through, on
 * reset and on destruction.
 */
#include "fwd/video/VideoFrameBufferNode.h"

#include "d3d11/RenderTarget.h"
#include "fwd/render/RenderContext.h"
#include "fwd/video/VideoSourceChain.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_videoFrameBufferNodeListed =
        Scenegraph::ListParameterTable("VideoFrameBufferNode", kVideoFrameBufferNodeParameters);

} // namespace

VideoFrameBufferNode::~VideoFrameBufferNode() { ReturnVideoTarget(m_heldFrame); }

VideoFrameBufferNode::VideoFrameBufferNode() { Scenegraph::NameParameters(*this, kVideoFrameBufferNodeParameters); }

void VideoFrameBufferNode::ReleaseFrameResources()
{
    VideoProcessingBaseNode::ReleaseFrameResources();
    ReturnVideoTarget(m_heldFrame);
    m_grabNext = 1;
}

bool VideoFrameBufferNode::GrabDue(float t, float lastTime, float rate)
{
    // Written as a negation so that a NaN rate also counts as due and never reaches fmod.
    if (!(rate > 0.0f)) return true;
    // With a rate of 0.5, a run at 0.52 after one at 0.48 has phase 0.04 after 0.96, so a grab is
    // due.
    const double phase = std::fmod(double(t), double(rate)) / double(rate);
    const double lastPhase = std::fmod(double(lastTime), double(rate)) / double(rate);
    return !(phase > lastPhase);
}

VideoFrameBufferNode::Step VideoFrameBufferNode::Advance(float t, float rate)
{
    const bool due = GrabDue(t, m_lastTime, rate);
    m_lastTime = t;
    if (m_grabActive && due) {
        m_grabNext = 1;
        return Step::PassThrough;
    }
    if (m_grabNext) {
        m_grabNext = 0;
        return Step::GrabAndShow;
    }
    return Step::ShowHeld;
}

void VideoFrameBufferNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                        D3D11::RenderTarget* inColour)
{
    const Step step = Advance(context ? context->m_time : 0.0f, m_frameGrabRate.GetValue());
    if (step != Step::ShowHeld) ReturnVideoTarget(m_heldFrame);
    if (step == Step::GrabAndShow) m_heldFrame = CopyTarget(inColour);
    // If the copy for the held frame gave nothing, the input is shown instead.
    D3D11::RenderTarget* shown = step != Step::PassThrough && m_heldFrame ? m_heldFrame : inColour;
    outColour = CopyTarget(shown);
}

} // namespace Tessarine::Fwd
