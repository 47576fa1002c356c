#include "fwdfx/fields/FwdFieldPrimitiveCollisionAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kCollisionAttributes = "Attributes";

} // namespace

FwdFieldPrimitiveCollisionAffectorNode::FwdFieldPrimitiveCollisionAffectorNode()
    : FwdBaseNode("Field Primitive Collision Affector")
{
    BindSceneNode(&m_node);
    SetName("Field Primitive Collision Affector");
    m_node.SetName("Field Primitive Collision Affector");
    AddIntProperty(kCollisionAttributes, "Shape Type", "0", &m_shapeType);
    AddFloatProperty(kCollisionAttributes, "Collision Velocity", "1", &m_collisionVelocity);
    AddFloatProperty(kCollisionAttributes, "Radius Outer", "1", &m_radiusOuter);
    AddFloatProperty(kCollisionAttributes, "Radius Inner", "0.2", &m_radiusInner);
    AddIntProperty(kCollisionAttributes, "Invert Shape", "0", &m_invertShape);
    AddResourceProperty(kCollisionAttributes, "Shader", "0", &m_shader);
}

FwdFieldPrimitiveCollisionAffectorNode::~FwdFieldPrimitiveCollisionAffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdFieldPrimitiveCollisionAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::FieldPrimitiveCollisionAffectorNode>(target, m_node);
    BindEnvelope(kCollisionAttributes, "Collision Velocity", 0, &node.m_collisionVelocity);
    BindEnvelope(kCollisionAttributes, "Radius Outer", 0, &node.m_radiusOuter);
    BindEnvelope(kCollisionAttributes, "Radius Inner", 0, &node.m_radiusInner);
    node.m_shapeType = m_shapeType;
    node.m_shaderInUse = ShaderResource::GetShaderOf(m_shader);
    node.m_invertShape = m_invertShape;
}

bool FwdFieldPrimitiveCollisionAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Shape Type",
         Request::WIDGET_DROPDOWN,
         {{0, "Circle"}, {1, "Sphere"}, {2, "Ring"}, {3, "Torus"}, {4, "Box"}, {5, "Plane"}},
         {}},
        {"Invert Shape", Request::WIDGET_CHECKBOX, {}, {}},
        {"Shader", 0, {}, {kShaderResourceType}},
    };
    return AnswerFromTable(request, answers) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
