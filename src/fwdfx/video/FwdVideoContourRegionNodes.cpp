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
            FXBase::PropertyRow<N>::Of(kContourRegionAttributes, Fwd::kVideoFindContourEdgesNodeParameters,
                                       &N::m_threshold)
                    .Default("0.1"),
            FXBase::PropertyRow<N>::Of(kContourRegionAttributes, Fwd::kVideoFindContourEdgesNodeParameters,
                                       &N::m_minimumDistance)
                    .Named("Feature Minimum Distance"),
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
            Row{kContourRegionAttributes, "Invert Mask", "0"}
                    .Copies(&N::m_invert)
                    .Widget(ContourRegionRequest::WIDGET_CHECKBOX),
            Row{kContourRegionAttributes, "Blend Mode", "0"}
                    .Copies(&N::m_blendMode)
                    .NumberedChoices(kVideoMaskBlendModes),
            Row{kRegionMaskErosion, "Erosion Active", "0"}
                    .Copies(&N::m_erosion)
                    .Widget(ContourRegionRequest::WIDGET_CHECKBOX),
            Row::Of(kRegionMaskErosion, Fwd::kVideoRegionMaskNodeParameters, &N::m_distanceFromEdge),
            Row::Of(kRegionMaskErosion, Fwd::kVideoRegionMaskNodeParameters, &N::m_colourDifference),
            Row{kRegionMaskErosion, "Background Colour", "0,0,0,0"}
                    .Keeps(&T::m_backgroundColour)
                    .Widget(ContourRegionRequest::WIDGET_COLOUR),
            Row{kRegionMaskErosion, "Foreground Colour", "1,1,1,1"}
                    .Keeps(&T::m_foregroundColour)
                    .Widget(ContourRegionRequest::WIDGET_COLOUR),
            Row::Of(kRegionMaskErosion, Fwd::kVideoRegionMaskNodeParameters, &N::m_hardness),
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
