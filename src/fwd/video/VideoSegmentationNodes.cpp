/*
 * Runs two filters that combine the chain's image with an image from a linked video node, and
 * lists the inputs of a third node. The linked image is that node's kept output, so the filters
 * set m_outputRequested on the nodes they read from. The two differ when the linked image is
 * missing: the segmentation uses its own input as the guide, while the fit to bounds returns
 * without writing an output.
 */
#include "fwd/video/VideoSegmentationNodes.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/render/RenderContext.h"
#include "fwd/familybase/VideoFilterSupport.h"
#include "fwd/familybase/VisionProcessingUtils.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_videoSegmentationNodeListed =
        Scenegraph::ListParameterTable("VideoSegmentationNode", kVideoSegmentationNodeParameters);
[[maybe_unused]] const bool g_videoFitToColourBoundsNodeListed =
        Scenegraph::ListParameterTable("VideoFitToColourBoundsNode", kVideoFitToColourBoundsNodeParameters);
[[maybe_unused]] const bool g_videoAggregateBySegmentNodeListed =
        Scenegraph::ListParameterTable("VideoAggregateBySegmentNode", kVideoAggregateBySegmentNodeParameters);

} // namespace

using namespace VideoFilterSupport;

namespace {

// The enabled video node linked at index i, or null.
VideoProcessingBaseNode* SegmentationLinkedVideo(const ImageNodeInput& input, uint32_t i)
{
    Scenegraph::BaseNode* node = input.GetNode(i);
    // The kind test has to come before the cast below. A disabled node is treated as if nothing
    // were linked at that index.
    if (!node || !node->IsKindOf(VideoProcessingBaseNode::kTypeId) || !node->m_enabled) return nullptr;
    return static_cast<VideoProcessingBaseNode*>(node);
}

} // namespace

VideoSegmentationNode::VideoSegmentationNode()
{
    Scenegraph::DeclareParameters(*this, kVideoSegmentationNodeParameters);
}

int32_t VideoSegmentationNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_colourImage);
    return 1 + VideoProcessingBaseNode::GetNodeInputs(out);
}

void VideoSegmentationNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                         D3D11::RenderTarget* inColour)
{
    D3D11::Texture* input = TextureOf(inColour);
    if (!input) return;
    // The guide: the first linked video node's kept output, else the input.
    D3D11::Texture* guide = input;
    // Only link 0 is considered: if it is disabled or not a video node, later links are not tried
    // and the input guides itself.
    if (m_colourImage.GetNumLinks() > 0)
        if (VideoProcessingBaseNode* linked = SegmentationLinkedVideo(m_colourImage, 0)) {
            // The request is made just before the kept output is read, so there may be none yet on
            // a first run; the input then serves as the guide for that run.
            linked->m_outputRequested = 1;
            if (D3D11::RenderTarget* kept = linked->GetKeptOutput()) guide = kept->GetTexture();
        }
    // The iteration count is limited here, at the point of use: -3 runs as 0 and 500 as 200.
    outColour = GetVisionUtils().EvaluateColourSegmentation(m_edgeThreshold.GetValue(), guide, input,
                                                            std::clamp(m_iterations, 0, kMaxIterations), context);
}

int32_t VideoFitToColourBoundsNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_boundsSource);
    return 1 + VideoProcessingBaseNode::GetNodeInputs(out);
}

VideoFitToColourBoundsNode::VideoFitToColourBoundsNode()
{
    Scenegraph::DeclareParameters(*this, kVideoFitToColourBoundsNodeParameters);
}

// The request goes to each enabled linked video node, although ProcessImage uses the image of just
// one. It does not depend on this node's own m_enabled.
void VideoFitToColourBoundsNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    // The bounds images are asked for before the chain runs.
    for (uint32_t i = 0; i < m_boundsSource.GetNumLinks(); ++i)
        if (VideoProcessingBaseNode* linked = SegmentationLinkedVideo(m_boundsSource, i)) linked->m_outputRequested = 1;
    VideoProcessingBaseNode::Render(context, manager);
}

void VideoFitToColourBoundsNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                              D3D11::RenderTarget* inColour)
{
    D3D11::Texture* input = TextureOf(inColour);
    D3D11::Texture* bounds = nullptr;
    // The loop does not stop at the first match, so the last enabled video node decides: with
    // links A, B and C, where C is disabled, B supplies the bounds.
    for (uint32_t i = 0; i < m_boundsSource.GetNumLinks(); ++i)
        if (VideoProcessingBaseNode* linked = SegmentationLinkedVideo(m_boundsSource, i))
            bounds = TextureOf(linked->GetKeptOutput());
    if (!input || !bounds) return;
    VisionProcessingUtils& vision = GetVisionUtils();
    // Two steps: the first finds the bounds of m_boundsColour in the linked image and returns them
    // as a target, the second reads that target to fit the chain's image.
    D3D11::RenderTarget* box = vision.GenerateColourBounds(m_threshold.GetValue(), bounds, m_boundsColour, context);
    if (!box) return;
    outColour = vision.FitToBounds(input, box->GetTexture(), context);
    // The bounds target is needed only within this call. It is unlocked after FitToBounds has read
    // it, since an unlocked target may be lent out again; the result in outColour is not unlocked
    // here.
    if (D3D11::RenderTargetCache* cache = FrameCache()) cache->UnlockRenderTarget(box);
}

VideoAggregateBySegmentNode::VideoAggregateBySegmentNode()
{
    Scenegraph::DeclareParameters(*this, kVideoAggregateBySegmentNodeParameters);
}

int32_t VideoAggregateBySegmentNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    // The node's own input goes in ahead of the base's, as in the other two nodes, and the 1 below
    // counts it.
    out.PushBack(&m_segmentationNode);
    return 1 + VideoProcessingBaseNode::GetNodeInputs(out);
}

} // namespace Tessarine::Fwd
