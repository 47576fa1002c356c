#include "fwdfx/video/FwdVideoTemporalNodes.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kTemporalAttributes = "Attributes";
constexpr FXBase::PropertyChoice kTemporalModes[] = {{0, "Min"}, {1, "Max"}, {2, "Average"}};

// "Motion Blur Amount" of the retime and motion blur filters.
template <class N>
constexpr FXBase::PropertyRow<N> kMotionBlurRow = {kTemporalAttributes, "Motion Blur Amount", "1", &N::m_motionBlurAmount};

} // namespace

FwdVideoFrameDifferenceNode::FwdVideoFrameDifferenceNode() : FwdVideoFilterNode("Video Frame Difference")
{
    using N = Fwd::VideoFrameDifferenceNode;
    using Row = FXBase::PropertyRow<N, FwdVideoFrameDifferenceNode>;
    static const Row kRows[] = {
            Row::Of(kTemporalAttributes, Fwd::kVideoFrameDifferenceNodeParameters, &N::m_intensityScale).Default("1.0"),
            Row{kTemporalAttributes, "Num Frames", "1"}.Copies(&N::m_historyDepth),
            // Copied as 0 or 1 by the apply step.
            Row{kTemporalAttributes, "Use Absolute Difference", "1"}
                    .Keeps(&FwdVideoFrameDifferenceNode::m_useAbsoluteDifference)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoFrameDifferenceNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoFrameDifferenceNode& node = ApplyTarget(target);
    node.m_absolute = m_useAbsoluteDifference != 0 ? 1 : 0;
    node.m_needsProcessing = 1;
}

FwdVideoTemporalFilterNode::FwdVideoTemporalFilterNode() : FwdVideoFilterNode("Video Temporal Filter")
{
    using N = Fwd::VideoTemporalFilterNode;
    using Row = FXBase::PropertyRow<N>;
    static const Row kRows[] = {
            Row{kTemporalAttributes, "Mode", "0"}.Copies(&N::m_filterMode).NumberedChoices(kTemporalModes),
            Row{kTemporalAttributes, "Num Frames", "4"}.Copies(&N::m_kernelWidth),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoTemporalFilterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    ApplyTarget(target).m_needsProcessing = 1;
}

FwdVideoRetimeNode::FwdVideoRetimeNode() : FwdVideoFilterNode("Video Retime")
{
    using N = Fwd::VideoRetimeNode;
    static const FXBase::PropertyRow<N> kRows[] = {
            {kTemporalAttributes, "Frame Rate", "15", &N::m_frameRate},
            kMotionBlurRow<N>,
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoRetimeNode::ApplyProperties(FXBase::RuntimeNode* target) { ApplyTarget(target).m_needsProcessing = 1; }

FwdVideoMotionBlurNode::FwdVideoMotionBlurNode() : FwdVideoFilterNode("Video Motion Blur")
{
    static const FXBase::PropertyRow<Fwd::VideoMotionBlurNode> kRows[] = {kMotionBlurRow<Fwd::VideoMotionBlurNode>};
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoMotionBlurNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    ApplyTarget(target).m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX
