/*
 * Gathers the linked regions that are active at the context's time and hands them, with the node's
 * settings, to the shared vision operations, which return the masked targets. Both entry points
 * begin with CollectRegions and keep its result in a local array that lasts for the one call;
 * MaskColour then picks the plain or the eroding operation for the colour image. With no active
 * region neither entry point writes its outputs, so whatever the caller put there stands.
 */
#include "fwd/video/VideoRegionMaskNode.h"

#include "d3d11/RenderTarget.h"
#include "fwd/render/RenderContext.h"
#include "fwd/familybase/VideoFilterSupport.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "scenegraph/editor/Region2DNode.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_videoRegionMaskNodeListed =
        Scenegraph::ListParameterTable("VideoRegionMaskNode", kVideoRegionMaskNodeParameters);

} // namespace

VideoRegionMaskNode::VideoRegionMaskNode()
{
    m_regions.AddAcceptedType(Scenegraph::Region2DNode::kTypeId);
    Scenegraph::DeclareParameters(*this, kVideoRegionMaskNodeParameters);
}

int32_t VideoRegionMaskNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_regions);
    // One input is pushed here and the base appends its own after it, so the returned count has to
    // cover both.
    return 1 + VideoProcessingBaseNode::GetNodeInputs(out);
}

int32_t VideoRegionMaskNode::CollectRegions(const RenderContext* context, Scenegraph::Region2DNode* out[kMaxRegions])
{
    // Without a context the regions' time ranges are tested at time 0.
    const float time = context ? context->m_time : 0.0f;
    int32_t count = 0;
    // The limit counts accepted regions, not links: with 200 links whose first 100 are out of
    // range, the other 100 are still collected.
    for (uint32_t i = 0; i < m_regions.GetNumLinks() && count < kMaxRegions; ++i) {
        Scenegraph::BaseNode* node = m_regions.GetNode(i);
        if (!node || !node->IsKindOf(Scenegraph::Region2DNode::kTypeId) || !node->IsInRangeAt(time)) continue;
        auto* region = static_cast<Scenegraph::Region2DNode*>(node);
        // The points are refreshed before the region is handed on, and only for regions that
        // passed the tests above.
        region->UpdatePoints();
        out[count++] = region;
    }
    return count;
}

D3D11::RenderTarget* VideoRegionMaskNode::MaskColour(RenderContext* context, D3D11::RenderTarget* inColour,
                                                     Scenegraph::Region2DNode* const* regions, int32_t count)
{
    D3D11::Texture* input = VideoFilterSupport::TextureOf(inColour);
    if (!input) return nullptr;
    VisionProcessingUtils& utils = GetVisionUtils();
    // The distance, colour difference, hardness and the two colours matter only with erosion on;
    // the plain operation below takes none of them.
    if (m_erosion)
        return utils.ApplyRegionMaskErode(input, regions, count, m_maskOnly, m_distanceFromEdge.GetValue(),
                                          m_colourDifference.GetValue(), m_foregroundColour, m_backgroundColour,
                                          m_invert, uint32_t(m_blendMode), m_hardness.GetValue(), context);
    return utils.ApplyRegionMask(input, regions, count, m_invert != 0, m_maskOnly, uint32_t(m_blendMode), context);
}

void VideoRegionMaskNode::ProcessImages(RenderContext* context, D3D11::RenderTarget*& outColour,
                                        D3D11::RenderTarget*& outSecond, D3D11::RenderTarget* inColour,
                                        D3D11::RenderTarget* inSecond)
{
    Scenegraph::Region2DNode* regions[kMaxRegions];
    const int32_t count = CollectRegions(context, regions);
    if (count == 0) return;
    // The second image gets the plain mask even when m_erosion is set.
    if (D3D11::Texture* second = VideoFilterSupport::TextureOf(inSecond))
        outSecond = GetVisionUtils().ApplyRegionMask(second, regions, count, m_invert != 0, m_maskOnly,
                                                     uint32_t(m_blendMode), context);
    outColour = MaskColour(context, inColour, regions, count);
}

void VideoRegionMaskNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                       D3D11::RenderTarget* inColour)
{
    Scenegraph::Region2DNode* regions[kMaxRegions];
    const int32_t count = CollectRegions(context, regions);
    if (count > 0) outColour = MaskColour(context, inColour, regions, count);
}

} // namespace Tessarine::Fwd
