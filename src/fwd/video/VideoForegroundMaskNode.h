#pragma once
// "Video Mask": separates the moving foreground of a video from a learnt
// background, cuts it into segments tracked from frame to frame, makes
// static rigid bodies of them on the GPU and draws the video and the
// segments into the deferred G-buffer pass. It is no part of a processing
// chain: it plays its own video, does its work in a job that runs before
// the G-buffer pass (-5) is drawn, and draws in an effect element's
// callback.
//
// Everything it draws comes from the document's effect, which offers:
//   "CopyBackground"        full screen: VIDEOTEXTURE, BLURREDVIDEOTEXTURE,
//                           BACKGROUNDTEXTUREARRAY, BACKGROUNDBLURREDTEXTUREARRAY
//   "UpdateBackground"      the above, BACKGROUNDTEXTURE, PREVBACKGROUNDTEXTURE
//   "BackgroundSubtract"    the above, PREVIOUSMASKTEXTURE: the mask (red)
//   "RenderVideoGBuffers"   full screen in the G-buffer pass: VIDEOTEXTURE,
//                           SEGMENTDEPTHBUFFER and everything set before
//                           (MASKTEXTURE, SEGMENTATIONINDEXTEXTURE,
//                           SEGMENTATIONBOUNDSBUFFER once segmented)
//   "VisualiseSegmentCubes" the box drawn as kMaxSegments instances over
//                           STATICRIGIDBODYBUFFER
// What the techniques compute is the effect's.
//
// The background is a copy of the first frame, refreshed every 3 frames
// for the first 32 history writes, then every 31 frames (and every frame
// while the context time is below 0.01 s); each refresh writes one of the
// 16 history slices in rotation. When the video shows no new frame the
// mask of its last new frame stays the previous mask.
//
// The segmentation's overflow flags (label space full, segments dropped)
// are read back one frame later and logged once each time they come on.

#include "core/system/Ref.h"
#include "fwd/render/RenderJob.h"
#include "fwd/familybase/SegmentationResult.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::Core {
class Video;
}

namespace Tessarine::D3D11 {
class RenderTarget;
class StructuredBuffer;
class TextureArray;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class EffectRenderElement;
class RenderManager;
class VideoForegroundMaskNode;

class VideoForegroundMaskRenderJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 10;

    explicit VideoForegroundMaskRenderJob(VideoForegroundMaskNode* node) : m_node(node) {}
    int32_t GetPriority() override { return kPriority; }
    void Execute(RenderContext* context, RenderManager* manager) override;

    VideoForegroundMaskNode* m_node; // the owner; cleared when it goes
};

class VideoForegroundMaskNode : public Scenegraph::BaseNode {
public:
    static constexpr uint32_t kPrime = 571;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::BaseNode::kTypeId, kPrime);
    static constexpr int32_t kGBufferPass = -5;
    static constexpr uint32_t kHistorySlices = 16;
    // The video plays at this rate, looping.
    static constexpr float kVideoFrameRate = 25.0f;
    // Refresh periods (frames since the last refresh must exceed them).
    static constexpr uint32_t kEarlyRefreshFrames = 2;
    static constexpr uint32_t kLateRefreshFrames = 30;
    static constexpr uint32_t kEarlyHistoryWrites = 32;
    static constexpr float kStartTime = 0.01f;

    VideoForegroundMaskNode();
    ~VideoForegroundMaskNode() override;
    VideoForegroundMaskNode(const VideoForegroundMaskNode&) = delete;
    VideoForegroundMaskNode& operator=(const VideoForegroundMaskNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    // "Object Nodes", "Camera Node", then the node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // The pipeline of a frame (the job's work).
    void RunSegmentation(RenderContext* context, RenderManager* manager);
    // The G-buffer drawing (the element's callback's work).
    void DrawVideoGBuffers(RenderContext* context, RenderManager* manager);

    // The document's effect (a reference is held; null for none) and video
    // (not owned; null for none).
    void SetEffect(BaseShader* effect);
    BaseShader* GetEffect() const { return m_effect.Get(); }
    void SetVideo(Core::Video* video) { m_video = video; }
    Core::Video* GetVideo() const { return m_video; }

    // Logs the overflow flags of the count words copied at the last call
    // (once each time a flag comes on) and copies the result's for the
    // next call: the flags are read a frame after they were written.
    void CheckOverflow(const SegmentationResult& result);

    // Whether a frame with these counters refreshes the background.
    static bool IsRefreshDue(uint32_t framesSinceUpdate, uint32_t historyWrites, float time);

    // ---- state, for the tests
    D3D11::RenderTarget* GetCurrentBackground() const { return m_currentBackground; }
    D3D11::RenderTarget* GetOlderBackground() const { return m_olderBackground; }
    D3D11::RenderTarget* GetPreviousMask() const { return m_previousMask; }
    D3D11::RenderTarget* GetCurrentMask() const { return m_currentMask; }
    D3D11::TextureArray* GetBackgroundHistory() const { return m_backgroundHistory; }
    D3D11::TextureArray* GetBlurredHistory() const { return m_blurredHistory; }
    D3D11::RenderTarget* GetSegmentDepth() const { return m_segmentDepth; }
    const SegmentationResult& GetPreviousSegmentation() const { return m_previousSegmentation; }
    D3D11::StructuredBuffer* GetStaticBodies() const { return m_previousSegmentation.m_staticBodies; }
    uint32_t GetFramesSinceUpdate() const { return m_framesSinceUpdate; }
    uint32_t GetHistoryWrites() const { return m_historyWrites; }
    int32_t GetFrameId() const { return m_frameId; }
    // Overflow records written so far (label space, segment capacity).
    uint32_t GetOverflowRecordCount(uint32_t word) const { return word < 3 ? m_overflowRecords[word] : 0; }

    Scenegraph::NodeInput m_cameraNode{"Camera Node", 1000};
    Scenegraph::NodeInput m_objectNodes{"Object Nodes", 1000};

private:
    static bool DrawCallback(void* user, EffectRenderElement* element, RenderContext* context,
                             RenderManager* manager, int32_t passType, BaseShader* effect);
    // Whether the manager has the frame's first layer to draw into.
    static bool HasFrameTarget(const RenderManager* manager);
    void DrawInto(D3D11::RenderTarget* target, const char* technique, RenderContext* context);
    void UpdateHistory(D3D11::Texture* video, D3D11::Texture* half, bool& update, RenderContext* context);
    void UpdateBackground(bool update, RenderContext* context);
    BaseGeometry* GetBoxGeometry();

    Core::Video* m_video = nullptr;
    Core::Ref<BaseShader> m_effect;
    BaseGeometry* m_boxGeometry = nullptr; // one reference
    Core::Ref<BaseGeometry> m_instanceGeometry;
    D3D11::RenderTarget* m_currentBackground = nullptr;
    D3D11::RenderTarget* m_olderBackground = nullptr;
    D3D11::RenderTarget* m_previousMask = nullptr;
    D3D11::RenderTarget* m_currentMask = nullptr;
    D3D11::TextureArray* m_backgroundHistory = nullptr;
    D3D11::TextureArray* m_blurredHistory = nullptr;
    D3D11::RenderTarget* m_segmentDepth = nullptr;
    Core::Ref<VideoForegroundMaskRenderJob> m_renderJob;
    VisionProcessingUtils m_vision;
    SegmentationResult m_previousSegmentation;
    uint32_t m_framesSinceUpdate = 0;
    uint32_t m_historyWrites = 0;
    int32_t m_frameId = -1;
    // The count words of the last segmentation, copied for reading back.
    Core::Ref<D3D11::StructuredBuffer> m_countStaging;
    bool m_countPending = false;
    bool m_overflowShown[3] = {};
    uint32_t m_overflowRecords[3] = {};
};

} // namespace Tessarine::Fwd
