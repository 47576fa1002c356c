/*
 * Extracts feature points from a video image, counts them and draws them in blue over a cleared
 * target. Render requests the output of the linked edge nodes before the base class takes over,
 * and ProcessImage then picks one of three extraction calls by m_mode. The point list, its count
 * and a copy of the input stay in members for other nodes to read through the getters. A new
 * processing replaces them, and ReleaseFrameResources or destruction gives them back.
 */
#include "fwd/video/VideoFindFeaturesNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/VideoFilterSupport.h"
#include "fwd/video/VideoSourceChain.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/editor/Region2DNode.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_videoFindFeaturesNodeListed =
        Scenegraph::ListParameterTable("VideoFindFeaturesNode", kVideoFindFeaturesNodeParameters);

} // namespace

namespace {

// The start of the timeline resets the node.
constexpr float kFeatureResetTime = 0.01f;

// Clears the caller's pointer as well, so dropping the same buffer twice is harmless.
void FindFeaturesGiveBack(D3D11::StructuredBuffer*& buffer)
{
    D3D11::RenderTargetCache* cache = VideoFilterSupport::FrameCache();
    if (buffer && cache) cache->UnlockCacheEntry(cache->GetStructuredBufferList(), buffer);
    buffer = nullptr;
}

VideoProcessingBaseNode* FindFeaturesAsVideo(Scenegraph::BaseNode* node)
{
    return node && node->IsKindOf(VideoProcessingBaseNode::kTypeId) ? static_cast<VideoProcessingBaseNode*>(node)
                                                                    : nullptr;
}

} // namespace

VideoFindFeaturesNode::VideoFindFeaturesNode()
{
    Scenegraph::NameParameters(*this, kVideoFindFeaturesNodeParameters);
    m_edgeImage.AddAcceptedType(VideoProcessingBaseNode::kTypeId);
    m_regions.AddAcceptedType(Scenegraph::Region2DNode::kTypeId);
}

VideoFindFeaturesNode::~VideoFindFeaturesNode()
{
    DropFeatures();
    ReturnVideoTarget(m_keptInput);
}

// List and count go together, so that a reader never pairs a new list with an old count.
void VideoFindFeaturesNode::DropFeatures()
{
    FindFeaturesGiveBack(m_featureList);
    FindFeaturesGiveBack(m_featureCount);
}

// The count returned must match the inputs appended: the two here plus those the base class adds.
int32_t VideoFindFeaturesNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_edgeImage);
    out.PushBack(&m_regions);
    return 2 + VideoProcessingBaseNode::GetNodeInputs(out);
}

void VideoFindFeaturesNode::ReleaseFrameResources()
{
    ReturnVideoTarget(m_keptInput);
    DropFeatures();
    VideoProcessingBaseNode::ReleaseFrameResources();
}

void VideoFindFeaturesNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    for (uint32_t i = 0; i < m_edgeImage.GetNumLinks(); ++i)
        if (VideoProcessingBaseNode* video = FindFeaturesAsVideo(m_edgeImage.GetNode(i))) video->m_outputRequested = 1;
    // At 60 frames a second this holds for the first frame (0 s) but not for the second (about
    // 0.017 s). Readers then see null until ProcessImage fills the list again.
    if (context && context->m_time < kFeatureResetTime) DropFeatures();
    VideoProcessingBaseNode::Render(context, manager);
}

void VideoFindFeaturesNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                         D3D11::RenderTarget* inColour)
{
    // Stays null when there is no input or no feature list.
    outColour = nullptr;
    DropFeatures();
    D3D11::Texture* input = VideoFilterSupport::TextureOf(inColour);
    if (input) {
        D3D11::Texture* edges = nullptr;
        if (m_edgeImage.GetNumLinks() > 0)
            if (VideoProcessingBaseNode* video = FindFeaturesAsVideo(m_edgeImage.GetNode(0)))
                edges = VideoFilterSupport::TextureOf(video->GetKeptOutput());
        // Links that are not regions take up no slot, and the walk stops once the array is full:
        // of 130 linked regions the last two are ignored.
        Scenegraph::Region2DNode* regions[kMaxRegions];
        int32_t regionCount = 0;
        for (uint32_t i = 0; i < m_regions.GetNumLinks() && regionCount < kMaxRegions; ++i)
            if (auto* region = dynamic_cast<Scenegraph::Region2DNode*>(m_regions.GetNode(i))) {
                // The points are brought up to date before the extraction is given the region.
                region->UpdatePoints();
                regions[regionCount++] = region;
            }
        VisionProcessingUtils& utils = GetVisionUtils();
        const float threshold = m_threshold.GetValue(), distance = m_minimumDistance.GetValue();
        if (m_mode == Edges) {
            // The regions are not passed in this mode, so they do not limit where points are
            // found; the one threshold fills both threshold arguments.
            m_featureList = utils.FindGoodCorners(input, edges, context, distance, threshold, threshold);
        } else if (m_mode == EdgeJunctions) {
            m_featureList = utils.ExtractEdgeJunctionCorners(input, edges, context, distance, threshold,
                                                             m_junctionAngle.GetValue(), m_junctionRadius.GetValue(),
                                                             regions, regionCount);
        } else {
            // Corners and any unknown mode value end here; the edge image is not used.
            m_featureList = utils.ExtractCorners(input, context, distance, threshold, regions, regionCount, 0.0f);
        }
        // Counted only when there is a list, so a count never stands without one.
        m_featureCount = m_featureList ? utils.CountPoints(m_featureList, context) : nullptr;
        if (m_featureList) {
            const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
            outColour = DrawOverClearVideoTarget(
                    input, [&] { utils.VisualiseFeaturePoints(context, m_featureList, nullptr, input, blue); });
        }
    }
    // The earlier copy goes back before a new one is taken. The input is copied even when no
    // feature was found.
    ReturnVideoTarget(m_keptInput);
    if (inColour) m_keptInput = CopyTarget(inColour);
}

} // namespace Tessarine::Fwd
