#pragma once
// The run-time side of "Region Mask": masks the chain's images by the 2D
// regions linked to "Regions" that are in their time range (at most
// kMaxRegions of them): the alpha of the colour image (or, with the
// erosion on, a key eroded towards the regions' edges) and the alpha of
// the second image. Without an active region both images pass on.

#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::Scenegraph {
class Region2DNode;
}

namespace Tessarine::Fwd {

class VideoRegionMaskNode : public Scenegraph::WithParameters<VideoRegionMaskNode, VideoProcessingBaseNode> {
public:
    static constexpr int32_t kMaxRegions = 128;
    enum BlendMode : int32_t { Multiply = 0, Add = 1, Subtract = 2, Max = 3, Min = 4 };

    VideoRegionMaskNode();

    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ProcessImages(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget*& outSecond,
                       D3D11::RenderTarget* inColour, D3D11::RenderTarget* inSecond) override;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    // The linked regions in their time range at the context's time, their
    // points brought up to date; at most kMaxRegions. Their count.
    int32_t CollectRegions(const RenderContext* context, Scenegraph::Region2DNode* out[kMaxRegions]);

    Scenegraph::NodeInput m_regions{"Regions", 1000};
    int32_t m_maskOnly = 0;
    int32_t m_erosion = 0;
    int32_t m_invert = 0;
    int32_t m_blendMode = Multiply;
    Scenegraph::Envelope m_distanceFromEdge;
    Scenegraph::Envelope m_colourDifference;
    Scenegraph::Envelope m_hardness;
    float m_backgroundColour[4] = {0, 0, 0, 0};
    float m_foregroundColour[4] = {1, 1, 1, 1};

private:
    // The colour image masked by the regions: eroded or plain.
    D3D11::RenderTarget* MaskColour(RenderContext* context, D3D11::RenderTarget* inColour,
                                    Scenegraph::Region2DNode* const* regions, int32_t count);
};

inline constexpr Scenegraph::Parameter<VideoRegionMaskNode> kVideoRegionMaskNodeParameters[] = {
        {&VideoRegionMaskNode::m_distanceFromEdge, "Distance From Mask Edge"},
        {&VideoRegionMaskNode::m_colourDifference, "Colour Difference"},
        {&VideoRegionMaskNode::m_hardness, "Hardness", "20"},
};
constexpr const auto& ParametersOf(const VideoRegionMaskNode*) { return kVideoRegionMaskNodeParameters; }

} // namespace Tessarine::Fwd
