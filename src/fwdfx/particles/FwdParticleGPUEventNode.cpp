#include "fwdfx/particles/FwdParticleGPUEventNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using EventNode = Fwd::ParticleGPUEventNode;
const char* const kEventAttributes = "Attributes";

const std::vector<PropertyAnswer>& EventAnswers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Event Type",
         Request::WIDGET_DROPDOWN,
         {{0, "<None>"},
          {1, "Change Emitter Material"},
          {2, "Emit New Particles"},
          {4, "Emit New Particles And Kill"},
          {3, "Light Hit Triangles"}},
         {}},
        {"Cause Type",
         Request::WIDGET_DROPDOWN,
         {{0, "Collision"},
          {1, "Particle Life"},
          {2, "Particle Time"},
          {5, "Event Node Time"},
          {4, "Layer Time"},
          {6, "Velocity"},
          {7, "Trigger Value"}},
         {}},
    };
    return answers;
}

} // namespace

FwdParticleGPUEventNode::FwdParticleGPUEventNode() : FwdBaseNode("Particle Event")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddIntProperty(kEventAttributes, "Cause Type", "0", &m_causeType);
    AddIntProperty(kEventAttributes, "Event Type", "1", &m_eventType);
    AddFloatProperty(kEventAttributes, "Particle Use Amount", "1", &m_particleUseAmount);
    AddFloatProperty(kEventAttributes, "Time Value", "1", &m_timeValue);
    AddFloatProperty(kEventAttributes, "Particle Life Value", "0.5", &m_particleLifeValue);
    AddFloatProperty(kEventAttributes, "Num New Particles", "1", &m_numNewParticles);
    AddFloatProperty(kEventAttributes, "Trigger Value", "0", &m_triggerValue);
    m_settings.AddShaderProperty(*this);
}

FwdParticleGPUEventNode::~FwdParticleGPUEventNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUEventNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    EventNode& node = FXBase::ApplyTargetOf<EventNode>(target, m_node);
    node.m_eventKind = m_eventType;
    node.m_cause = m_causeType;
    BindEnvelope(kEventAttributes, "Particle Use Amount", 0, &node.m_particleUseAmount);
    BindEnvelope(kEventAttributes, "Time Value", 0, &node.m_timeValue);
    BindEnvelope(kEventAttributes, "Particle Life Value", 0, &node.m_particleLifeValue);
    BindEnvelope(kEventAttributes, "Num New Particles", 0, &node.m_numNewParticles);
    BindEnvelope(kEventAttributes, "Trigger Value", 0, &node.m_triggerValue);
    node.m_currentShader = m_settings.GetShader();
}

bool FwdParticleGPUEventNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, EventAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
