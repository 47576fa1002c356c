/*
 * Feeds a layer's rendered frame into the video chain. SetFrame stores the target, UpdateSource
 * queues the job while one is held, and ProcessImage then gives the chain a copy to work on. The
 * node keeps the target until it is replaced, its frame resources are released or the node is
 * destroyed.
 */
#include "fwd/video/LayerPrecompSourceNode.h"

#include "d3d11/RenderTarget.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_layerPrecompSourceNodeListed =
        Scenegraph::ListParameterTable("LayerPrecompSourceNode", kLayerPrecompSourceNodeParameters);

} // namespace

LayerPrecompSourceNode::LayerPrecompSourceNode() : m_job(new LayerPrecompProcessingJob(this))
{
    Scenegraph::NameParameters(*this, kLayerPrecompSourceNodeParameters);
}

LayerPrecompSourceNode::~LayerPrecompSourceNode()
{
    ReturnVideoTarget(m_frame);
    ReleaseVideoSourceJob(m_job);
}

void LayerPrecompSourceNode::SetFrame(D3D11::RenderTarget* frame)
{
    // Setting the target already held must not return it to the cache, because the node goes on
    // using it.
    if (m_frame != frame) ReturnVideoTarget(m_frame);
    m_frame = frame;
}

void LayerPrecompSourceNode::EvaluateEnvelopes(float time)
{
    for (Scenegraph::Envelope* envelope : {&m_timeOffset, &m_playbackSpeed, &m_updateActive}) envelope->Evaluate(time);
}

void LayerPrecompSourceNode::UpdateSource(RenderContext*, RenderManager* manager)
{
    SetRootSource(this);
    // Without a frame nothing is queued, and the chain's dirty state is not cleared here.
    if (!m_frame || !manager) {
        SetProcessedFlag(0);
        return;
    }
    QueueVideoSourceJob(manager, m_job);
    ClearChainDirty();
}

void LayerPrecompSourceNode::ReleaseFrameResources()
{
    VideoChainSource::ReleaseFrameResources();
    ReturnVideoTarget(m_frame);
}

void LayerPrecompSourceNode::ProcessImage(RenderContext*, D3D11::RenderTarget*& outColour, D3D11::RenderTarget*)
{
    // The chain's images are the chain's own: the layer frame stays held.
    outColour = CopyTarget(m_frame);
}

} // namespace Tessarine::Fwd
