#include "fwdfx/video/FwdVideoBlobTrackerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using BlobRow = FXBase::PropertyRow<Fwd::VideoBlobTrackerNode, FwdVideoBlobTrackerNode>;

} // namespace

FwdVideoBlobTrackerNode::FwdVideoBlobTrackerNode() : FwdVideoFilterNode("Video Blob Tracker")
{
    static const BlobRow kRows[] = {
            BlobRow::Of("Attributes", Fwd::kVideoBlobTrackerNodeParameters, &Fwd::VideoBlobTrackerNode::m_threshold)
                    .Default("0.1"),
            BlobRow::Of("Attributes", Fwd::kVideoBlobTrackerNodeParameters, &Fwd::VideoBlobTrackerNode::m_maxRadius)
                    .Default("1"),
            BlobRow{"Attributes", "Shader", "0"}
                    .Keeps(&FwdVideoBlobTrackerNode::m_shader)
                    .Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoBlobTrackerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoBlobTrackerNode& node = ApplyTarget(target);
    node.m_needsProcessing = 1;
    node.SetEffectOverride(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX
