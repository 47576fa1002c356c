#pragma once
// The run-time side of "Video Loader": a video chain source playing a
// movie, a prefetched frame stream or a still image (a picture or a screen
// capture) with its own clock. Each frame it picks the frame the clock,
// offset and loop select, fetches it, and runs its chain only when that
// changes what the chain sees; frame time of skipped frames is handed to
// the chain's next run.
//
// The clock: "Locked To Timecode" plays frame Framerate x the scene time;
// "Running / Loopable" plays its own play clock, which advances while the
// node is in range and restarts at 0 on a rise of "Retrigger" through 0.5
// and when the node's frame resources are released.

#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/Parameter.h"
#include "fwd/video/VideoSourceChain.h"
#include "scenegraph/Envelope.h"

#include <cstdint>

namespace Tessarine::Core {
class Video;
}

namespace Tessarine::Fwd {

// A stream of decoded frames fetched by frame number (a prefetcher that
// decodes ahead on its own thread), as the loader plays it.
class VideoFrameStream {
public:
    virtual ~VideoFrameStream() = default;
    virtual int32_t GetFrameCount() const = 0;
    // Asks for count frames from first on to be decoded ahead.
    virtual void RequestFrames(uint32_t first, uint32_t count) = 0;
    // The slot holding the frame (waiting for its decoding when asked), or -1.
    virtual int32_t FetchFrame(uint32_t frame, bool wait) = 0;
    // The texture of a slot FetchFrame returned, or null.
    virtual D3D11::Texture* GetTexture(int32_t slot) const = 0;
    // The frames are in scaled YCoCg (HAP Q) and need converting.
    virtual bool IsYCoCg() const = 0;
};

class VideoSourceNode;
using VideoProcessingJob = VideoSourceJob<VideoSourceNode>;

class VideoSourceNode : public Scenegraph::WithParameters<VideoSourceNode, VideoChainSource> {
public:
    static constexpr uint32_t kPrime = 599;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(VideoProcessingBaseNode::kTypeId, kPrime);
    // Frames asked of the frame stream ahead of the shown one.
    static constexpr uint32_t kFramesAhead = 4;
    enum FormatConversion : int32_t { kConvertNone = 0, kConvertRGBA8 = 1, kConvertRGBA16 = 2 };
    enum UpdateTimeMode : int32_t { kLockedToTimecode = 0, kRunningLoopable = 1 };

    VideoSourceNode();
    ~VideoSourceNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void ReleaseFrameResources() override;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;
    // The mip-mapped output when built; else the image itself while a static
    // image is used without a copy; else the kept output.
    D3D11::Texture* GetOutputTexture() override;

    // The frame shown at a clip position (offset + clock, in frames). With a
    // clip (frameCount >= 0) a negative loop end means the clip's end, and
    // both loop ends are limited to the clip; past the loop end a looping
    // clip wraps into the loop and any other holds the loop end, never past
    // the clip's last frame.
    static int32_t SelectFrame(double position, int32_t loopStart, int32_t loopEnd, int32_t frameCount, bool looping);

    // Sets what plays; at most one of the three (the others are cleared).
    void SetMovie(Core::Video* movie);
    void SetFrameStream(VideoFrameStream* stream);
    void SetImage(D3D11::Texture* image);
    Core::Video* GetMovie() const { return m_movie; }
    VideoFrameStream* GetFrameStream() const { return m_frameStream; }
    D3D11::Texture* GetImage() const { return m_image; }

    // One frame's update (steps 1 to 10 of the node's frame).
    void UpdateSource(RenderContext* context, RenderManager* manager) override;
    // The job's work: the chain, with the frame time skipped frames saved.
    void RunChain(RenderContext* context) override;

    int32_t GetCurrentFrame() const { return m_currentFrame; }
    double GetPlayClock() const { return m_playClock; }
    float GetAccumulatedTime() const { return m_accumulatedTime; }
    // True when the last update used the still image without a copy.
    bool IsImageUsedDirectly() const { return m_imageUsedDirectly != 0; }

    Scenegraph::Envelope m_framerate;
    Scenegraph::Envelope m_frameOffset;
    Scenegraph::Envelope m_loopStartFrame;
    Scenegraph::Envelope m_loopEndFrame;
    Scenegraph::Envelope m_retrigger;
    Scenegraph::Envelope m_currentPlayingFrame;

    int32_t m_staticImage = 0;
    int32_t m_formatConversion = kConvertNone;
    int32_t m_allowFrameDrops = 0;
    int32_t m_flipX = 0;
    int32_t m_flipY = 0;
    int32_t m_updateTimeMode = kLockedToTimecode;
    int32_t m_looping = 1;

private:
    D3D11::Texture* SourceTexture() const;
    bool UsesImageDirectly() const;

    Core::Video* m_movie = nullptr;
    VideoFrameStream* m_frameStream = nullptr;
    D3D11::Texture* m_image = nullptr;
    VideoProcessingJob* m_job = nullptr; // one reference
    float m_accumulatedTime = 0.0f;
    int32_t m_previousFrame = -1;
    int32_t m_currentFrame = 0;
    float m_previousRetrigger = 0.0f;
    double m_playClock = 0.0;
    uint8_t m_imageUsedDirectly = 0;
};

inline constexpr Scenegraph::Parameter<VideoSourceNode> kVideoSourceNodeParameters[] = {
        {&VideoSourceNode::m_framerate, "Framerate", "25"},
        {&VideoSourceNode::m_frameOffset, "Frame Offset"},
        {&VideoSourceNode::m_loopStartFrame, "Loop Start Frame"},
        {&VideoSourceNode::m_loopEndFrame, "Loop End Frame", "-1"},
        {&VideoSourceNode::m_retrigger, "Retrigger"},
        {&VideoSourceNode::m_currentPlayingFrame, "Current Playing Frame"},
};
constexpr const auto& ParametersOf(const VideoSourceNode*) { return kVideoSourceNodeParameters; }

} // namespace Tessarine::Fwd
