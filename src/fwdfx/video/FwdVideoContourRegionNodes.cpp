#include "fwdfx/video/FwdVideoContourRegionNodes.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using ContourRegionRequest = FXBase::PropertyRequest;

constexpr const char* kContourRegionAttributes = "Attributes";
constexpr const char* kRegionMaskErosion = "Mask Erosion";

} // namespace

FwdVideoFindContourEdgesNode::FwdVideoFindContourEdgesNode() : FwdVideoFilterNode("Video Find Contour Edges")
{
    using N = Fwd::VideoFindContourEdgesNode;
    static const FXBase::PropertyRow<N> kRows[] = {
            {kContourRegionAttributes, "Threshold", "0.1", &N::m_threshold},
            {kContourRegionAttributes, "Feature Minimum Distance", "5", &N::m_minimumDistance},
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoFindContourEdgesNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    ApplyTarget(target).m_needsProcessing = 1;
}

FwdVideoRegionMaskNode::FwdVideoRegionMaskNode() : FwdVideoFilterNode("Video Region Mask")
{
    using N = Fwd::VideoRegionMaskNode;
    using T = FwdVideoRegionMaskNode;
    using Row = FXBase::PropertyRow<N, T>;
    static const Row kRows[] = {
            Row{kContourRegionAttributes, "Output Mask Only", "0"}
                    .Copies(&N::m_maskOnly)
                    .Widget(ContourRegionRequest::WIDGET_CHECKBOX),
            Row{kContourRegionAttributes, "Invert Mask", "0"}.Copies(&N::m_invert).Widget(ContourRegionRequest::WIDGET_CHECKBOX),
            Row{kContourRegionAttributes, "Blend Mode", "0"}
                    .Copies(&N::m_blendMode)
                    .NumberedChoices(kVideoMaskBlendModes),
            Row{kRegionMaskErosion, "Erosion Active", "0"}.Copies(&N::m_erosion).Widget(ContourRegionRequest::WIDGET_CHECKBOX),
            Row{kRegionMaskErosion, "Distance From Mask Edge", "0"}.Drives(&N::m_distanceFromEdge),
            Row{kRegionMaskErosion, "Colour Difference", "0"}.Drives(&N::m_colourDifference),
            Row{kRegionMaskErosion, "Background Colour", "0,0,0,0"}
                    .Keeps(&T::m_backgroundColour)
                    .Widget(ContourRegionRequest::WIDGET_COLOUR),
            Row{kRegionMaskErosion, "Foreground Colour", "1,1,1,1"}
                    .Keeps(&T::m_foregroundColour)
                    .Widget(ContourRegionRequest::WIDGET_COLOUR),
            Row{kRegionMaskErosion, "Hardness", "20"}.Drives(&N::m_hardness),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoRegionMaskNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoRegionMaskNode& node = ApplyTarget(target);
    std::copy(m_backgroundColour, m_backgroundColour + 4, node.m_backgroundColour);
    std::copy(m_foregroundColour, m_foregroundColour + 4, node.m_foregroundColour);
    node.m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX
