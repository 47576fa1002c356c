#include "fwdfx/fields/FwdFieldVelocityAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kVelocityAttributes = "Attributes";
constexpr int32_t kVelocityAffectorColour = 0x508AFF;

} // namespace

FwdFieldVelocityAffectorNode::FwdFieldVelocityAffectorNode() : FwdBaseNode("Velocity Affector")
{
    BindSceneNode(&m_node);
    SetName("Velocity Affector");
    m_node.SetName("Velocity Affector");
    SetColour(kVelocityAffectorColour);
    AddFloatProperty(kVelocityAttributes, "Velocity Amount", "1.0", &m_velocityAmount);
    AddFloatProperty(kVelocityAttributes, "Spread Angle", "0", &m_spreadAngle);
    AddFloatProperty(kVelocityAttributes, "Radius", "1000.0", &m_radius);
    AddFloatProperty(kVelocityAttributes, "Inner Radius", "0", &m_innerRadius);
    AddFloatProperty(kVelocityAttributes, "Randomness", "0", &m_randomness);
    AddIntProperty(kVelocityAttributes, "Mode", "0", &m_mode);
    AddIntProperty(kVelocityAttributes, "Falloff Shape", "0", &m_falloffShape);
    AddResourceProperty(kVelocityAttributes, "Shader", "0", &m_shader);
    AddPropertyAlias(kVelocityAttributes, "Velocity Amount", "Velocity Scale");
}

FwdFieldVelocityAffectorNode::~FwdFieldVelocityAffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdFieldVelocityAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FieldVelocityAffectorNode& node = FXBase::ApplyTargetOf<Fwd::FieldVelocityAffectorNode>(target, m_node);
    BindEnvelope(kVelocityAttributes, "Spread Angle", 0, &node.m_spreadAngle);
    BindEnvelope(kVelocityAttributes, "Velocity Amount", 0, &node.m_velocityAmount);
    BindEnvelope(kVelocityAttributes, "Radius", 0, &node.m_radius);
    BindEnvelope(kVelocityAttributes, "Inner Radius", 0, &node.m_innerRadius);
    BindEnvelope(kVelocityAttributes, "Randomness", 0, &node.m_randomness);
    node.m_velocityMode = m_mode;
    node.m_falloffShape = m_falloffShape;
    node.m_shaderInUse = ShaderResource::GetShaderOf(m_shader);
}

bool FwdFieldVelocityAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Mode", Request::WIDGET_DROPDOWN, {{0, "Directional Velocity"}, {1, "Repel"}, {2, "Attract"}}, {}},
        {"Falloff Shape", Request::WIDGET_DROPDOWN, {{0, "Point"}, {1, "Line"}, {2, "Plane"}}, {}},
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Colour", Request::WIDGET_COLOUR, {}, {}},
    };
    return AnswerFromTable(request, answers) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
