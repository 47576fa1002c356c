/*
 * Keeps a chain-starting video node to one update per frame and holds the render target its chain
 * delivers. Render or ProcessFrame leads to UpdateSourceOnce, which calls the subclass's
 * UpdateSource; a job queued there later calls RunChain, and that fills the VideoChainResult.
 * Targets come from the device's cache through BorrowVideoTarget and go back through
 * ReturnVideoTarget, so whoever holds the pointer last has to return it.
 */
#include "fwd/video/VideoSourceChain.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

// Graph building marks the scene-level nodes that something reads.
constexpr int32_t kSourceNeededByGraph = 2;

D3D11::RenderTargetCache* VideoTargetCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

} // namespace

void QueueVideoSourceJob(RenderManager* manager, RenderJob* job)
{
    // A job in a list holds a usage until the frame's lists are emptied.
    if (manager && job && job->GetUsageCount() == 0) manager->AddPreRenderOperation(job);
}

void QueueVideoSourceJob(RenderPass* pass, RenderJob* job)
{
    if (pass && job && job->GetUsageCount() == 0) pass->AddPostRenderJob(job);
}

// Taking the pointer by reference lets it be nulled here, so returning the same variable twice
// does nothing the second time. The pointer is nulled even when no device is left to take the
// target.
void ReturnVideoTarget(D3D11::RenderTarget*& target)
{
    if (!target) return;
    if (D3D11::RenderTargetCache* cache = VideoTargetCache()) cache->UnlockRenderTarget(target);
    target = nullptr;
}

D3D11::RenderTarget* BorrowVideoTarget(uint32_t width, uint32_t height, Gpu::Format format)
{
    D3D11::RenderTargetCache* cache = VideoTargetCache();
    if (!cache || width == 0 || height == 0) return nullptr;
    return cache->GetRenderTarget(int32_t(width), int32_t(height), format, 1);
}

// The caller owns the returned target and has to give it back. If the push fails, draw is skipped
// and the target comes back cleared rather than null.
D3D11::RenderTarget* DrawOverClearVideoTarget(const D3D11::Texture* image, const std::function<void()>& draw)
{
    if (!image) return nullptr;
    D3D11::RenderTarget* target = BorrowVideoTarget(image->GetWidth(), image->GetHeight(), Gpu::FORMAT_R8G8B8A8_UNORM);
    if (!target) return nullptr;
    target->Clear(0.0f, 0.0f, 0.0f, 0.0f);
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (device && device->PushRenderTargets(&target, 1, nullptr, false)) {
        draw();
        device->PopRenderTargets();
    }
    return target;
}

Gpu::Format VideoChainFormat(Gpu::Format source, KeptFloatFormats kept)
{
    switch (source) {
    case Gpu::FORMAT_R16G16B16A16_UNORM:
    case Gpu::FORMAT_R16G16B16A16_FLOAT:
        return Gpu::FORMAT_R16G16B16A16_FLOAT;
    case Gpu::FORMAT_R16G16_UNORM:
    case Gpu::FORMAT_R16G16_FLOAT:
        return Gpu::FORMAT_R16G16_FLOAT;
    case Gpu::FORMAT_R32G32B32A32_FLOAT:
    case Gpu::FORMAT_R32G32_FLOAT:
        // With Float32Pairs, R32G32_FLOAT stays as it is while R32_FLOAT below still becomes
        // R8G8B8A8_UNORM; with None both become R8G8B8A8_UNORM.
        return kept != KeptFloatFormats::None ? source : Gpu::FORMAT_R8G8B8A8_UNORM;
    case Gpu::FORMAT_R32_FLOAT:
    case Gpu::FORMAT_R16_FLOAT:
        return kept == KeptFloatFormats::All ? source : Gpu::FORMAT_R8G8B8A8_UNORM;
    default:
        return Gpu::FORMAT_R8G8B8A8_UNORM;
    }
}

void VideoChainResult::Run(VideoProcessingBaseNode& source, RenderContext* context)
{
    // The old targets go back before the pointers are overwritten, otherwise nothing could unlock
    // them any more; the cache also has them again while the chain runs.
    Return();
    D3D11::RenderTarget* colour = nullptr;
    D3D11::RenderTarget* second = nullptr;
    source.Process(context, colour, second, nullptr, nullptr);
    m_target = colour;
    // The second image is either held or returned at once; dropping the pointer would leave its
    // target locked in the cache.
    if (m_keepSecond) m_second = second;
    else ReturnVideoTarget(second);
}

void VideoChainSource::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    if (m_enabled) UpdateSourceOnce(context, manager);
    VideoProcessingBaseNode::Render(context, manager);
}

void VideoChainSource::ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    VideoProcessingBaseNode::ProcessFrame(context, manager);
    if (m_enabled && (m_graphWord & kSourceNeededByGraph)) UpdateSourceOnce(context, manager);
}

void VideoChainSource::UpdateSourceOnce(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    // A source below the root that the graph also reads is reached both
    // ways in a frame; its clock and its chain advance once.
    if (context && !m_frame.First(*context)) return;
    // Without a context the once-per-frame test is skipped, so such a call updates the source
    // again.
    UpdateSource(static_cast<RenderContext*>(context), static_cast<RenderManager*>(manager));
}

void VideoChainSource::ReleaseFrameResources()
{
    VideoProcessingBaseNode::ReleaseFrameResources();
    m_result.Return();
}

} // namespace Tessarine::Fwd
