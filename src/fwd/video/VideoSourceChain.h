#pragma once
// What the video chain sources share: borrowing and returning the chain's
// render targets, the chain format a source texture is copied into, the
// held result of the last chain run and the job that runs a source's chain
// inside the frame.
//
//   VideoChainResult m_result;                 // in the source
//   VideoSourceJob<MySource>* m_job;           // Execute calls RunChain
//   void MySource::RunChain(RenderContext* c) { m_result.Run(*this, c); }

#include "fwd/render/RenderJob.h"
#include "scenegraph/OncePerFrame.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>
#include <functional>

namespace Tessarine::D3D11 {
class RenderTarget;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class RenderContext;
class RenderManager;

class RenderPass;

// Queues a source's job as a pre-render operation of the frame, or as a
// post job of the pass, unless it waits in a list already: a source reached
// both by the scene walk and by the processing pass runs its chain once.
void QueueVideoSourceJob(RenderManager* manager, RenderJob* job);
void QueueVideoSourceJob(RenderPass* pass, RenderJob* job);

// Gives the target back to the device's render-target cache; it becomes null.
void ReturnVideoTarget(D3D11::RenderTarget*& target);
// A target of the cache (one sample), or null without a device.
D3D11::RenderTarget* BorrowVideoTarget(uint32_t width, uint32_t height, Platform::Gpu::Format format);
// A target of the cache of the image's size in R8G8B8A8_UNORM, cleared to
// transparent black, with draw run while it is pushed as the only target:
// the marks of the point nodes. Null without a device or an image.
D3D11::RenderTarget* DrawOverClearVideoTarget(const D3D11::Texture* image, const std::function<void()>& draw);
// Which float formats a source keeps as they are when it copies them into
// its chain: none, the four- and two-channel 32-bit ones, or those and the
// one-channel R32_FLOAT and R16_FLOAT.
enum class KeptFloatFormats { None, Float32Pairs, All };
// The chain format of a source texture: 16-bit RGBA becomes
// R16G16B16A16_FLOAT, two-channel 16-bit R16G16_FLOAT, the kept float
// formats stay, everything else becomes R8G8B8A8_UNORM.
Platform::Gpu::Format VideoChainFormat(Platform::Gpu::Format source, KeptFloatFormats kept);

// The colour image a source's last chain run delivered, held until the
// next run or Return.
class VideoChainResult {
public:
    VideoChainResult() = default;
    ~VideoChainResult() { Return(); }
    VideoChainResult(const VideoChainResult&) = delete;
    VideoChainResult& operator=(const VideoChainResult&) = delete;

    // Returns the held result, runs the chain from no input, holds its
    // colour image and returns its second one (or holds it too, for a
    // source of two images).
    void Run(VideoProcessingBaseNode& source, RenderContext* context);
    void Return()
    {
        ReturnVideoTarget(m_target);
        ReturnVideoTarget(m_second);
    }
    D3D11::RenderTarget* Get() const { return m_target; }
    D3D11::RenderTarget* GetSecond() const { return m_second; }
    void SetKeepSecond(bool keep) { m_keepSecond = keep; }

private:
    D3D11::RenderTarget* m_target = nullptr;
    D3D11::RenderTarget* m_second = nullptr;
    bool m_keepSecond = false;
};

// A video node that starts chains: each frame the scene walk (Render) or,
// when something reads the node, the processing pass (ProcessFrame) calls
// its UpdateSource once, which decides whether to queue the job that runs its
// chain; the chain's colour result is held until the next run or until the
// node's frame resources go back.
class VideoChainSource : public VideoProcessingBaseNode {
public:
    // When enabled: UpdateSource, then the base's.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // The base's, then UpdateSource when enabled and read by the graph.
    void ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // The base's, and the held chain result goes back.
    void ReleaseFrameResources() override;

    virtual void UpdateSource(RenderContext* context, RenderManager* manager) = 0;
    // The job's work: the chain from no input, its colour result held.
    virtual void RunChain(RenderContext* context) { m_result.Run(*this, context); }
    D3D11::RenderTarget* GetChainResult() const { return m_result.Get(); }

protected:
    VideoChainResult m_result;

private:
    void UpdateSourceOnce(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager);

    Scenegraph::OncePerFrame m_frame;
};

// Runs the node's chain (its RunChain) when the frame reaches the job. The
// node owns the job (one reference) and clears m_node when it goes.
template <class Node>
class VideoSourceJob : public RenderJob {
public:
    explicit VideoSourceJob(Node* node, int32_t priority = kDefaultPriority) : m_node(node), m_priority(priority) {}
    int32_t GetPriority() override { return m_priority; }
    void Execute(RenderContext* context, RenderManager*) override
    {
        if (m_node) m_node->RunChain(context);
    }

    Node* m_node;
    int32_t m_priority;
};

// Releases a job made by a source's constructor, detaching it first.
template <class Job>
void ReleaseVideoSourceJob(Job*& job)
{
    if (!job) return;
    job->m_node = nullptr;
    job->Release();
    job = nullptr;
}

} // namespace Tessarine::Fwd
