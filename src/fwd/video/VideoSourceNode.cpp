/*
 * Plays a movie, a frame stream or a still image as the start of a video chain, rerunning the
 * chain when its result would change. UpdateSource works out the clock position, turns it into a
 * frame with SelectFrame, fetches that frame and decides whether to queue the job. The job calls
 * RunChain, whose run reaches ProcessImage to copy the current source texture into a borrowed
 * target. m_currentFrame carries the choice from the update to the job, and m_accumulatedTime
 * carries the time of skipped frames.
 */
#include "fwd/video/VideoSourceNode.h"

#include "core/renderer/Video.h"
#include "d3d11/GPUTimer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/familybase/VisionProcessingUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_videoSourceNodeListed =
        Scenegraph::ListParameterTable("VideoSourceNode", kVideoSourceNodeParameters);

} // namespace

namespace Gpu = Platform::Gpu;

namespace {

constexpr double kFrameSlack = 1e-3;

// Truncates toward zero and clamps before the cast, since converting an out-of-range double to an
// integer is undefined in C++.
int32_t ClampToInt(double value)
{
    // NaN is the one value that differs from itself; it becomes 0 here because clamp would let it
    // through to the cast.
    if (!(value == value)) return 0;
    constexpr double kLow = double(std::numeric_limits<int32_t>::min());
    constexpr double kHigh = double(std::numeric_limits<int32_t>::max());
    return int32_t(std::clamp(std::trunc(value), kLow, kHigh));
}

bool IsProfilerCapturing()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::GPUTimer* timer = device ? device->GetGPUTimer() : nullptr;
    return timer && timer->IsProfiling();
}

} // namespace

VideoSourceNode::VideoSourceNode() : m_job(new VideoProcessingJob(this))
{
    Scenegraph::NameParameters(*this, kVideoSourceNodeParameters);
    // Their defaults until the scene first evaluates them (a loop end of 0
    // would hold the first frame).
    for (Scenegraph::Envelope* envelope : {&m_framerate, &m_loopEndFrame})
        envelope->SetValue(envelope->GetDefaultValue());
}

// The job may still wait in a frame list that holds a usage. Detaching it first makes its Execute
// do nothing instead of calling into a destroyed node.
VideoSourceNode::~VideoSourceNode() { ReleaseVideoSourceJob(m_job); }

// The three setters store plain pointers and neither retain nor release them, so the source has to
// outlive its use by the node.
void VideoSourceNode::SetMovie(Core::Video* movie)
{
    m_movie = movie;
    m_frameStream = nullptr;
    m_image = nullptr;
}

void VideoSourceNode::SetFrameStream(VideoFrameStream* stream)
{
    m_movie = nullptr;
    m_frameStream = stream;
    m_image = nullptr;
}

void VideoSourceNode::SetImage(D3D11::Texture* image)
{
    m_movie = nullptr;
    m_frameStream = nullptr;
    m_image = image;
}

// With 25 frames, a loop from 0 to -1 and position 60, the end becomes 25: looping shows 60 % 25 =
// frame 10, while not looping stops at 25 and is pulled back to the last frame, 24.
int32_t VideoSourceNode::SelectFrame(double position, int32_t loopStart, int32_t loopEnd, int32_t frameCount,
                                     bool looping)
{
    // A hair of slack: a clock stepped by float frame times lands on whole
    // frames a little short of them (25 x 0.04f is just below 1).
    int64_t frame = ClampToInt(position + kFrameSlack);
    // The loop ends are widened to 64 bits so that end - start can't overflow when they lie near
    // opposite limits of int32_t.
    int64_t start = loopStart;
    int64_t end = loopEnd;
    const bool clip = frameCount >= 0;
    if (clip) {
        if (end < 0) end = frameCount;
        end = std::min<int64_t>(end, frameCount);
        start = std::min(start, end);
    }
    if (frame < 0) frame = 0;
    if (frame >= end) {
        if (looping) {
            const int64_t span = end - start;
            // An empty loop has no length to divide by, so it stays on its start frame.
            frame = span == 0 ? start : start + frame % span;
        } else {
            frame = end;
        }
    }
    // The clip's end is one past its last frame: hold the last frame there.
    if (clip && frameCount > 0 && frame >= frameCount) frame = frameCount - 1;
    return int32_t(
            std::clamp<int64_t>(frame, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The image can stand in for the chain's output when nothing would alter it: no child nodes, no
// linked mask or alpha image, no format conversion and no flip. It also has to be static, because
// a changing image is copied anew.
bool VideoSourceNode::UsesImageDirectly() const
{
    return GetNumChildren() == 0 && m_effectMask.GetNumLinks() == 0 && m_alphaImage.GetNumLinks() == 0
           && m_formatConversion == kConvertNone && m_image && m_staticImage && !m_flipX && !m_flipY;
}

void VideoSourceNode::UpdateSource(RenderContext* context, RenderManager* manager)
{
    SetRootSource(this);
    ClearVisited();
    const bool dirty = IsChainDirty();
    const float time = context ? context->m_time : 0.0f;
    const float frameTime = context ? context->m_deltaTime : 0.0f;
    // Leaving here skips the clock step at the end, so the play clock pauses out of range.
    // m_previousRetrigger stays as it was too, so a trigger that is still high on return counts as
    // a rise.
    if (!IsInRangeAt(time)) return;

    const float retrigger = m_retrigger.GetValue();
    // Going from 0.2 to 0.8 restarts the clock, staying at 0.8 doesn't. The reset comes before t
    // is read, so the restart shows in this same frame.
    if (retrigger >= 0.5f && m_previousRetrigger < 0.5f) m_playClock = 0.0;
    m_previousRetrigger = retrigger;
    // Both clocks count frames, not seconds: a framerate of 25 at scene time 2 gives position 50.
    const double t =
            m_updateTimeMode == kLockedToTimecode ? double(m_framerate.GetValue()) * double(time) : m_playClock;

    if (!m_movie && !m_frameStream && !m_image) {
        m_accumulatedTime = 0.0f;
        // With nothing to play the chain is still queued, and ProcessImage then leaves its output
        // unset.
        QueueVideoSourceJob(manager, m_job);
    } else {
        // A count of -1 tells SelectFrame that there is no clip to limit the loop to, as for a
        // still image.
        int32_t frameCount = -1;
        if (m_frameStream) frameCount = std::max(0, m_frameStream->GetFrameCount());
        else if (m_movie) frameCount = std::max(0, m_movie->m_frameCount);
        const int32_t frame = SelectFrame(double(m_frameOffset.GetValue()) + t, ClampToInt(m_loopStartFrame.GetValue()),
                                          ClampToInt(m_loopEndFrame.GetValue()), frameCount, m_looping != 0);
        bool missing = false;
        if (m_frameStream) {
            m_frameStream->RequestFrames(uint32_t(frame), kFramesAhead);
            // Waiting for the decoder is skipped only if drops are allowed and an earlier result
            // is there to keep showing; the first frame is therefore waited for.
            const bool wait = !(m_allowFrameDrops && m_result.Get());
            if (m_frameStream->FetchFrame(uint32_t(frame), wait) < 0) {
                // m_currentFrame is left alone for a missing frame, so it still equals
                // m_previousFrame and the late frame alone doesn't cause a run.
                missing = true;
            } else {
                m_previousFrame = m_currentFrame;
                m_currentFrame = frame;
            }
        } else if (m_movie) {
            m_movie->SetFrame(float(frame), m_framerate.GetValue(), frameTime, true);
            // The frame number is read back from the movie, so the change test below uses the
            // movie's own position rather than the requested one.
            m_currentFrame = m_movie->m_currentFrame;
        }

        const bool mustRun = m_currentFrame != m_previousFrame || (m_image && !m_staticImage) || dirty
                             || !m_result.Get() || (IsProfilerCapturing() && !m_staticImage && !missing)
                             || HasActiveExporter();
        m_imageUsedDirectly = 0;
        if (mustRun) {
            if (UsesImageDirectly()) {
                // The qualified call bypasses this class's override, which would also set the play
                // clock back to 0.
                VideoProcessingBaseNode::ReleaseFrameResources();
                m_imageUsedDirectly = 1;
            } else if (manager) {
                QueueVideoSourceJob(manager, m_job);
            }
            ClearChainDirty();
            m_previousFrame = m_currentFrame;
        } else {
            SetProcessedFlag(0);
            m_accumulatedTime += frameTime;
        }
        m_currentPlayingFrame.SetDefault(float(m_currentFrame));
        m_currentPlayingFrame.SetValue(float(m_currentFrame));
    }
    // The clock steps after the frame was chosen, so playback starts at position 0. At 25 frames
    // per second and a frame time of 0.04 it gains one frame per update.
    m_playClock += double(m_framerate.GetValue()) * double(frameTime);
}

void VideoSourceNode::ReleaseFrameResources()
{
    VideoChainSource::ReleaseFrameResources();
    m_needsProcessing = 1;
    m_playClock = 0.0;
}

void VideoSourceNode::RunChain(RenderContext* context)
{
    const bool timed = !m_image && (m_movie || m_frameStream) && context;
    const float frameTime = context ? context->m_deltaTime : 0.0f;
    // Effects in the chain see the whole time since its last run: after three skipped frames of
    // 0.04 the chain gets 0.12 + 0.04 = 0.16. A still image keeps the plain frame time.
    if (timed) context->m_deltaTime = m_accumulatedTime + frameTime;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::GPUTimer* timer = device ? device->GetGPUTimer() : nullptr;
    if (timer) timer->BeginSection("VideoProcessingChain", nullptr);
    m_result.Run(*this, context);
    if (timer) timer->EndSection();
    // The context is passed in from outside, so its own frame time is put back before anything
    // else reads it.
    if (timed) context->m_deltaTime = frameTime;
    m_accumulatedTime = 0.0f;
}

D3D11::Texture* VideoSourceNode::SourceTexture() const
{
    if (m_frameStream) {
        // UpdateSource has already asked for this frame, so the fetch doesn't wait here; a frame
        // without a slot gives null, and ProcessImage then produces nothing.
        const int32_t slot = m_frameStream->FetchFrame(uint32_t(m_currentFrame), false);
        return slot >= 0 ? m_frameStream->GetTexture(slot) : nullptr;
    }
    if (m_movie) return dynamic_cast<D3D11::Texture*>(m_movie->GetTexture());
    return m_image;
}

void VideoSourceNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget*)
{
    D3D11::Texture* source = SourceTexture();
    if (!source) return;
    Gpu::Format format = VideoChainFormat(source->GetFormat(), KeptFloatFormats::Float32Pairs);
    // An explicit conversion setting overrides the format derived from the source.
    if (m_formatConversion == kConvertRGBA8) format = Gpu::FORMAT_R8G8B8A8_UNORM;
    else if (m_formatConversion == kConvertRGBA16) format = Gpu::FORMAT_R16G16B16A16_FLOAT;
    D3D11::RenderTarget* target = BorrowVideoTarget(source->GetWidth(), source->GetHeight(), format);
    if (!target) return;
    VisionProcessingUtils& vision = GetVisionUtils();
    if (m_frameStream && m_frameStream->IsYCoCg()) {
        vision.CopyFromHAPQ(target, source, context, m_flipX != 0, m_flipY != 0);
    } else if (m_frameStream && source->GetFormat() == Gpu::FORMAT_BC4_UNORM) {
        // BC4 stores a single channel, which a plain copy would leave in red alone.
        static const int32_t kRedAsGreyOpaque[4] = {0, 0, 0, 5};
        vision.SwizzleToTarget(target, source, context, kRedAsGreyOpaque);
    } else {
        vision.CopyTarget(target, source, context, m_flipX != 0, m_flipY != 0);
    }
    // The borrowed target passes to the caller here; the early returns above leave outColour
    // untouched.
    outColour = target;
}

D3D11::Texture* VideoSourceNode::GetOutputTexture()
{
    if (!HasKeptOutput() && m_image && m_staticImage) return m_image;
    return VideoProcessingBaseNode::GetOutputTexture();
}

} // namespace Tessarine::Fwd
