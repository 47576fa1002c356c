#include "fwdfx/video/FwdVideoSegmentationNodes.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kSegmentationAttributes = "Attributes";

} // namespace

FwdVideoSegmentationNode::FwdVideoSegmentationNode() : FwdVideoFilterNode("Video Segmentation")
{
    using N = Fwd::VideoSegmentationNode;
    using Row = FXBase::PropertyRow<N, FwdVideoSegmentationNode>;
    static const Row kRows[] = {
            Row::Of(kSegmentationAttributes, Fwd::kVideoSegmentationNodeParameters, &N::m_edgeThreshold),
            // The node's iteration count, clamped by the apply step.
            Row{kSegmentationAttributes, "Area", "30"}.Keeps(&FwdVideoSegmentationNode::m_area),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoSegmentationNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoSegmentationNode& node = ApplyTarget(target);
    node.m_iterations = std::clamp(m_area, 0, Fwd::VideoSegmentationNode::kMaxIterations);
    node.m_needsProcessing = 1;
}

FwdVideoFitToColourBoundsNode::FwdVideoFitToColourBoundsNode() : FwdVideoFilterNode("Video Fit To Colour Bounds")
{
    using N = Fwd::VideoFitToColourBoundsNode;
    using Row = FXBase::PropertyRow<N, FwdVideoFitToColourBoundsNode>;
    static const Row kRows[] = {
            Row{kSegmentationAttributes, "Colour", "0,0,0,1"}
                    .Keeps(&FwdVideoFitToColourBoundsNode::m_colour)
                    .Widget(FXBase::PropertyRequest::WIDGET_COLOUR),
            Row::Of(kSegmentationAttributes, Fwd::kVideoFitToColourBoundsNodeParameters, &N::m_threshold),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoFitToColourBoundsNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoFitToColourBoundsNode& node = ApplyTarget(target);
    std::copy(m_colour, m_colour + 4, node.m_boundsColour);
    node.m_needsProcessing = 1;
}

FwdVideoAggregateBySegmentNode::FwdVideoAggregateBySegmentNode() : FwdVideoFilterNode("Video Aggregate By Segment")
{
    using N = Fwd::VideoAggregateBySegmentNode;
    static const FXBase::PropertyRow<N> kRows[] = {
            FXBase::PropertyRow<N>{kSegmentationAttributes, "Ignore 0-Alpha Pixels", "0"}
                    .Copies(&N::m_ignoreZeroAlpha)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoAggregateBySegmentNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    ApplyTarget(target).m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX
