#include "fwdfx/fields/FwdFieldMeshCollisionAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kMeshCollisionAttributes = "Attributes";

} // namespace

FwdFieldMeshCollisionAffectorNode::FwdFieldMeshCollisionAffectorNode()
    : FwdBaseNode("Field 3D Object Collision Affector")
{
    BindSceneNode(&m_node);
    SetName("Field 3D Object Collision Affector");
    m_node.SetName("Field 3D Object Collision Affector");
    AddFloatProperty(kMeshCollisionAttributes, "Collision Velocity", "1", &m_collisionVelocity);
    AddIntProperty(kMeshCollisionAttributes, "Invert Shape", "0", &m_invertShape);
    AddResourceProperty(kMeshCollisionAttributes, "Shader", "0", &m_shader);
}

FwdFieldMeshCollisionAffectorNode::~FwdFieldMeshCollisionAffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdFieldMeshCollisionAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::FieldMeshCollisionAffectorNode>(target, m_node);
    BindEnvelope(kMeshCollisionAttributes, "Collision Velocity", 0, &node.m_collisionVelocity);
    node.m_shaderInUse = ShaderResource::GetShaderOf(m_shader);
    node.m_invertShape = m_invertShape;
}

bool FwdFieldMeshCollisionAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
        {"Invert Shape", FXBase::PropertyRequest::WIDGET_CHECKBOX, {}, {}},
        {"Shader", 0, {}, {kShaderResourceType}},
    };
    return AnswerFromTable(request, answers) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
