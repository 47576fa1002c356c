#include "fwdfx/deformers/FwdWaterRippleAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const char* const kRippleAttributes = "Attributes";

} // namespace

FwdWaterRippleAffectorNode::FwdWaterRippleAffectorNode() : FwdBaseNode("Field Ripple Affector")
{
    BindSceneNode(&m_node);
    SetName("Field Ripple Affector");
    m_node.SetName("Field Ripple Affector");
    AddFloatProperty(kRippleAttributes, "Simulation Speed", "1", &m_simulationSpeed);
    AddFloatProperty(kRippleAttributes, "Speed", "1", &m_speed);
    AddFloatProperty(kRippleAttributes, "Length", "1", &m_length);
    AddFloatProperty(kRippleAttributes, "Displacement Scale", "0.01", &m_displacementScale);
    AddFloatProperty(kRippleAttributes, "Velocity Dampening", "0", &m_velocityDampening);
    AddFloatProperty(kRippleAttributes, "Brightness", "0", &m_brightness);
    AddIntProperty(kRippleAttributes, "Trigger Source Channel", "0", &m_triggerSourceChannel);
    AddIntProperty(kRippleAttributes, "Width", "0", &m_width);
    AddIntProperty(kRippleAttributes, "Height", "0", &m_height);
    AddResourceProperty(kRippleAttributes, "Shader", "0", &m_shader);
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
    BindEnvelope(kRippleAttributes, "Simulation Speed", 0, &node.m_simulationSpeed);
    BindEnvelope(kRippleAttributes, "Speed", 0, &node.m_speed);
    BindEnvelope(kRippleAttributes, "Length", 0, &node.m_length);
    BindEnvelope(kRippleAttributes, "Displacement Scale", 0, &node.m_displacementScale);
    BindEnvelope(kRippleAttributes, "Velocity Dampening", 0, &node.m_velocityDampening);
    BindEnvelope(kRippleAttributes, "Brightness", 0, &node.m_brightness);
    node.GetSolver().SetShader(ShaderResource::GetShaderOf(m_shader));
    node.m_fieldChannel = m_triggerSourceChannel;
    node.m_widthOverride = Fwd::FieldWaterRippleAffectorNode::ClampSizeOverride(m_width);
    node.m_heightOverride = Fwd::FieldWaterRippleAffectorNode::ClampSizeOverride(m_height);
}

bool FwdWaterRippleAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
        {"Trigger Source Channel", Request::WIDGET_DROPDOWN, {{0, "Velocities"}, {1, "Colours"}}, {}},
        {"Shader", 0, {}, {kShaderResourceType}},
    };
    return AnswerFromTable(request, answers) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
