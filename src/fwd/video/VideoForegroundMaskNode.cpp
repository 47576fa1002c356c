/*
 * Derives a foreground mask from a video by comparing it with a learnt background, splits the mask
 * into segments and draws the video and the segment boxes in the G-buffer pass. Render advances
 * the video and registers two things with that pass: a pre-render job, which leads to
 * RunSegmentation, and a render element, whose callback leads to DrawVideoGBuffers. The job
 * produces the segment depth and static bodies that the callback draws. Backgrounds, history
 * arrays, masks and the last segmentation carry over from run to run, and ReleaseFrameResources
 * drops them together so that learning starts afresh.
 */
#include "fwd/video/VideoForegroundMaskNode.h"

#include "core/renderer/Video.h"
#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "fwd/familybase/VideoFilterSupport.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

namespace Tessarine::Fwd {

namespace {

namespace Gpu = Platform::Gpu;
const char* const kForegroundMaskSource = "VideoForegroundMaskNode";

// An effect that lacks the semantic is passed over silently, so a replaced effect need not declare
// every input. The two helpers below work the same way.
void ForegroundMaskTexture(BaseShader* effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetTexture(texture);
}

void ForegroundMaskArray(BaseShader* effect, const char* semantic, D3D11::TextureArray* array)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetTextureArray(array);
}

void ForegroundMaskBuffer(BaseShader* effect, const char* semantic, D3D11::StructuredBuffer* buffer)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetStructuredBuffer(buffer);
}

// Nulls the caller's pointer too, so the release paths can call this on members that are already
// empty.
void ForegroundMaskGiveBack(D3D11::RenderTarget*& target)
{
    if (D3D11::RenderTargetCache* cache = VideoFilterSupport::FrameCache(); cache && target)
        cache->UnlockRenderTarget(target);
    target = nullptr;
}

void ForegroundMaskGiveBackArray(D3D11::TextureArray*& array)
{
    if (D3D11::RenderTargetCache* cache = VideoFilterSupport::FrameCache(); cache && array)
        cache->UnlockTextureArray(array);
    array = nullptr;
}

// Gives null without a cache or when the cache has no target to hand out; callers test for it. The
// target goes back through ForegroundMaskGiveBack.
D3D11::RenderTarget* ForegroundMaskBorrow(int32_t width, int32_t height)
{
    D3D11::RenderTargetCache* cache = VideoFilterSupport::FrameCache();
    return cache ? cache->GetRenderTarget(width, height, Gpu::FORMAT_R8G8B8A8_UNORM, 1) : nullptr;
}

// Holds kHistorySlices images of the same size, one for each remembered background.
D3D11::TextureArray* ForegroundMaskBorrowArray(int32_t width, int32_t height)
{
    D3D11::RenderTargetCache* cache = VideoFilterSupport::FrameCache();
    return cache ? cache->GetTextureArray(width, height, VideoForegroundMaskNode::kHistorySlices,
                                          Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_R8G8B8A8_UNORM, false, 1, false, 0,
                                          0)
                 : nullptr;
}

// The messages of the count buffer's overflow words.
const char* const kOverflowMessages[3] = {
        nullptr, "the mask has more foreground pixels than the segment labels hold; the rest is not segmented",
        "more segments than the map and the bodies hold; the rest are dropped"};

} // namespace

// The node is null once its destructor has run, and a job still queued then does nothing.
void VideoForegroundMaskRenderJob::Execute(RenderContext* context, RenderManager* manager)
{
    if (m_node) m_node->RunSegmentation(context, manager);
}

VideoForegroundMaskNode::VideoForegroundMaskNode() : m_renderJob(new VideoForegroundMaskRenderJob(this))
{
    m_instanceGeometry.Reset(new BaseGeometry());
    // This geometry serves as the instance count for DrawInstanced: one box instance for each
    // possible segment, however many were found.
    m_instanceGeometry->m_vertexCount = m_instanceGeometry->m_primitiveCount = SegmentationResult::kMaxSegments;
}

VideoForegroundMaskNode::~VideoForegroundMaskNode()
{
    // The link is cut first, so that a pass still holding the job cannot reach a node that is
    // being destroyed.
    m_renderJob->m_node = nullptr;
    ReleaseFrameResources();
    if (m_boxGeometry) m_boxGeometry->Release();
}

void VideoForegroundMaskNode::SetEffect(BaseShader* effect) { m_effect = Core::Ref<BaseShader>::Share(effect); }

int32_t VideoForegroundMaskNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_objectNodes);
    out.PushBack(&m_cameraNode);
    return 2 + Scenegraph::BaseNode::GetNodeInputs(out);
}

// Gives up the learnt state as a whole. RunSegmentation calls this too when the video changes
// size, so it must leave the node ready to run again at once.
void VideoForegroundMaskNode::ReleaseFrameResources()
{
    ForegroundMaskGiveBack(m_currentBackground);
    // The older background belongs to the learnt state as well: a model
    // started again must not blend with a stale one.
    ForegroundMaskGiveBack(m_olderBackground);
    ForegroundMaskGiveBack(m_previousMask);
    ForegroundMaskGiveBack(m_currentMask);
    ForegroundMaskGiveBackArray(m_backgroundHistory);
    ForegroundMaskGiveBackArray(m_blurredHistory);
    ForegroundMaskGiveBack(m_segmentDepth);
    m_previousSegmentation.Release();
    // A count copied before the release belongs to the old state and is not to be read as an
    // answer for the new one.
    m_countPending = false;
    Scenegraph::BaseNode::ReleaseFrameResources();
}

// Three cases call for a refresh: a long time without one, a shorter time while the history is
// still young, and the start of the timeline. The comparisons are strict. The run that refreshes
// leaves the counter at 1, so the late case comes due kLateRefreshFrames + 1 runs after it.
bool VideoForegroundMaskNode::IsRefreshDue(uint32_t framesSinceUpdate, uint32_t historyWrites, float time)
{
    return framesSinceUpdate > kLateRefreshFrames ||
           (historyWrites < kEarlyHistoryWrites && framesSinceUpdate > kEarlyRefreshFrames) || time < kStartTime;
}

bool VideoForegroundMaskNode::HasFrameTarget(const RenderManager* manager)
{
    return manager && manager->GetRenderLayerCount() > 0 && manager->GetRenderLayer(0);
}

// Made on first use, since it needs the GPU device; without one the result is null and the next
// call tries again. The node owns the geometry and releases it in its destructor.
BaseGeometry* VideoForegroundMaskNode::GetBoxGeometry()
{
    if (!m_boxGeometry && D3D11::RenderDevice::GetGpuDevice())
        m_boxGeometry = CreateBoxGeometry(false, true, 1.0f, false, 1.0f, 1.0f);
    return m_boxGeometry;
}

void VideoForegroundMaskNode::Render(Scenegraph::RenderContext* sceneContext, Scenegraph::BaseRenderManager* sceneManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(sceneManager);
    if (!m_enabled || !context || !manager || !m_effect || !m_video) return;
    RenderPass* gbuffer = manager->GetRenderPass(kGBufferPass);
    // The full-screen triangle comes with the vision effect.
    BaseGeometry* fullScreen = m_vision.GetMainEffect() ? m_vision.GetFullScreenTriangle() : nullptr;
    if (!gbuffer || !fullScreen) return;

    // Noted before SetFrame moves the video on. RunSegmentation compares it with the frame current
    // by then, and equal values mean that no new video frame arrived.
    m_frameId = m_video->m_currentFrame;
    // Time in seconds times the rate gives the frame position, so the video follows the context's
    // time and not the number of rendered frames.
    m_video->SetFrame(context->m_time * kVideoFrameRate, kVideoFrameRate, context->m_deltaTime, true);

    if (EffectRenderElement* element = manager->AddEffectRenderElement(context, fullScreen, m_effect.Get())) {
        element->m_callback = &DrawCallback;
        element->m_callbackUser = this;
        element->m_node = this;
        element->m_frustumCull = false;
        element->m_castsShadows = false;
        element->m_blended = false;
        element->m_depthSorted = false;
        // Drawn in the G-buffer pass alone; the callback draws everything.
        element->AddPassOverride(kGBufferPass, m_effect->GetTechnique("RenderVideoGBuffers"));
    }
    // Added even when no render element could be had, so the background keeps learning without the
    // drawing.
    gbuffer->AddPreRenderJob(m_renderJob.Get());
}

// A static function, because the element stores a plain pointer; the node comes back through the
// user argument. Passes other than the G-buffer pass draw nothing.
bool VideoForegroundMaskNode::DrawCallback(void* user, EffectRenderElement*, RenderContext* context,
                                           RenderManager* manager, int32_t passType, BaseShader*)
{
    if (user && passType == kGBufferPass) static_cast<VideoForegroundMaskNode*>(user)->DrawVideoGBuffers(context, manager);
    return false;
}

// Tests its inputs again, because the drawing happens later than Render and the video's texture
// may not be there.
void VideoForegroundMaskNode::DrawVideoGBuffers(RenderContext* context, RenderManager* manager)
{
    BaseShader* effect = m_effect.Get();
    BaseGeometry* fullScreen = m_vision.GetFullScreenTriangle();
    if (!m_video || !effect || !context || !fullScreen || !HasFrameTarget(manager)) return;
    auto* video = dynamic_cast<D3D11::Texture*>(m_video->GetTexture());
    if (!video) return;
    ForegroundMaskTexture(effect, "VIDEOTEXTURE", video);
    // Null when the last run stopped early, since RunSegmentation gives the old depth back before
    // it makes a new one.
    ForegroundMaskTexture(effect, "SEGMENTDEPTHBUFFER", VideoFilterSupport::TextureOf(m_segmentDepth));
    if (effect->SetTechnique(effect->GetTechnique("RenderVideoGBuffers"))) fullScreen->Render(context, effect);
    D3D11::StructuredBuffer* bodies = GetStaticBodies();
    BaseGeometry* box = GetBoxGeometry();
    if (bodies && box && effect->SetTechnique(effect->GetTechnique("VisualiseSegmentCubes"))) {
        ForegroundMaskBuffer(effect, "STATICRIGIDBODYBUFFER", bodies);
        box->DrawInstanced(context, effect, m_instanceGeometry.Get(), 0);
        // Unbound after the draw, so that the effect does not go on naming a buffer which the next
        // run replaces.
        ForegroundMaskBuffer(effect, "STATICRIGIDBODYBUFFER", nullptr);
    }
}

// Draws one full-screen pass of the named technique into the target. Textures must be bound
// beforehand. The checks come before the push, so that each successful push meets its pop; on
// failure the target keeps what it held.
void VideoForegroundMaskNode::DrawInto(D3D11::RenderTarget* target, const char* technique, RenderContext* context)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    BaseShader* effect = m_effect.Get();
    BaseGeometry* fullScreen = m_vision.GetFullScreenTriangle();
    if (!device || !effect || !target || !fullScreen || !effect->SetTechnique(effect->GetTechnique(technique))) return;
    if (!device->PushRenderTargets(&target, 1, nullptr, false)) return;
    fullScreen->Render(context, effect);
    device->PopRenderTargets();
}

// Keeps a ring of past video images, one array at full size and one from the smoothed half-size
// image. Both arrays are written at the same slice, so a slice number names the same moment in
// each.
void VideoForegroundMaskNode::UpdateHistory(D3D11::Texture* video, D3D11::Texture* half, bool& update,
                                            RenderContext* context)
{
    if (!m_backgroundHistory || !m_blurredHistory) {
        // One array without the other is of no use, so a half-made pair is given back and both are
        // borrowed anew.
        ForegroundMaskGiveBackArray(m_backgroundHistory);
        ForegroundMaskGiveBackArray(m_blurredHistory);
        m_backgroundHistory = ForegroundMaskBorrowArray(int32_t(video->GetWidth()), int32_t(video->GetHeight()));
        m_blurredHistory = ForegroundMaskBorrowArray(int32_t(half->GetWidth()), int32_t(half->GetHeight()));
        if (!m_backgroundHistory || !m_blurredHistory) {
            ForegroundMaskGiveBackArray(m_backgroundHistory);
            ForegroundMaskGiveBackArray(m_blurredHistory);
            return;
        }
        for (D3D11::TextureArray* array : {m_backgroundHistory, m_blurredHistory})
            if (D3D11::RenderTarget* all = array->GetRenderTarget()) all->Clear(0.0f, 0.0f, 0.0f, 0.0f);
        // Each slice starts as the present image, so that comparisons with the history never meet
        // an empty slice.
        for (uint32_t slice = 0; slice < kHistorySlices; ++slice) {
            m_vision.CopyTarget(m_backgroundHistory->GetSliceRenderTarget(slice), video, context, false, false);
            m_vision.CopyTarget(m_blurredHistory->GetSliceRenderTarget(slice), half, context, false, false);
        }
        m_historyWrites = 1;
        // Reaches the caller by reference: the history has just been seeded, so UpdateBackground
        // does not refresh an existing background in the same run.
        update = false;
    } else if (update) {
        // The write count modulo the number of slices picks the oldest slice. Seeding counts as
        // one write, and when the count reaches kHistorySlices the index wraps to 0.
        const uint32_t slice = m_historyWrites % kHistorySlices;
        m_vision.CopyTarget(m_backgroundHistory->GetSliceRenderTarget(slice), video, context, false, false);
        m_vision.CopyTarget(m_blurredHistory->GetSliceRenderTarget(slice), half, context, false, false);
        ++m_historyWrites;
    }
}

// Needs a video with a texture, which RunSegmentation has checked. The targets rotate: the first
// run makes A; the first refresh makes B with CopyBackground, as there is no older one yet; the
// second makes C with UpdateBackground from A and B, gives A back and keeps B as the older.
void VideoForegroundMaskNode::UpdateBackground(bool update, RenderContext* context)
{
    BaseShader* effect = m_effect.Get();
    auto* video = dynamic_cast<D3D11::Texture*>(m_video->GetTexture());
    const int32_t width = int32_t(video->GetWidth()), height = int32_t(video->GetHeight());
    if (!m_currentBackground) {
        if ((m_currentBackground = ForegroundMaskBorrow(width, height))) {
            m_currentBackground->Clear(0.0f, 0.0f, 0.0f, 0.0f);
            DrawInto(m_currentBackground, "CopyBackground", context);
        }
    } else if (update) {
        // Drawn into a fresh target because the current background is an input of the same pass.
        if (D3D11::RenderTarget* next = ForegroundMaskBorrow(width, height)) {
            next->Clear(0.0f, 0.0f, 0.0f, 0.0f);
            ForegroundMaskTexture(effect, "PREVBACKGROUNDTEXTURE", VideoFilterSupport::TextureOf(m_olderBackground));
            ForegroundMaskTexture(effect, "BACKGROUNDTEXTURE", m_currentBackground->GetTexture());
            DrawInto(next, m_olderBackground ? "UpdateBackground" : "CopyBackground", context);
            ForegroundMaskGiveBack(m_olderBackground);
            m_olderBackground = m_currentBackground;
            m_currentBackground = next;
            // Reset only once the new background is in place; a failed borrow leaves the counter
            // running.
            m_framesSinceUpdate = 0;
        }
    }
    // Bound again after the rotation, since the effect may still name the target just given back.
    ForegroundMaskTexture(effect, "BACKGROUNDTEXTURE", VideoFilterSupport::TextureOf(m_currentBackground));
    ForegroundMaskTexture(effect, "PREVBACKGROUNDTEXTURE", VideoFilterSupport::TextureOf(m_olderBackground));
}

// Reads the overflow words that the previous call copied, then queues a copy of this result's
// count, so a warning comes one run late. The copy goes through a staging buffer because the CPU
// reads it there.
void VideoForegroundMaskNode::CheckOverflow(const SegmentationResult& result)
{
    if (!m_countStaging) {
        Core::Ref<D3D11::StructuredBuffer> staging(new D3D11::StructuredBuffer());
        if (!staging->CreateStaging(4, 4)) return;
        m_countStaging = std::move(staging);
    }
    if (m_countPending) {
        if (const auto* words = static_cast<const uint32_t*>(m_countStaging->LockRead(true))) {
            // Both this array and the messages are indexed by word number, so the label word must
            // be 1 and the segment word 2; entry 0 is unused.
            bool flags[3] = {false, words[SegmentationResult::kLabelOverflowWord] != 0,
                             words[SegmentationResult::kSegmentOverflowWord] != 0};
            m_countStaging->Unlock();
            for (uint32_t word : {SegmentationResult::kLabelOverflowWord, SegmentationResult::kSegmentOverflowWord}) {
                // Warns when an overflow begins, not while it lasts: the readings 0, 1, 1, 0, 1
                // give two warnings.
                if (flags[word] && !m_overflowShown[word]) {
                    TESS_LOG(Core::LogLevel::Warning, kForegroundMaskSource, "") << kOverflowMessages[word];
                    ++m_overflowRecords[word];
                }
                m_overflowShown[word] = flags[word];
            }
        }
        m_countPending = false;
    }
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (gpu && result.m_count && result.m_count->GetBuffer() && m_countStaging->GetBuffer()) {
        gpu->CopyResource(m_countStaging->GetBuffer(), result.m_count->GetBuffer());
        m_countPending = true;
    }
}

// One run in fixed order: prepare the smoothed images, update history and background, rotate the
// masks, subtract, then segment and match against the last result. The members that carry over are
// replaced only after the steps that read them.
void VideoForegroundMaskNode::RunSegmentation(RenderContext* context, RenderManager* manager)
{
    BaseShader* effect = m_effect.Get();
    if (!m_video || !effect || !context || !HasFrameTarget(manager)) return;
    auto* video = dynamic_cast<D3D11::Texture*>(m_video->GetTexture());
    if (!video) return;

    // A video of another size starts the learnt state again.
    if (m_currentBackground && (m_currentBackground->GetWidth() != video->GetWidth() ||
                                m_currentBackground->GetHeight() != video->GetHeight()))
        ReleaseFrameResources();
    ForegroundMaskGiveBack(m_segmentDepth);
    ForegroundMaskTexture(effect, "VIDEOTEXTURE", video);
    D3D11::RenderTarget* half = m_vision.PyrDownsample(video, context, 0);
    if (half) {
        m_vision.SmoothInPlace(half, context);
        m_vision.SmoothInPlace(half, context);
    }
    D3D11::RenderTarget* blurred = m_vision.Smooth(video, context, nullptr);
    // Both images are needed further on, so whichever was made goes back. This exit leaves the
    // masks, the history and the refresh counter as they were.
    if (!half || !blurred) {
        ForegroundMaskGiveBack(half);
        ForegroundMaskGiveBack(blurred);
        return;
    }
    ForegroundMaskTexture(effect, "BLURREDVIDEOTEXTURE", blurred->GetTexture());

    bool update = IsRefreshDue(m_framesSinceUpdate, m_historyWrites, context->m_time);
    UpdateHistory(video, half->GetTexture(), update, context);
    ForegroundMaskArray(effect, "BACKGROUNDTEXTUREARRAY", m_backgroundHistory);
    ForegroundMaskArray(effect, "BACKGROUNDBLURREDTEXTUREARRAY", m_blurredHistory);
    UpdateBackground(update, context);

    // Without a new video frame the mask of the last new one stays the
    // previous mask.
    if (m_video->m_currentFrame == m_frameId && m_previousMask) {
        ForegroundMaskGiveBack(m_currentMask);
    } else {
        // Also taken for a repeated video frame while there is no previous mask. The first run
        // makes M1; a second on the same frame moves M1 to previous; a third keeps M1 there and
        // discards the second run's mask.
        ForegroundMaskGiveBack(m_previousMask);
        m_previousMask = m_currentMask;
        m_currentMask = nullptr;
    }
    ForegroundMaskTexture(effect, "PREVIOUSMASKTEXTURE", VideoFilterSupport::TextureOf(m_previousMask));
    if ((m_currentMask = ForegroundMaskBorrow(int32_t(video->GetWidth()), int32_t(video->GetHeight())))) {
        DrawInto(m_currentMask, "BackgroundSubtract", context);
        // Closing fills small gaps in the mask before it is segmented, so that one object breaks
        // into fewer pieces.
        m_vision.MorphologicalClose(m_currentMask, context);
        ForegroundMaskTexture(effect, "MASKTEXTURE", m_currentMask->GetTexture());

        GpuMarker marker("Segmentation");
        SegmentationResult result = m_vision.GenerateSegments(m_currentMask->GetTexture(), context);
        ForegroundMaskTexture(effect, "SEGMENTATIONINDEXTEXTURE", VideoFilterSupport::TextureOf(result.m_segmentIndex));
        ForegroundMaskBuffer(effect, "SEGMENTATIONBOUNDSBUFFER", result.m_bounds);
        // Matching needs the last run's segment index, and the static bodies need its whole
        // result, so m_previousSegmentation must stay untouched until both are done.
        m_vision.MatchSegments(result, m_previousSegmentation.m_segmentIndex, context);
        result.m_staticBodies = m_vision.GenerateGPUStaticBodiesFromSegments(result, m_previousSegmentation, context);
        m_segmentDepth = m_vision.GenerateSegmentDepthBuffer(result, m_currentMask->GetTexture(), context);
        CheckOverflow(result);
        m_previousSegmentation.Release();
        // Kept for the next run's matching, so the result is not released here.
        m_previousSegmentation = result;
    }

    ForegroundMaskGiveBack(half);
    ForegroundMaskGiveBack(blurred);
    // Counts completed runs, not video frames; a refresh in this run therefore ends with the
    // counter at 1.
    ++m_framesSinceUpdate;
}

} // namespace Tessarine::Fwd
