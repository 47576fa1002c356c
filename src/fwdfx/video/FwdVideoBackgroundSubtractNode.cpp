#include "fwdfx/video/FwdVideoBackgroundSubtractNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using SubtractRow = FXBase::PropertyRow<Fwd::VideoBackgroundSubtractNode, FwdVideoBackgroundSubtractNode>;

} // namespace

FwdVideoBackgroundSubtractNode::FwdVideoBackgroundSubtractNode() : FwdVideoFilterNode("Video Background Subtract")
{
    using N = Fwd::VideoBackgroundSubtractNode;
    static const SubtractRow kRows[] = {
            SubtractRow::Of("Attributes", Fwd::kVideoBackgroundSubtractNodeParameters, &N::m_differenceTolerance),
            SubtractRow::Of("Attributes", Fwd::kVideoBackgroundSubtractNodeParameters, &N::m_historyUpdateRate),
            SubtractRow{"Attributes", "Visualise History Buffer", "0"}
                    .Copies(&N::m_visualise)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            SubtractRow{"Attributes", "Shader", "0"}
                    .Keeps(&FwdVideoBackgroundSubtractNode::m_shader)
                    .Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoBackgroundSubtractNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoBackgroundSubtractNode& node = ApplyTarget(target);
    node.SetEffectOverride(ShaderResource::GetShaderOf(m_shader));
    node.m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX
