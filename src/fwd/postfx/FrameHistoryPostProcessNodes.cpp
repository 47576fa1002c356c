/*
 * Three effects that keep clones of the layer's image in targets borrowed from the cache: one
 * draws the differences to earlier frames, one shows a grabbed frame, one records a loop and plays
 * it back. A kept frame is cloned again before it goes to the layer, so the kept target stays with
 * the node. A null pointer marks an empty place, and HistoryGiveBack leaves one behind.
 */
#include "fwd/postfx/FrameHistoryPostProcessNodes.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/render/RenderContext.h"
#include "fwd/video/VideoFrameBufferNode.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_frameHistoryPostProcessNodesParametersListed =
        Scenegraph::ListParameterTable("FrameDifferencePostProcessNode", kFrameDifferencePostProcessNodeParameters)
        && Scenegraph::ListParameterTable("FrameBufferPostProcessNode", kFrameBufferPostProcessNodeParameters)
        && Scenegraph::ListParameterTable("FrameLoopPostProcessNode", kFrameLoopPostProcessNodeParameters);

// Gives a held target back to the cache and forgets it.
void HistoryGiveBack(D3D11::RenderTarget*& target)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (target && device && device->GetRenderTargetCache()) device->GetRenderTargetCache()->UnlockRenderTarget(target);
    target = nullptr;
}

} // namespace

// ---- frame difference

FrameDifferencePostProcessNode::FrameDifferencePostProcessNode()
{
    Scenegraph::NameParameters(*this, kFrameDifferencePostProcessNodeParameters);
}

FrameDifferencePostProcessNode::~FrameDifferencePostProcessNode() { ReleaseFrameResources(); }

void FrameDifferencePostProcessNode::ReleaseFrameResources()
{
    for (D3D11::RenderTarget*& target : m_history) HistoryGiveBack(target);
}

void FrameDifferencePostProcessNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    // Returning here also leaves the history as it is, so the first difference after switching on
    // again is against the frames held from before.
    if (!colourBuffer || !context || !IsEffectActive() || m_blendAmount.GetValue() < 0.001f) return;
    const int32_t count = std::clamp(m_frameCount, 1, kHistorySize);
    m_frameCount = count;
    D3D11::Texture* input = colourBuffer->GetTexture();

    // The differences to the earlier frames, each further one added with
    // a weight that starts at 0.6 and falls by 0.7 a frame.
    D3D11::RenderTarget* accumulated = nullptr;
    float weight = 0.6f;
    for (int32_t i = 0; i < count; ++i) {
        if (!m_history[i]) continue;
        D3D11::RenderTarget* difference = m_vision.FrameDifference(input, m_history[i]->GetTexture(), context,
                                                                 m_intensityScale.GetValue(), !m_absoluteDifference);
        if (!difference) continue;
        if (!accumulated) {
            accumulated = difference;
            continue;
        }
        // The first difference enters in full, the next ones with 0.6, 0.42 and 0.294. The weight
        // falls per blended difference, so an empty history place does not lower it.
        const float colour[4] = {1.0f, 1.0f, 1.0f, weight};
        m_vision.BlendTarget(accumulated, difference->GetTexture(), context, 2, colour);
        HistoryGiveBack(difference);
        weight *= 0.7f;
    }

    // The history moves one frame back and takes a copy of this one.
    for (int32_t i = count - 1; i < kHistorySize; ++i) HistoryGiveBack(m_history[i]);
    // Runs from the back so that no place is overwritten before it has moved: with a count of 3, 1
    // goes to 2, then 0 to 1.
    for (int32_t i = count - 1; i > 0; --i) {
        m_history[i] = m_history[i - 1];
        m_history[i - 1] = nullptr;
    }
    // Must come before CompositeResult changes the image. A failed clone leaves an empty place,
    // which the difference loop skips.
    m_history[0] = m_vision.CloneTarget(input, context);

    if (accumulated) CompositeResult(colourBuffer, accumulated, context);
}

// ---- frame buffer

FrameBufferPostProcessNode::FrameBufferPostProcessNode()
{
    Scenegraph::NameParameters(*this, kFrameBufferPostProcessNodeParameters);
}

FrameBufferPostProcessNode::~FrameBufferPostProcessNode() { ReleaseFrameResources(); }

void FrameBufferPostProcessNode::ReleaseFrameResources() { HistoryGiveBack(m_heldFrame); }

void FrameBufferPostProcessNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context) return;
    const float t = context->m_time;
    // m_lastTime is the time of the last processed frame, not of the last grab: both paths below
    // move it on.
    const bool due = VideoFrameBufferNode::GrabDue(t, m_lastTime, m_frameGrabRate.GetValue());
    // With nothing held, a frame is grabbed even when grabbing is off. After a failed clone the
    // next frame tries again.
    if ((m_grabEnabled && due) || !m_heldFrame) {
        HistoryGiveBack(m_heldFrame);
        m_heldFrame = m_vision.CloneTarget(colourBuffer->GetTexture(), context);
        if (!m_heldFrame) {
            m_lastTime = t;
            return;
        }
    }
    // A fresh copy each frame: the held frame is never handed to the layer.
    ReplaceWith(colourBuffer, m_vision.CloneTarget(m_heldFrame->GetTexture(), context));
    m_lastTime = t;
}

// ---- frame loop

FrameLoopPostProcessNode::FrameLoopPostProcessNode()
{
    Scenegraph::NameParameters(*this, kFrameLoopPostProcessNodeParameters);
    m_capturingEnabled.Evaluate(0.0f);
}

FrameLoopPostProcessNode::~FrameLoopPostProcessNode() { ReleaseFrameResources(); }

void FrameLoopPostProcessNode::ReleaseFrameResources()
{
    for (D3D11::RenderTarget*& target : m_slots) HistoryGiveBack(target);
}

// Each slot is held for frameSkip + 1 frames. With 3 slots, ping-pong gives 0 1 2 2 1 0 and starts
// again, showing both ends twice: step 4 folds to 6 - 4 - 1 = 1.
uint32_t FrameLoopPostProcessNode::PlaybackSlot(uint32_t playbackCounter, uint32_t frameSkip, uint32_t bufferSize,
                                                bool pingPong)
{
    if (bufferSize == 0) return 0;
    // Widened first, as a frameSkip of 0xFFFFFFFF plus 1 would wrap to 0 in 32 bits and then be
    // divided by.
    const uint64_t step = uint64_t(frameSkip) + 1;
    uint64_t e = uint64_t(playbackCounter) / step;
    if (!pingPong) return uint32_t(e % bufferSize);
    e %= 2 * uint64_t(bufferSize);
    if (e >= bufferSize) e = 2 * uint64_t(bufferSize) - e - 1;
    return uint32_t(e);
}

void FrameLoopPostProcessNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context) return;
    const uint32_t size = std::min(m_bufferSize, kMaxFrames);
    m_bufferSize = size;
    // Slots past a shrunk loop are no longer shown.
    for (uint32_t i = size; i < kMaxFrames; ++i) HistoryGiveBack(m_slots[i]);
    if (size == 0) {
        ++m_frameCounter;
        return;
    }
    const uint64_t step = uint64_t(m_frameSkip) + 1;
    // Capture leaves the layer's image unchanged. It also runs with capturing off until slot 0 is
    // filled, so that there is something to play.
    if (m_capturingEnabled.GetValue() > 0.5f || !m_slots[0]) {
        if (m_frameCounter % step == 0) {
            D3D11::RenderTarget* copy = m_vision.CloneTarget(colourBuffer->GetTexture(), context);
            if (copy) {
                if (m_writeIndex < size) {
                    HistoryGiveBack(m_slots[m_writeIndex]);
                    m_slots[m_writeIndex++] = copy;
                } else {
                    // A sliding window of the latest frames.
                    HistoryGiveBack(m_slots[0]);
                    // Slot 0 has just been given back, and the last pointer, doubled by the shift,
                    // is overwritten next, so each target keeps one slot.
                    std::copy(m_slots + 1, m_slots + size, m_slots);
                    m_slots[size - 1] = copy;
                }
            }
        }
        ++m_frameCounter;
        // Makes playback start at slot 0 once capture ends.
        m_playbackCounter = 0;
        return;
    }
    // The next capture refills from slot 0, replacing the old frames one by one.
    m_writeIndex = 0;
    const uint32_t slot = PlaybackSlot(m_playbackCounter, m_frameSkip, size, m_pingPong != 0);
    // Slots that a short capture did not reach are empty, and the layer's own image shows there.
    if (m_slots[slot]) ReplaceWith(colourBuffer, m_vision.CloneTarget(m_slots[slot]->GetTexture(), context));
    ++m_playbackCounter;
    ++m_frameCounter;
}

} // namespace Tessarine::Fwd
