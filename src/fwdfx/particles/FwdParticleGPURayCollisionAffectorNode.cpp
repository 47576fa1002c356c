#include "fwdfx/particles/FwdParticleGPURayCollisionAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kRayCollisionAttributes = "Attributes";

const std::vector<PropertyAnswer>& RayCollisionAnswers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
            {"Flip Normals", Request::WIDGET_CHECKBOX, {}, {}},
            {"Double Sided", Request::WIDGET_CHECKBOX, {}, {}},
            {"Dynamic Collision Objects", Request::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}

} // namespace

FwdParticleGPURayCollisionAffectorNode::FwdParticleGPURayCollisionAffectorNode() : FwdBaseNode("Ray Collision Affector")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddFloatProperty(kRayCollisionAttributes, "Collision Velocity Scale", "0.5", &m_collisionVelocityScale);
    AddFloatProperty(kRayCollisionAttributes, "Point Collision Radius", "0.05", &m_pointCollisionRadius);
    m_settings.AddShaderProperty(*this);
    AddIntProperty(kRayCollisionAttributes, "Flip Normals", "0", &m_flipNormals);
    AddIntProperty(kRayCollisionAttributes, "Double Sided", "0", &m_doubleSided);
    AddIntProperty(kRayCollisionAttributes, "Dynamic Collision Objects", "1", &m_dynamic);
}

FwdParticleGPURayCollisionAffectorNode::~FwdParticleGPURayCollisionAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPURayCollisionAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUCollisionAffectorNode>(target, m_node);
    BindEnvelope(kRayCollisionAttributes, "Collision Velocity Scale", 0, &node.m_collisionVelocityScale);
    BindEnvelope(kRayCollisionAttributes, "Point Collision Radius", 0, &node.m_pointCollisionRadius);
    node.m_activeShader = m_settings.GetShader();
    node.m_flipNormals = m_flipNormals;
    node.m_doubleSided = m_doubleSided;
    node.m_dynamic = m_dynamic;
}

bool FwdParticleGPURayCollisionAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, RayCollisionAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
