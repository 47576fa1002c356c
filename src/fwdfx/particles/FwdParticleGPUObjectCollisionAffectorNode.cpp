#include "fwdfx/particles/FwdParticleGPUObjectCollisionAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kObjectCollisionAttributes = "Attributes";

const std::vector<PropertyAnswer>& ObjectCollisionAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
            {"Dynamic Collision Objects", FXBase::PropertyRequest::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}

} // namespace

FwdParticleGPUObjectCollisionAffectorNode::FwdParticleGPUObjectCollisionAffectorNode()
    : FwdBaseNode("Object Collision Affector")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddFloatProperty(kObjectCollisionAttributes, "Particle Collision Radius", "0.01", &m_radius);
    AddFloatProperty(kObjectCollisionAttributes, "Collision Velocity Scale", "1.0", &m_collisionVelocityScale);
    AddIntProperty(kObjectCollisionAttributes, "Dynamic Collision Objects", "1", &m_dynamic);
    m_settings.AddShaderProperty(*this);
}

FwdParticleGPUObjectCollisionAffectorNode::~FwdParticleGPUObjectCollisionAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUObjectCollisionAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUObjectCollisionAffectorNode>(target, m_node);
    BindEnvelope(kObjectCollisionAttributes, "Particle Collision Radius", 0, &node.m_particleCollisionRadius);
    BindEnvelope(kObjectCollisionAttributes, "Collision Velocity Scale", 0, &node.m_collisionVelocityScale);
    node.m_activeShader = m_settings.GetShader();
    node.m_dynamic = m_dynamic;
}

bool FwdParticleGPUObjectCollisionAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, ObjectCollisionAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
