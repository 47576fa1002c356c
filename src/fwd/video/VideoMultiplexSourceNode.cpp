/*
 * Starts a video chain from a copy of one of several linked images. UpdateSource makes the node
 * the root of its chain, resolves the links and queues the job. The processing methods then turn
 * the index into a link and copy that link's images into borrowed targets, so the chain works on
 * targets apart from those of the linked node.
 */
#include "fwd/video/VideoMultiplexSourceNode.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/render/RenderManager.h"
#include "fwd/familybase/VisionProcessingUtils.h"

#include <cmath>
#include <limits>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_videoMultiplexSourceNodeListed =
        Scenegraph::ListParameterTable("VideoMultiplexSourceNode", kVideoMultiplexSourceNodeParameters);

} // namespace

VideoMultiplexSourceNode::VideoMultiplexSourceNode() : m_job(new VideoMultiplexProcessingJob(this))
{
    Scenegraph::NameParameters(*this, kVideoMultiplexSourceNodeParameters);
}

VideoMultiplexSourceNode::~VideoMultiplexSourceNode() { ReleaseVideoSourceJob(m_job); }

int32_t VideoMultiplexSourceNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    const int32_t count = VideoProcessingBaseNode::GetNodeInputs(out);
    out.PushBack(&m_sources);
    return count + 1;
}

uint32_t VideoMultiplexSourceNode::SelectLink(float sourceIndex)
{
    // The negated test also catches NaN, for which each comparison is false, so NaN, zero and
    // negative values give link 0. An index of 2.7 gives link 2.
    if (!(sourceIndex > 0.0f)) return 0;
    // As a float the limit rounds up to 4294967296. Converting a float that large to uint32_t is
    // undefined, so it is capped before the cast.
    if (sourceIndex >= float(std::numeric_limits<uint32_t>::max())) return std::numeric_limits<uint32_t>::max();
    return uint32_t(std::floor(sourceIndex));
}

void VideoMultiplexSourceNode::UpdateSource(RenderContext*, RenderManager* manager)
{
    SetRootSource(this);
    m_sources.Resolve();
    QueueVideoSourceJob(manager, m_job);
    SetProcessedFlag(1);
}

D3D11::RenderTarget* VideoMultiplexSourceNode::CopyOf(D3D11::Texture* texture, RenderContext* context)
{
    if (!texture) return nullptr;
    D3D11::RenderTarget* target = BorrowVideoTarget(texture->GetWidth(), texture->GetHeight(), texture->GetFormat());
    if (target) GetVisionUtils().CopyTarget(target, texture, context, false, false);
    return target;
}

void VideoMultiplexSourceNode::ProcessImages(RenderContext* context, D3D11::RenderTarget*& outColour,
                                             D3D11::RenderTarget*& outSecond, D3D11::RenderTarget* inColour,
                                             D3D11::RenderTarget*)
{
    ProcessImage(context, outColour, inColour);
    const uint32_t link = SelectLink(m_sourceIndex.GetValue());
    outSecond = CopyOf(m_sources.GetLinkSecondaryOutput(link, context), context);
}

void VideoMultiplexSourceNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                            D3D11::RenderTarget*)
{
    const uint32_t link = SelectLink(m_sourceIndex.GetValue());
    outColour = CopyOf(m_sources.GetLinkTexture(link, context, nullptr), context);
    if (outColour) return;
    // Reached both when the link has no image and when no target could be borrowed for the copy.
    outColour = BorrowVideoTarget(kEmptySide, kEmptySide, Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
    if (outColour) outColour->Clear(0, 0, 0, 0);
}

} // namespace Tessarine::Fwd
