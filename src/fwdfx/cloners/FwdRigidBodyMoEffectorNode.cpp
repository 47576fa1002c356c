#include "fwdfx/cloners/FwdRigidBodyMoEffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;
const char* const kAttributes = "Attributes";
const char* const kEffectorGroup = "Effector Transform";

const std::vector<PropertyAnswer>& RigidBodyAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Shader", 0, {}, {kShaderResourceType}},
    };
    return answers;
}

} // namespace

FwdRigidBodyMoEffectorNode::FwdRigidBodyMoEffectorNode() : FwdBaseMoEffectorNode("Rigid Body Effector", false)
{
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
    AddFloatProperty(kAttributes, "Mass", "1", &m_mass);
    AddFloatProperty(kAttributes, "Gravity", "9.8", &m_gravity);
    AddIntProperty(kEffectorGroup, "Apply To Position", "1", &m_applyTo[0]);
    AddIntProperty(kEffectorGroup, "Apply To Rotation", "1", &m_applyTo[1]);
    m_applyTo[2] = 0;
    AddGroupAlias(kEffectorGroup, kAttributes);
}

FwdRigidBodyMoEffectorNode::~FwdRigidBodyMoEffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdRigidBodyMoEffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseMoEffectorNode::ApplyProperties(target);
    auto& node =
        FXBase::ApplyTargetOf<Fwd::RigidBodyMoEffectorNode>(target, m_node, Scenegraph::BaseMoEffectorNode::kTypeId);
    node.m_activeChannels = GetAppliedChannels();
    node.SetShaderOverride(ShaderResource::GetShaderOf(m_shader));
    BindEnvelope(kAttributes, "Mass", 0, &node.m_mass);
    BindEnvelope(kAttributes, "Gravity", 0, &node.m_gravity);
}

bool FwdRigidBodyMoEffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, RigidBodyAnswers()) || DescribeAppliedChannels(request) ||
           FwdBaseMoEffectorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
