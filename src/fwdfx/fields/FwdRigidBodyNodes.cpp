#include "fwdfx/fields/FwdRigidBodyNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

#include <string>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;
const char* const kAttributes = "Attributes";
constexpr int32_t kRigidBodyColour = 0x508AFF;

// Request 12 for a property that only applies to some settings: the answer,
// or false when the request is another one or about another property.
bool AnswerEnabled(Request& request, std::initializer_list<const char*> names, bool enabled)
{
    if (request.m_code != Request::REQUEST_ENABLED || !request.m_property) return false;
    const std::string& name = request.m_property->GetName();
    for (const char* n : names)
        if (name == n) {
            request.m_enabled = enabled;
            return true;
        }
    return false;
}

} // namespace

// ---- "Rigid Body Solver Test"

FwdRigidBodySolverNode::FwdRigidBodySolverNode() : FwdBaseModifier("Rigid Body Solver")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
}

FwdRigidBodySolverNode::~FwdRigidBodySolverNode()
{
    BindSceneNode(nullptr);
}

void FwdRigidBodySolverNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    auto* given = dynamic_cast<Fwd::RigidBodySolverNode*>(FXBase::SceneNodeOf(target));
    Fwd::RigidBodySolverNode& node = given ? *given : m_node;
    node.GetSolver().SetEffect(ShaderResource::GetShaderOf(m_shader));
}

bool FwdRigidBodySolverNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {{"Shader", 0, {}, {kShaderResourceType}}};
    return AnswerFromTable(request, answers) || FwdBaseModifier::DescribeProperty(request);
}

// ---- "Rigid Body Force Affector"

FwdRigidBodyForceAffectorNode::FwdRigidBodyForceAffectorNode() : FwdBaseNode("Force Affector")
{
    BindSceneNode(&m_node);
    SetColour(kRigidBodyColour);
    AddFloatProperty(kAttributes, "Amount", "1.0", &m_amount);
    AddIntProperty(kAttributes, "Mode", "0", &m_mode);
    AddIntProperty(kAttributes, "Falloff Mode", "0", &m_falloffMode);
    AddFloatProperty(kAttributes, "Inner Radius", "0.0", &m_innerRadius);
    AddFloatProperty(kAttributes, "Outer Radius", "10.0", &m_outerRadius);
    AddFloatProperty(kAttributes, "Randomness", "0.0", &m_randomness);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
}

FwdRigidBodyForceAffectorNode::~FwdRigidBodyForceAffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdRigidBodyForceAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::RigidBodyForceAffectorNode& node = FXBase::ApplyTargetOf<Fwd::RigidBodyForceAffectorNode>(target, m_node);
    BindEnvelope(kAttributes, "Amount", 0, &node.m_amount);
    BindEnvelope(kAttributes, "Outer Radius", 0, &node.m_outerRadius);
    BindEnvelope(kAttributes, "Inner Radius", 0, &node.m_innerRadius);
    BindEnvelope(kAttributes, "Randomness", 0, &node.m_randomness);
    node.m_forceMode = m_mode;
    node.m_falloffMode = m_falloffMode;
    node.m_currentEffect = ShaderResource::GetShaderOf(m_shader);
}

bool FwdRigidBodyForceAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
        {"Mode", Request::WIDGET_DROPDOWN, {{0, "Directional Force"}, {1, "Repel"}, {2, "Attract"}}, {}},
        {"Falloff Mode", Request::WIDGET_DROPDOWN, {{0, "Infinite"}, {1, "Spherical"}}, {}},
        {"Shader", 0, {}, {kShaderResourceType}},
    };
    return AnswerEnabled(request, {"Inner Radius", "Outer Radius"}, m_falloffMode != 0) ||
           AnswerFromTable(request, answers) || FwdBaseNode::DescribeProperty(request);
}

// ---- "Rigid Body"

FwdRigidBodyNode::FwdRigidBodyNode() : FwdBaseNode("Rigid Body")
{
    BindSceneNode(&m_node);
    SetColour(kRigidBodyColour);
    AddIntProperty(kAttributes, "Mode", "0", &m_mode);
    AddIntProperty(kAttributes, "Shape", "0", &m_shape);
    AddFloatProperty(kAttributes, "Radius", "1.0", &m_radius);
    AddFloatProperty(kAttributes, "Size X", "1.0", &m_size[0]);
    AddFloatProperty(kAttributes, "Size Y", "1.0", &m_size[1]);
    AddFloatProperty(kAttributes, "Size Z", "1.0", &m_size[2]);
    AddFloatProperty(kAttributes, "Mass", "1.0", &m_mass);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
}

FwdRigidBodyNode::~FwdRigidBodyNode()
{
    BindSceneNode(nullptr);
}

void FwdRigidBodyNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::RigidBodyNode& node = FXBase::ApplyTargetOf<Fwd::RigidBodyNode>(target, m_node);
    BindEnvelope(kAttributes, "Mass", 0, &node.m_mass);
    BindEnvelope(kAttributes, "Radius", 0, &node.m_radius);
    BindEnvelope(kAttributes, "Size X", 0, &node.m_sizeX);
    BindEnvelope(kAttributes, "Size Y", 0, &node.m_sizeY);
    BindEnvelope(kAttributes, "Size Z", 0, &node.m_sizeZ);
    node.m_mode = m_mode;
    node.m_shape = m_shape;
    node.m_currentEffect = ShaderResource::GetShaderOf(m_shader);
}

bool FwdRigidBodyNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
        {"Mode", Request::WIDGET_DROPDOWN, {{0, "Static"}, {1, "Kinematic"}, {2, "Dynamic"}}, {}},
        {"Shape", Request::WIDGET_DROPDOWN, {{0, "Sphere"}, {2, "Box"}}, {}},
        {"Shader", 0, {}, {kShaderResourceType}},
    };
    return AnswerEnabled(request, {"Radius"}, m_shape == Fwd::RigidBodyNode::kSphere) ||
           AnswerEnabled(request, {"Size X", "Size Y", "Size Z"}, m_shape == Fwd::RigidBodyNode::kBox) ||
           AnswerFromTable(request, answers) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
