#include "fwdfx/video/FwdVideoOpticalFlowNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwd/video/VisionProcessingUtils.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kFlowAttributes = "Attributes";
using FlowRequest = FXBase::PropertyRequest;
constexpr FXBase::PropertyChoice kFlowModes[] = {{0, "High Quality"}, {2, "Motion Vector Estimate"}, {1, "High Speed"}};
using FlowRow = FXBase::PropertyRow<Fwd::VideoOpticalFlowNode, FwdVideoOpticalFlowNode>;

} // namespace

FwdVideoOpticalFlowNode::FwdVideoOpticalFlowNode() : FwdBaseVideoProcessingNode("Video Optical Flow", true, true, true)
{
    BindSceneNode(&m_node);
    using N = Fwd::VideoOpticalFlowNode;
    using T = FwdVideoOpticalFlowNode;
    // The level count is clamped and the output switches are unsigned in
    // the node: the apply step copies them.
    static const FlowRow kRows[] = {
            FlowRow::Of(kFlowAttributes, Fwd::kVideoOpticalFlowNodeParameters, &N::m_previousFrameBlend).Default("0"),
            FlowRow::Of(kFlowAttributes, Fwd::kVideoOpticalFlowNodeParameters, &N::m_directionalDependence)
                    .Default("1"),
            FlowRow{kFlowAttributes, "Num Levels", "3"}.Keeps(&T::m_levels),
            FlowRow{kFlowAttributes, "Optical Flow Mode", "0"}.Copies(&N::m_mode).NumberedChoices(kFlowModes),
            FlowRow{kFlowAttributes, "Output Velocity Magnitudes", "0"}
                    .Keeps(&T::m_outputMagnitudes)
                    .Widget(FlowRequest::WIDGET_CHECKBOX),
            FlowRow{kFlowAttributes, "Output Velocity Angle And Magnitude", "0"}
                    .Keeps(&T::m_outputAngleMagnitude)
                    .Widget(FlowRequest::WIDGET_CHECKBOX),
            FlowRow::Of(kFlowAttributes, Fwd::kVideoOpticalFlowNodeParameters, &N::m_flowScale),
            FlowRow{kFlowAttributes, "Num Dilate Passes", "8"}.Copies(&N::m_dilatePasses),
            FlowRow{kFlowAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName(GetTypeName());
}

FwdVideoOpticalFlowNode::~FwdVideoOpticalFlowNode() { BindSceneNode(nullptr); }

void FwdVideoOpticalFlowNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseVideoProcessingNode::ApplyProperties(target);
    Fwd::VideoOpticalFlowNode& node = FXBase::ApplyTargetOf(target, m_node);
    node.m_levels = Fwd::VideoOpticalFlowNode::ClampLevels(m_levels);
    node.GetVisionUtils().SetMainEffectInUse(ShaderResource::GetShaderOf(m_shader));
    node.m_outputMagnitudes = uint32_t(m_outputMagnitudes);
    node.m_outputAngleMagnitude = uint32_t(m_outputAngleMagnitude);
    node.m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoOpticalFlowNode>();

} // namespace Tessarine::FwdFX
