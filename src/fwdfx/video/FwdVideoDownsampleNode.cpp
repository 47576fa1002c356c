#include "fwdfx/video/FwdVideoDownsampleNode.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

constexpr FXBase::PropertyChoice kSampling[] = {
        {0, "Filtered"}, {1, "Point Sampled"}, {2, "Min Of Samples"}, {3, "Max Of Samples"}, {4, "Bilinear Filtered"}};
using DownsampleRow = FXBase::PropertyRow<Fwd::VideoDownsampleNode, FwdVideoDownsampleNode>;

} // namespace

FwdVideoDownsampleNode::FwdVideoDownsampleNode() : FwdVideoIteratedFilter("Video Downsample")
{
    static const DownsampleRow kRows[] = {
            DownsampleRow{"Attributes", "Mode", "0"}.Keeps(&FwdVideoDownsampleNode::m_mode).NumberedChoices(kSampling),
    };
    FXBase::AddPropertyRows(*this, kRows);
}

void FwdVideoDownsampleNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdVideoIteratedFilter::ApplyProperties(target);
    m_node.m_mode = m_mode;
}

} // namespace Tessarine::FwdFX
