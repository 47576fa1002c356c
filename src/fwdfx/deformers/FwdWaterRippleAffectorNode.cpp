#include "fwdfx/deformers/FwdWaterRippleAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr PropertyChoice kTriggerChannels[] = {{0, "Velocities"}, {1, "Colours"}};

constexpr const char* kRippleAttributes = "Attributes";

using RippleRow = FXBase::PropertyRow<Fwd::FieldWaterRippleAffectorNode, FwdWaterRippleAffectorNode>;

} // namespace

FwdWaterRippleAffectorNode::FwdWaterRippleAffectorNode() : FwdBaseNode("Field Ripple Affector")
{
    BindSceneNode(&m_node);
    SetName("Field Ripple Affector");
    m_node.SetName("Field Ripple Affector");
    using N = Fwd::FieldWaterRippleAffectorNode;
    using T = FwdWaterRippleAffectorNode;
    static const RippleRow kRows[] = {
            RippleRow{kRippleAttributes, "Simulation Speed", "1"}.Drives(&N::m_simulationSpeed),
            RippleRow{kRippleAttributes, "Speed", "1"}.Drives(&N::m_speed),
            RippleRow{kRippleAttributes, "Length", "1"}.Drives(&N::m_length),
            RippleRow{kRippleAttributes, "Displacement Scale", "0.01"}.Drives(&N::m_displacementScale),
            RippleRow{kRippleAttributes, "Velocity Dampening", "0"}.Drives(&N::m_velocityDampening),
            RippleRow{kRippleAttributes, "Brightness", "0"}.Drives(&N::m_brightness),
            RippleRow{kRippleAttributes, "Trigger Source Channel", "0"}
                    .Copies(&N::m_fieldChannel)
                    .NumberedChoices(kTriggerChannels),
            RippleRow{kRippleAttributes, "Width", "0"}.Keeps(&T::m_width),
            RippleRow{kRippleAttributes, "Height", "0"}.Keeps(&T::m_height),
            RippleRow{kRippleAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, Fwd::BaseObjectDeformerNode::kTypeId);
}

FwdWaterRippleAffectorNode::~FwdWaterRippleAffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdWaterRippleAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FieldWaterRippleAffectorNode& node = FXBase::ApplyTargetOf<Fwd::FieldWaterRippleAffectorNode>(
            target, m_node, Fwd::BaseObjectDeformerNode::kTypeId);
    node.GetSolver().SetShader(ShaderResource::GetShaderOf(m_shader));
    node.m_widthOverride = Fwd::FieldWaterRippleAffectorNode::ClampSizeOverride(m_width);
    node.m_heightOverride = Fwd::FieldWaterRippleAffectorNode::ClampSizeOverride(m_height);
}

} // namespace Tessarine::FwdFX
