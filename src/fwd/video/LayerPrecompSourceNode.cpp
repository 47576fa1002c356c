#include "fwd/video/LayerPrecompSourceNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"

namespace Tessarine::Fwd {

namespace {

// Graph building marks the scene-level nodes that something reads.
constexpr int32_t kNeededByGraph = 2;

void Return(D3D11::RenderTarget*& target)
{
    if (!target) return;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr)
        cache->UnlockRenderTarget(target);
    target = nullptr;
}

} // namespace

void LayerPrecompProcessingJob::Execute(RenderContext* context, RenderManager*)
{
    if (m_node) m_node->RunChain(context);
}

LayerPrecompSourceNode::LayerPrecompSourceNode() : m_job(new LayerPrecompProcessingJob(this)) {}

LayerPrecompSourceNode::~LayerPrecompSourceNode()
{
    Return(m_chainResult);
    Return(m_frame);
    m_job->m_node = nullptr;
    m_job->Release();
}

void LayerPrecompSourceNode::SetFrame(D3D11::RenderTarget* frame)
{
    if (m_frame != frame) Return(m_frame);
    m_frame = frame;
}

void LayerPrecompSourceNode::EvaluateEnvelopes(float time)
{
    for (Scenegraph::Envelope* envelope : {&m_timeOffset, &m_playbackSpeed, &m_updateActive}) envelope->Evaluate(time);
}

int32_t LayerPrecompSourceNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t count = VideoProcessingBaseNode::GetEnvelopes(out);
    out.PushBack(&m_updateActive);
    out.PushBack(&m_timeOffset);
    out.PushBack(&m_playbackSpeed);
    return count + 3;
}

void LayerPrecompSourceNode::UpdateSource(RenderManager* manager)
{
    SetRootSource(this);
    if (!m_frame || !manager) {
        SetProcessedFlag(0);
        return;
    }
    manager->AddPreRenderOperation(m_job);
    ClearChainDirty();
}

void LayerPrecompSourceNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    if (m_enabled) UpdateSource(static_cast<RenderManager*>(manager));
    VideoProcessingBaseNode::Render(context, manager);
}

void LayerPrecompSourceNode::ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    VideoProcessingBaseNode::ProcessFrame(context, manager);
    if (m_enabled && (m_graphWord & kNeededByGraph)) UpdateSource(static_cast<RenderManager*>(manager));
}

void LayerPrecompSourceNode::ReleaseFrameResources()
{
    VideoProcessingBaseNode::ReleaseFrameResources();
    Return(m_chainResult);
    Return(m_frame);
}

void LayerPrecompSourceNode::ProcessImage(RenderContext*, D3D11::RenderTarget*& outColour, D3D11::RenderTarget*)
{
    // The chain's images are the chain's own: the layer frame stays held.
    outColour = CopyTarget(m_frame);
}

void LayerPrecompSourceNode::RunChain(RenderContext* context)
{
    Return(m_chainResult);
    D3D11::RenderTarget* colour = nullptr;
    D3D11::RenderTarget* second = nullptr;
    Process(context, colour, second, nullptr, nullptr);
    m_chainResult = colour;
    Return(second);
}

} // namespace Tessarine::Fwd
