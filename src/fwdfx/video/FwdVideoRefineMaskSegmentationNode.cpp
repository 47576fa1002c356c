/*
 * Declares the mask refinement properties against the embedded run-time node when the document
 * node is built, and marks the target for processing on each apply.
 */
#include "fwdfx/video/FwdVideoRefineMaskSegmentationNode.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

constexpr FXBase::PropertyChoice kRefineOutputs[] = {{0, "Mask"}, {1, "Colour RGB / Mask Alpha"}, {2, "Velocity"}};
using RefineRow = FXBase::PropertyRow<Fwd::VideoRefineMaskSegmentationNode>;

} // namespace

FwdVideoRefineMaskSegmentationNode::FwdVideoRefineMaskSegmentationNode()
    : FwdVideoFilterNode("Video Refine Mask By Segmentation")
{
    using N = Fwd::VideoRefineMaskSegmentationNode;
    // Static, so the table is built once, on the first construction, and shared by later
    // instances; m_node is what ties the rows to this instance.
    static const RefineRow kRows[] = {
            RefineRow::Of("Attributes", Fwd::kVideoRefineMaskSegmentationNodeParameters, &N::m_edgeSharpness)
                    .Default("2"),
            RefineRow{"Attributes", "Num Iterations", "8"}.Copies(&N::m_iterations),
            RefineRow{"Attributes", "Num Downsample Levels", "4"}.Copies(&N::m_levels),
            RefineRow{"Attributes", "Output Mode", "0"}.Copies(&N::m_outputMode).NumberedChoices(kRefineOutputs),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoRefineMaskSegmentationNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    // The rows name node members directly, so no value is left to convert here.
    ApplyTarget(target).m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX
