/*
 * Compares, filters, retimes and blurs video frames with the help of copies of earlier frames or a
 * linked node's flow field. Two nodes keep their last few inputs, one in a shifted list and one in
 * a ring; the retime node keeps one frame and one flow field, and the motion blur node keeps
 * nothing. A kept target belongs to the slot that points to it and must go back through
 * GiveBackTemporal before that slot is reused. The two history nodes read their history first and
 * store the current input last, so an image is not compared with itself.
 */
#include "fwd/video/VideoTemporalNodes.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/render/RenderContext.h"
#include "fwd/familybase/VisionProcessingUtils.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_videoFrameDifferenceNodeListed =
        Scenegraph::ListParameterTable("VideoFrameDifferenceNode", kVideoFrameDifferenceNodeParameters);
[[maybe_unused]] const bool g_videoTemporalFilterNodeListed =
        Scenegraph::ListParameterTable("VideoTemporalFilterNode", kVideoTemporalFilterNodeParameters);
[[maybe_unused]] const bool g_videoFlowReaderNodeListed =
        Scenegraph::ListParameterTable("VideoFlowReaderNode", kVideoFlowReaderNodeParameters);

} // namespace

namespace {

// Clears the caller's pointer even when there is no device or cache, so a repeated call, as from
// ReleaseFrameResources and then the destructor, finds null and does nothing.
void GiveBackTemporal(D3D11::RenderTarget*& target)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (target && device && device->GetRenderTargetCache()) device->GetRenderTargetCache()->UnlockRenderTarget(target);
    target = nullptr;
}

// A copy of the input in a borrowed target of its size and format.
D3D11::RenderTarget* KeepCopy(VisionProcessingUtils& vision, D3D11::RenderTarget* input, RenderContext* context)
{
    return vision.CloneTarget(input->GetTexture(), context);
}

float TemporalSeconds(const RenderContext* context) { return context ? context->m_time : 0.0f; }

} // namespace

// ---- frame difference

VideoFrameDifferenceNode::~VideoFrameDifferenceNode()
{
    for (D3D11::RenderTarget*& h : m_history) GiveBackTemporal(h);
}

VideoFrameDifferenceNode::VideoFrameDifferenceNode()
{
    Scenegraph::NameParameters(*this, kVideoFrameDifferenceNodeParameters);
}

void VideoFrameDifferenceNode::ReleaseFrameResources()
{
    VideoProcessingBaseNode::ReleaseFrameResources();
    for (D3D11::RenderTarget*& h : m_history) GiveBackTemporal(h);
}

void VideoFrameDifferenceNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                            D3D11::RenderTarget* inColour)
{
    // The clamp is written back to the member and keeps the loops below inside m_history: 0
    // becomes 1 and 9 becomes 4.
    m_historyDepth = std::clamp(m_historyDepth, 1, kMaxHistory);
    const int32_t depth = m_historyDepth;
    VisionProcessingUtils& vision = GetVisionUtils();
    if (inColour) {
        float weight = 0.6f;
        D3D11::RenderTarget* sum = nullptr;
        for (int32_t k = 0; k < depth; ++k) {
            // Slots are empty until enough frames have passed, or where a frame had no input. With
            // none filled, sum and the output stay null.
            if (!m_history[k]) continue;
            // "Use Absolute Difference" off keeps only what grew brighter.
            D3D11::RenderTarget* d = vision.FrameDifference(inColour->GetTexture(), m_history[k]->GetTexture(),
                                                            context, m_intensityScale.GetValue(), m_absolute == 0);
            // The first difference found becomes the accumulator and then the output, so it is not
            // given back here. Later ones are blended into it and returned; the weight shrinks
            // only when one was added, so an empty slot uses up no weight.
            if (!sum) {
                sum = d;
            } else if (d) {
                const float colour[4] = {1.0f, 1.0f, 1.0f, weight};
                vision.BlendTarget(sum, d->GetTexture(), context, 2, colour);
                GiveBackTemporal(d);
                weight *= 0.7f;
            }
        }
        outColour = sum;
    }
    // Frees the slot the shift would overwrite and those past the depth. At depth 2, slots 1 to 3
    // are given back, slot 0 moves to 1 and the new copy takes 0; shifting first would lose the
    // target in slot 1.
    for (int32_t k = depth - 1; k < kMaxHistory; ++k) GiveBackTemporal(m_history[k]);
    for (int32_t k = depth - 1; k >= 1; --k) m_history[k] = m_history[k - 1];
    // Overwritten without being given back: the old target now belongs to slot 1, or at depth 1
    // was freed above.
    m_history[0] = inColour ? KeepCopy(vision, inColour, context) : nullptr;
}

// ---- temporal filter

VideoTemporalFilterNode::~VideoTemporalFilterNode()
{
    for (D3D11::RenderTarget*& h : m_history) GiveBackTemporal(h);
}

VideoTemporalFilterNode::VideoTemporalFilterNode()
{
    Scenegraph::NameParameters(*this, kVideoTemporalFilterNodeParameters);
}

void VideoTemporalFilterNode::ReleaseFrameResources()
{
    VideoProcessingBaseNode::ReleaseFrameResources();
    // m_ringIndex can stay as it is, because an empty ring may start at any slot.
    for (D3D11::RenderTarget*& h : m_history) GiveBackTemporal(h);
}

void VideoTemporalFilterNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                           D3D11::RenderTarget* inColour)
{
    // Without input the ring does not advance, so the stored frames wait for the next image.
    if (!inColour) return;
    // Brings any stored index into 0 to 3. The remainder keeps its sign in C++, so -1 gives -1 + 4
    // = 3.
    const int32_t i = ((m_ringIndex % kHistory) + kHistory) % kHistory;
    D3D11::Texture* history[kHistory] = {};
    for (int32_t k = 0; k < kHistory; ++k) {
        // Walks back from the slot before i, giving newest first: with i = 1 the slots are read as
        // 0, 3, 2, 1. Slots not filled yet are passed as null.
        D3D11::RenderTarget* h = m_history[(i + kHistory - 1 - k) % kHistory];
        history[k] = h ? h->GetTexture() : nullptr;
    }
    VisionProcessingUtils& vision = GetVisionUtils();
    outColour = vision.TemporalFilter(inColour->GetTexture(), history, m_kernelWidth, m_filterMode, context);
    // The oldest frame is given back only now, because the filter above still read it as the last
    // history entry.
    GiveBackTemporal(m_history[i]);
    m_history[i] = KeepCopy(vision, inColour, context);
    m_ringIndex = (i + 1) % kHistory;
}

// ---- the flow readers

VideoFlowReaderNode::VideoFlowReaderNode(int32_t maxFlowLinks) : m_opticalFlowNode("Optical Flow Node", maxFlowLinks)
{
    Scenegraph::NameParameters(*this, kVideoFlowReaderNodeParameters);
}

int32_t VideoFlowReaderNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_opticalFlowNode);
    return 1 + VideoProcessingBaseNode::GetNodeInputs(out);
}

// ---- retime

VideoRetimeNode::~VideoRetimeNode() { GiveBackHeld(); }

// Clearing m_heldFrame is what makes the next ProcessImage capture, whatever the time is then.
void VideoRetimeNode::GiveBackHeld()
{
    GiveBackTemporal(m_heldFrame);
    GiveBackTemporal(m_heldFlow);
    m_lastCaptureTime = -1.0f;
}

void VideoRetimeNode::ReleaseFrameResources()
{
    VideoProcessingBaseNode::ReleaseFrameResources();
    GiveBackHeld();
}

void VideoRetimeNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                   D3D11::RenderTarget* inColour)
{
    if (!inColour) return;
    m_opticalFlowNode.Resolve();
    D3D11::Texture* flow = m_opticalFlowNode.GetTexture();
    // The floor keeps 1 / fps finite; a frame rate of 0 holds a frame for up to 100 seconds.
    const float fps = std::max(m_frameRate.GetValue(), 0.01f);
    const float now = TemporalSeconds(context);
    // The absolute value lets a jump back in time trigger a capture too, where a signed difference
    // would hold the old frame until time caught up.
    const float elapsed = std::fabs(now - m_lastCaptureTime);
    float blend = m_motionBlurAmount.GetValue() * elapsed;
    VisionProcessingUtils& vision = GetVisionUtils();
    // At 15 frames per second the limit is about 0.067 s. After a capture at 1.00, time 1.05 keeps
    // the held frame with a blend of 0.05 x the amount, and 1.07 captures again with a blend of 0.
    if (!m_heldFrame || elapsed > 1.0f / fps) {
        GiveBackTemporal(m_heldFrame);
        m_heldFrame = KeepCopy(vision, inColour, context);
        // Without a flow texture the earlier held flow stays in use with the new frame.
        if (flow) {
            GiveBackTemporal(m_heldFlow);
            m_heldFlow = vision.CloneTarget(flow, context);
        }
        m_lastCaptureTime = now;
        blend = 0.0f;
    }
    // Until a flow field has been captured, outColour is left as the caller set it.
    if (m_heldFrame && m_heldFlow)
        outColour = vision.Retime(inColour->GetTexture(), m_heldFrame->GetTexture(), m_heldFlow->GetTexture(), blend,
                                  context);
}

// ---- motion blur

void VideoMotionBlurNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                       D3D11::RenderTarget* inColour)
{
    if (!inColour) return;
    m_opticalFlowNode.Resolve();
    D3D11::Texture* velocity = m_opticalFlowNode.GetTextureAndTransform(context, nullptr);
    // With no velocity texture there is nothing to smear along, and outColour is left untouched.
    if (!velocity) return;
    outColour = GetVisionUtils().MotionBlur(inColour->GetTexture(), inColour->GetTexture(), velocity,
                                            m_motionBlurAmount.GetValue(), context);
}

} // namespace Tessarine::Fwd
