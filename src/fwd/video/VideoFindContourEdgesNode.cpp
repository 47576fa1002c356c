/*
 * Turns the edge image of a linked video node into contour points and a picture of the lines they
 * form. Render asks the linked nodes for their output and then hands over to the base class;
 * ProcessImage later reads the first linked node's kept output. The point buffer is borrowed from
 * the render target cache, held in m_contourPoints for other code to read, and given back on the
 * next processing, on ReleaseFrameResources or on destruction.
 */
#include "fwd/video/VideoFindContourEdgesNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/VideoFilterSupport.h"
#include "fwd/video/VideoSourceChain.h"
#include "fwd/familybase/VisionProcessingUtils.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_videoFindContourEdgesNodeListed =
        Scenegraph::ListParameterTable("VideoFindContourEdgesNode", kVideoFindContourEdgesNodeParameters);

} // namespace

namespace {

// Takes the pointer by reference and nulls it, so a second call on the same member does nothing.
void ContourEdgesGiveBack(D3D11::StructuredBuffer*& buffer)
{
    D3D11::RenderTargetCache* cache = VideoFilterSupport::FrameCache();
    if (buffer && cache) cache->UnlockCacheEntry(cache->GetStructuredBufferList(), buffer);
    buffer = nullptr;
}

// The static_cast rests on the kind check before it; an empty link or a node of another kind gives
// null, which the callers test.
VideoProcessingBaseNode* ContourEdgesAsVideo(Scenegraph::BaseNode* node)
{
    return node && node->IsKindOf(VideoProcessingBaseNode::kTypeId) ? static_cast<VideoProcessingBaseNode*>(node)
                                                                    : nullptr;
}

} // namespace

VideoFindContourEdgesNode::VideoFindContourEdgesNode()
{
    m_edgeImage.AddAcceptedType(VideoProcessingBaseNode::kTypeId);
    Scenegraph::DeclareParameters(*this, kVideoFindContourEdgesNodeParameters);
}

VideoFindContourEdgesNode::~VideoFindContourEdgesNode() { DropContours(); }

void VideoFindContourEdgesNode::DropContours() { ContourEdgesGiveBack(m_contourPoints); }

int32_t VideoFindContourEdgesNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_edgeImage);
    return 1 + VideoProcessingBaseNode::GetNodeInputs(out);
}

void VideoFindContourEdgesNode::ReleaseFrameResources()
{
    DropContours();
    VideoProcessingBaseNode::ReleaseFrameResources();
}

void VideoFindContourEdgesNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    // The edge images are asked for before the chain runs.
    for (uint32_t i = 0; i < m_edgeImage.GetNumLinks(); ++i)
        if (VideoProcessingBaseNode* video = ContourEdgesAsVideo(m_edgeImage.GetNode(i))) video->m_outputRequested = 1;
    VideoProcessingBaseNode::Render(context, manager);
}

void VideoFindContourEdgesNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                             D3D11::RenderTarget* inColour)
{
    // Dropped ahead of the early return below, so that GetContourPoints gives null, not the points
    // of an older image, when the input or the edge image is missing.
    DropContours();
    D3D11::Texture* input = VideoFilterSupport::TextureOf(inColour);
    // The first link alone supplies the edges, although Render sets the request on every linked
    // video node.
    VideoProcessingBaseNode* linked = m_edgeImage.GetNumLinks() > 0 ? ContourEdgesAsVideo(m_edgeImage.GetNode(0))
                                                                    : nullptr;
    D3D11::Texture* edgeImage = linked ? VideoFilterSupport::TextureOf(linked->GetKeptOutput()) : nullptr;
    if (!input || !edgeImage) return;
    VisionProcessingUtils& utils = GetVisionUtils();
    D3D11::StructuredBuffer* edges = nullptr;
    D3D11::StructuredBuffer* edgeCounts = nullptr;
    m_contourPoints = utils.ExtractContourEdges(edgeImage, m_threshold.GetValue(), context, edges, edgeCounts);
    if (m_contourPoints && edges && edgeCounts) {
        // The output takes the size of the chain's input, not of the edge image: a 1920x1080 input
        // with a 960x540 edge image still gives 1920x1080.
        outColour = BorrowVideoTarget(input->GetWidth(), input->GetHeight(), Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
        D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
        if (outColour) outColour->Clear(0.0f, 0.0f, 0.0f, 0.0f);
        if (outColour && device && device->PushRenderTargets(&outColour, 1, nullptr, false)) {
            const float colour[4] = {1.0f, 0.7f, 0.7f, 1.0f};
            utils.VisualiseContourEdges(context, m_contourPoints, edges, edgeCounts, edgeImage, colour);
            device->PopRenderTargets();
        }
    }
    // The edges and their counts serve the drawing alone and go back even when it was skipped;
    // m_contourPoints stays borrowed.
    ContourEdgesGiveBack(edges);
    ContourEdgesGiveBack(edgeCounts);
}

} // namespace Tessarine::Fwd
